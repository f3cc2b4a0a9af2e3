#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace osmira::synth
{
/** One layer's MPE note tracker. With MPE on: a lower zone of 15 member channels (2 .. 16, master
    channel 1), per-note bend range 48 semitones, master range 2. With MPE off it runs in the
    framework's legacy mode over all channels, so channel pressure and polyphonic aftertouch still
    reach the right notes: polyphonic aftertouch is taken on any channel, and a channel's pressure falls
    to 0 once its last key is up. With MPE on, a controller or host that announces its zones (the MPE
    Configuration Message, RPN 6) or their pitch-bend ranges (RPN 0) is followed as the framework's
    instrument follows them; with MPE off such messages change nothing, and switching MPE on always
    starts from the layout above.

    The framework's instrument keeps the zone layout and the legacy-mode state; the notes and the
    expression last received on each channel are kept here, in fixed storage, with the framework's
    rules (the framework's own list grows and shrinks on every note, which the audio thread must not
    do). Listeners are the framework's MPEInstrument::Listener, called while the instrument's lock is
    held.

    The layer feeds it in two passes per sub-block: processMpeInput before the note generators (note
    starts and expression) and processMpeNoteOffs after the voices have rendered (note ends), so a note
    is still tracked while its voice renders the sub-block in which it ends. Audio thread only, except
    construction and the listener registration (message thread, before playing). */
class MpeInstrument : public juce::MPEInstrument
{
public:
    static constexpr int numMemberChannels = 15;
    static constexpr int perNotePitchBendRange = 48;
    static constexpr int masterPitchBendRange = 2;
    static constexpr int legacyPitchBendRange = 2;
    /** The widest pitch-bend range a zone message may set, in semitones. */
    static constexpr int maxPitchbendRange = 96;
    static constexpr int masterChannel = 1;
    /** Notes tracked at once; a further note replaces the oldest. */
    static constexpr int maxNotes = 256;

    /** Built with the MPE layout and switched off at once. */
    MpeInstrument();

    /** Switches between the MPE zone layout and legacy mode, releasing every tracked note; nothing
        happens when MPE is already in the requested state (on exactly when legacy mode is off). */
    void setMpeEnabled (bool on);
    bool isMpeEnabled() const { return ! isLegacyModeEnabled(); }

    /** Pre-pass over the sub-block's events: everything but note-offs, and without the pitch bend
        that reaches the voices through the synthesiser (all bend with MPE off, master-channel bend
        with MPE on). */
    void processMpeInput (const juce::MidiBuffer& midi);

    /** Post-pass: the sub-block's note-offs. */
    void processMpeNoteOffs (const juce::MidiBuffer& midi);

    /** The tracked note with this channel and initial note, or an invalid note. */
    juce::MPENote findNote (int midiChannel, int initialNote) const noexcept;

    // The note list and listeners of this instrument (these hide the framework's own).
    void addListener (Listener* listener) { expressionListeners.add (listener); }
    void removeListener (Listener* listener) { expressionListeners.remove (listener); }
    void releaseAllNotes();
    int getNumPlayingNotes() const noexcept { return numNotes; }
    juce::MPENote getNote (int index) const noexcept;
    juce::MPENote getNote (int midiChannel, int midiNoteNumber) const noexcept { return findNote (midiChannel, midiNoteNumber); }
    juce::MPENote getMostRecentNote (int midiChannel) const noexcept;
    void setPressureTrackingMode (TrackingMode mode) noexcept { dimensions[pressureDimension].trackingMode = mode; }

    // juce::MPEInstrument
    void processNextMidiEvent (const juce::MidiMessage& message) override;
    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue noteOnVelocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue noteOffVelocity) override;
    void pitchbend (int midiChannel, juce::MPEValue value) override;
    void pressure (int midiChannel, juce::MPEValue value) override;
    void timbre (int midiChannel, juce::MPEValue value) override;
    void polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value) override;
    void sustainPedal (int midiChannel, bool isDown) override;
    void sostenutoPedal (int midiChannel, bool isDown) override;

private:
    enum DimensionIndex
    {
        pitchbendDimension = 0,
        pressureDimension = 1,
        timbreDimension = 2
    };

    struct Dimension
    {
        std::array<juce::MPEValue, 16> lastValueReceivedOnChannel {};
        TrackingMode trackingMode = lastNotePlayedOnChannel;
    };

    static juce::MPEValue& valueOf (juce::MPENote& note, DimensionIndex dimension) noexcept;
    static bool isKeyDown (const juce::MPENote& note) noexcept;

    void resetLastReceivedValues() noexcept;
    juce::MPEValue getInitialValueForNewNote (int midiChannel, DimensionIndex dimension) const noexcept;
    void updateDimension (int midiChannel, DimensionIndex dimension, juce::MPEValue value);
    void updateDimensionMaster (bool isLowerZone, DimensionIndex dimension, juce::MPEValue value);
    void updateDimensionForNote (juce::MPENote& note, DimensionIndex dimension, juce::MPEValue value);
    void callListenersDimensionChanged (const juce::MPENote& note, DimensionIndex dimension);
    void updateNoteTotalPitchbend (juce::MPENote& note) const noexcept;
    void handleSustainOrSostenuto (int midiChannel, bool isDown, bool isSostenuto);
    void releaseNotesOfChannelOrZone (int midiChannel);
    void applyPolyAftertouch (int midiChannel, int note, int value);
    /** The framework's note-off rules for one tracked note (key state, MPE channel reset, release). */
    void endNote (int midiChannel, int midiNoteNumber, juce::MPEValue noteOffVelocity);

    /** Feeds one controller message to the zone-message parser; a completed zone or range message
        replaces the layout. When the zones' channels change, every tracked note is released first,
        as a new layout does (a note left on a channel outside the zones could never end). */
    void followZoneMessages (const juce::MidiMessage& controller);
    static int limitPitchbendRange (int semitones) noexcept;

    int findIndex (int midiChannel, int initialNote) const noexcept;
    juce::MPENote* findTrackedNote (int midiChannel, TrackingMode mode) noexcept;
    const juce::MPENote* findLastNotePlayed (int midiChannel) const noexcept;
    /** Reports the note released and takes it out of the list. */
    void releaseAt (int index, juce::MPEValue noteOffVelocity);
    void removeAt (int index) noexcept;

    std::array<juce::MPENote, maxNotes> notes {};
    int numNotes = 0;
    std::array<Dimension, 3> dimensions {};
    std::array<bool, 16> isChannelSustained {};
    std::array<juce::uint8, 16> pressureLowerBits {}, timbreLowerBits {};
    juce::ListenerList<Listener> expressionListeners;
    /** The framework's parser of zone messages: it keeps the RPN state between the controller messages
        of one announcement, and takes the current layout before each message. */
    juce::MPEZoneLayout zoneMessages;
};
} // namespace osmira::synth
