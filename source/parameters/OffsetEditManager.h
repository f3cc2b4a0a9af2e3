#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace osmira
{
/** The offset-editing mode: while the layers panel's EDIT toggle is on or Alt is held, an edit of a
    layered control moves the other layer's copy by the same amount. Neither flag is saved. */
class OffsetEditManager
{
public:
    class OffsetEditListener
    {
    public:
        virtual ~OffsetEditListener() = default;
        /** Message thread. */
        virtual void offsetEditChanged (bool offsetEditEnabled, bool altHeld) = 0;
    };

    OffsetEditManager() = default;

    /** The EDIT button; always notifies. Message thread. */
    void toggleOffsetEdit();
    /** The editor's key tracking; notifies only when the Alt state changes. Message thread. */
    void setAltHeld (bool altHeld);

    /** Atomic loads; any thread (the controller manager reads them on the audio thread). */
    bool isOffsetEditEnabled() const noexcept { return offsetEditEnabled.load(); }
    bool isAltHeld() const noexcept { return altHeld.load(); }

    /** Message thread; a listener is added once, removal is safe during a notification. */
    void addOffsetEditListener (OffsetEditListener* listener);
    void removeOffsetEditListener (OffsetEditListener* listener);

private:
    void notify();

    std::atomic<bool> offsetEditEnabled { false };
    std::atomic<bool> altHeld { false };
    juce::ListenerList<OffsetEditListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (OffsetEditManager)
};
} // namespace osmira
