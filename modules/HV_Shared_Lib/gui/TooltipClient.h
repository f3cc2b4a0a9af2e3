#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvane::gui
{
/** Mix-in of a control that shows a value tip: where the tip goes, what it shows and how typed text
    becomes a value. A client is live when it has a parameter or a valid tree; only live clients
    are shown. Message thread only. */
class TooltipClient
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void tooltipClientRemoved (TooltipClient* client) = 0;
    };

    /** `owner` is the control itself (not owned). */
    explicit TooltipClient (juce::Component* owner);
    virtual ~TooltipClient();

    /** Binds a parameter (may be null) and forgets the tree property. */
    void setParameter (juce::RangedAudioParameter* newParameter);

    /** The tip's top-left corner in the owner's coordinates: 40 px right of and below its centre. */
    virtual juce::Point<int> getTipPosition();

    /** The parameter's value text (at most 6 characters) and its label, or the tree property's text. */
    virtual juce::String getTipText();

    /** Applies typed text. A parameter takes it only when TypedValueParser understands it and the
        parameter is not locked, as one undoable gesture (`undoManager` may be null); a tree property
        takes a plain number (k and M allowed), without undo. Returns false when the text was refused. */
    virtual bool setValueFromText (const juce::String& text, juce::UndoManager* undoManager = nullptr);

    bool isLive() const { return parameter != nullptr || tree.isValid(); }
    juce::Component* getOwner() const noexcept { return owner; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    juce::Identifier propertyId;
    juce::ValueTree tree;
    juce::String clientId;
    std::function<juce::String (float)> valueToText;

    static constexpr int maximumValueLength = 6;
    static constexpr int tipOffset = 40;

protected:
    juce::Component* const owner;
    juce::RangedAudioParameter* parameter = nullptr;

private:
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (TooltipClient)
};
} // namespace halvane::gui
