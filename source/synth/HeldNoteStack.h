#pragma once

#include "synth/HeldNote.h"

#include <algorithm>
#include <array>

namespace osmira::synth
{
/** The keys held in a layer, in the order they were pressed, each (note, channel) once; the top is the
    last one pressed. Fixed storage: the audio thread pushes and removes without allocating. */
template <int capacity>
class HeldNoteStack
{
public:
    /** Appends the key unless it is held already; a full stack ignores it. */
    void push (const midi::HeldNote& key) noexcept
    {
        if (find (key.note, key.channel) < 0 && count < capacity)
            notes[(size_t) count++] = key;
    }

    /** Removes the key, keeping the order of the others; false when it was not held. */
    bool remove (int note, int channel) noexcept
    {
        const auto index = find (note, channel);
        if (index < 0)
            return false;

        std::move (notes.begin() + index + 1, notes.begin() + count, notes.begin() + index);
        --count;
        return true;
    }

    bool isTop (int note, int channel) const noexcept { return count > 0 && top().isSameKey (note, channel); }
    const midi::HeldNote& top() const noexcept { return notes[(size_t) count - 1]; }
    const midi::HeldNote& operator[] (int index) const noexcept { return notes[(size_t) index]; }
    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    void clear() noexcept { count = 0; }

private:
    int find (int note, int channel) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (notes[(size_t) i].isSameKey (note, channel))
                return i;
        return -1;
    }

    std::array<midi::HeldNote, (size_t) capacity> notes {};
    int count = 0;
};
} // namespace osmira::synth
