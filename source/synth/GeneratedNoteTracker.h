#pragma once

#include "synth/GeneratedNoteRecord.h"

#include <array>
#include <cstddef>

namespace osmira::midi
{
/** A fixed list of the note events one generator wrote in the current processing slice. Appending
    beyond the capacity drops the record (the event itself is still written), so the list never
    allocates. The read cursor belongs to the layer's source-key look-up. Audio thread only. */
template <int Capacity> class GeneratedNoteList
{
public:
    void clear() noexcept { count = cursor = 0; }

    void append (const GeneratedNoteRecord& record) noexcept
    {
        if (count < Capacity)
            records[(std::size_t)count++] = record;
    }

    /** Searches from the cursor onward for the first record of this generated note and channel; when
        found, moves the cursor past it and returns it, else returns nullptr and leaves the cursor. */
    const GeneratedNoteRecord* takeNext (int note, int channel) noexcept
    {
        for (int i = cursor; i < count; ++i)
        {
            const auto& record = records[(std::size_t)i];

            if (record.note == note && record.channel == channel)
            {
                cursor = i + 1;
                return &record;
            }
        }

        return nullptr;
    }

    int size() const noexcept { return count; }
    int getCursor() const noexcept { return cursor; }
    const GeneratedNoteRecord& operator[] (int index) const noexcept { return records[(std::size_t)index]; }

    static constexpr int capacity = Capacity;

private:
    std::array<GeneratedNoteRecord, (std::size_t)Capacity> records{};
    int count = 0;
    int cursor = 0;
};

/** The generated note-ons and note-offs of one slice, emptied when the generator starts a slice. */
template <int Capacity> class GeneratedNoteTracker
{
public:
    void clearRecords() noexcept
    {
        noteOns.clear();
        noteOffs.clear();
    }

    GeneratedNoteList<Capacity>& getNoteOnRecords() noexcept { return noteOns; }
    GeneratedNoteList<Capacity>& getNoteOffRecords() noexcept { return noteOffs; }
    const GeneratedNoteList<Capacity>& getNoteOnRecords() const noexcept { return noteOns; }
    const GeneratedNoteList<Capacity>& getNoteOffRecords() const noexcept { return noteOffs; }

protected:
    GeneratedNoteList<Capacity> noteOns;
    GeneratedNoteList<Capacity> noteOffs;
};
} // namespace osmira::midi
