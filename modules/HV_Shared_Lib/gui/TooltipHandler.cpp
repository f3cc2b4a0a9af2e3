/*
 * Links a panel's controls to one shared value tip. Mouse events from the panel and its
 * descendants pass through findLiveClient to showTip, while a parameter change either reaches
 * showTip directly on the message thread or waits as a flag until drainPendingChanges handles it
 * there. Outside a press, showTip starts a cooldown that leads on to the hide timer; a release
 * starts the hide timer directly. clickActive and patchLoading hold back tips caused by
 * parameters, and recentlyShown limits them to the current client. A client has to be added before
 * a parameter change can find it.
 */
#include "HV_Shared_Lib/gui/TooltipHandler.h"

namespace halvane::gui
{
namespace
{
constexpr int fallbackTipHeight = 46;
const juce::Identifier parameterType{"PARAM"};
const juce::Identifier idProperty{"id"};
} // namespace

//==============================================================================
TooltipHandler::Tip::Tip()
{
    label.setJustificationType (juce::Justification::centred);
    // One click opens the editor. Losing focus does not discard the text, so clicking elsewhere
    // commits it like the return key does.
    label.setEditable (true, false, false);
    addAndMakeVisible (label);
}

// Gives null when the look-and-feel in force does not implement the drawing interface; callers
// then use their own fallback.
TooltipHandler::Tip::LookAndFeelMethods* TooltipHandler::Tip::getMethods()
{
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

int TooltipHandler::Tip::getTipHeight()
{
    auto* methods = getMethods();
    return methods != nullptr ? methods->getTipHeight() : fallbackTipHeight;
}

void TooltipHandler::Tip::lookAndFeelChanged()
{
    // The label paints with its own colour id, so the tooltip colour has to be copied again
    // whenever the look-and-feel changes.
    label.setColour (juce::Label::textColourId, findColour (juce::TooltipWindow::textColourId));
}

void TooltipHandler::Tip::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    if (auto* methods = getMethods())
    {
        methods->drawTipBackground (g, area);
        return;
    }

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    // The 2 px outline reaches 1 px to either side of its path, so an inset of 1.5 px keeps it
    // from being clipped at the edge.
    g.fillRoundedRectangle (area.reduced (1.5f), 8.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (area.reduced (1.5f), 8.0f, 2.0f);
}

void TooltipHandler::Tip::resized()
{
    label.setBounds (getLocalBounds());
}

// Runs when the panel moves or resizes, not the tip. The font is half the tip height: the fallback
// of 46 gives 23.
void TooltipHandler::Tip::componentMovedOrResized (juce::Component&, bool, bool)
{
    label.setFont (label.getFont().withHeight ((float) juce::roundToInt ((float) getTipHeight() * 0.5f)));
}

//==============================================================================
TooltipHandler::TooltipHandler (juce::Component* panelComponent, juce::AudioProcessorValueTreeState* parameterState, bool followParameterChanges)
    : panel (panelComponent), state (parameterState)
{
    if (state != nullptr)
    {
        for (const auto& child : state->state)
            if (child.hasType (parameterType))
                parameterIds.push_back (child[idProperty].toString());

        // An array is used because atomics cannot be moved inside a growing vector. Its indexes
        // match parameterIds, and neither changes size after construction.
        pendingChanges = std::make_unique<std::atomic<bool>[]> (parameterIds.size());

        for (size_t i = 0; i < parameterIds.size(); ++i)
        {
            pendingChanges[i].store (false);
            parameterIndex.emplace (parameterIds[i], i);
        }
    }

    tip.setVisible (false);
    panel->addChildComponent (tip);
    // The true also delivers the events of nested children, including those of the tip and its
    // label.
    panel->addMouseListener (this, true);
    panel->addComponentListener (&tip);
    // The listener only hears later changes, so the first font size is set by hand.
    tip.componentMovedOrResized (*panel, false, true);
    tip.label.onTextChange = [this] { applyTypedText(); };
    // Fires once, 200 ms after the last showTip made outside a press. Only then does the hide
    // timer start, so a steadily changing parameter keeps pushing the hiding back.
    cooldownTimer.callback = [this]
    {
        cooldownTimer.stopTimer();

        if (tip.isVisible())
            startHideTimer();

        recentlyShown.store (false);
    };
    drainTimer.callback = [this] { drainPendingChanges(); };
    // Amounts larger than any tip make the constrainer keep the whole tip inside the panel, not
    // just a part of it.
    constrainer.setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);

    if (followParameterChanges)
        addParameterListeners();
}

TooltipHandler::~TooltipHandler()
{
    // The panel and the state outlive the handler, so each registration made with them has to be
    // undone here, or they would call a destroyed object.
    panel->removeComponentListener (&tip);
    panel->removeMouseListener (this);
    tip.setLookAndFeel (nullptr);
    drainTimer.stopTimer();
    cooldownTimer.stopTimer();

    if (state != nullptr)
        for (const auto& id : parameterIds)
            state->removeParameterListener (id, this);

    for (auto& [id, filed] : clients)
        for (auto* client : filed)
            client->removeListener (this);

    stopTimer();
    panel->removeChildComponent (&tip);
}

void TooltipHandler::addParameterListeners()
{
    if (state == nullptr)
        return;

    for (const auto& id : parameterIds)
        state->addParameterListener (id, this);

    drainTimer.startTimer (drainIntervalMs);
}

void TooltipHandler::removeParameterListeners()
{
    if (state == nullptr)
        return;

    for (const auto& id : parameterIds)
        state->removeParameterListener (id, this);

    // Without listeners nothing more can be queued: what is waiting is handled now and the drain stops.
    drainPendingChanges();
    drainTimer.stopTimer();
}

void TooltipHandler::forEachClient (juce::Component* component, const std::function<void (TooltipClient*)>& callback)
{
    for (auto* child : component->getChildren())
    {
        if (auto* client = dynamic_cast<TooltipClient*> (child))
            callback (client);

        // Clients can be nested in plain components or in other clients, so the search goes on
        // below both.
        forEachClient (child, callback);
    }
}

void TooltipHandler::registerAllClients()
{
    forEachClient (panel, [this] (TooltipClient* client) { addClient (client); });
}

void TooltipHandler::addClient (TooltipClient* client)
{
    if (client == nullptr || !client->isLive())
        return;

    client->addListener (this);

    if (auto* parameter = client->getParameter())
    {
        // The key has to be the id that parameterChanged reports, since handleParameterChange
        // looks clients up by it.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        clients[withId != nullptr ? withId->paramID : juce::String()].push_back (client);
    }
    else
    {
        clients[client->clientId].push_back (client);
    }
}

void TooltipHandler::showTip (TooltipClient* client)
{
    tip.setVisible (true);
    tip.toFront (false);

    const auto text = client->getTipText();

    if (text.isEmpty())
        return;

    const auto position = panel->getLocalPoint (client->getOwner(), client->getTipPosition());
    const auto height = tip.getTipHeight();
    const auto textWidth = std::ceil (tip.label.getFont().getStringWidthFloat (text));
    // A fifth is added as side margin, with a floor of 45: a 50 px text gives 60, while a 20 px
    // text gives 24 and is raised to 45.
    const auto width = juce::jmax (minimumWidth, juce::roundToInt (textWidth * 1.2f));

    constrainer.setBoundsForComponent (&tip, {position.x, position.y, width, height}, false, false, false, false);
    // A notification would run applyTypedText, which would write the displayed text back to the
    // client and call showTip again.
    tip.label.setText (text, juce::dontSendNotification);
    currentClient.store (client);

    if (!clickActive.load())
    {
        cooldownTimer.startTimer (cooldownMs);
        recentlyShown.store (true);
    }
}

void TooltipHandler::hideTip()
{
    tip.setVisible (false);
    stopTimer();
}

void TooltipHandler::timerCallback()
{
    // While the label is being edited the timer is left running, so hiding is tried again after
    // each further timeout.
    if (!tip.label.isBeingEdited())
        hideTip();
}

void TooltipHandler::applyTypedText()
{
    auto* client = currentClient.load();

    if (client == nullptr)
        return;

    // A refused text is replaced by the current value again, so nothing typed is half-applied.
    client->setValueFromText (tip.label.getText(), state != nullptr ? state->undoManager : nullptr);
    showTip (client);

    if (tip.isVisible())
        startHideTimer();
}

TooltipClient* TooltipHandler::findLiveClient (const juce::MouseEvent& e) const
{
    auto* client = dynamic_cast<TooltipClient*> (e.eventComponent);
    return client != nullptr && client->isLive() ? client : nullptr;
}

void TooltipHandler::mouseDown (const juce::MouseEvent& e)
{
    // The second press of a double click also arrives here; it is left to mouseDoubleClick so that
    // it is not handled twice.
    if (e.getNumberOfClicks() <= 1)
        handlePress (e);
}

void TooltipHandler::mouseDoubleClick (const juce::MouseEvent& e) { handlePress (e); }

void TooltipHandler::handlePress (const juce::MouseEvent& e)
{
    if (auto* client = findLiveClient (e))
    {
        clickActive.store (true);
        showTip (client);
    }
    else if (e.eventComponent != &tip && ! tip.isParentOf (e.eventComponent))
    {
        hideTip(); // a click on the tip itself keeps it (and edits its label)
    }
}

void TooltipHandler::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* client = findLiveClient (e))
        showTip (client);
}

void TooltipHandler::mouseUp (const juce::MouseEvent& e)
{
    if (auto* client = findLiveClient (e))
    {
        // clickActive is still true during this call, so showTip does not start the cooldown and
        // the hide timer below begins at once.
        showTip (client);
        clickActive.store (false);

        if (tip.isVisible())
            startHideTimer();
    }
}

void TooltipHandler::parameterChanged (const juce::String& parameterId, float)
{
    handleParameterChange (parameterId);
}

void TooltipHandler::handleParameterChange (const juce::String& parameterId)
{
    // A change arriving now is dropped, not postponed: the drain has already cleared its flag when
    // it gets here.
    if (patchLoading.load() || clickActive.load())
        return;

    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        // Any number of threads may report at once: raise the parameter's flag, nothing more.
        if (const auto found = parameterIndex.find (parameterId); found != parameterIndex.end())
            pendingChanges[found->second].store (true, std::memory_order_release);

        return;
    }

    const auto filed = clients.find (parameterId);

    if (filed == clients.end())
        return;

    const auto shownClients = filed->second; // showTip may not change the map, but stay safe against it

    // During the cooldown only the client already shown is refreshed, so several parameters moving
    // together do not make the tip jump between controls.
    for (auto* client : shownClients)
        if ((!recentlyShown.load() || client == currentClient.load()) && isClientShowing (client))
            showTip (client);
}

void TooltipHandler::drainPendingChanges()
{
    // The flag is cleared before the change is handled, so one that arrives meanwhile raises it
    // again for the next pass. Several changes of one parameter between passes become a single
    // refresh.
    for (size_t i = 0; i < parameterIds.size(); ++i)
        if (pendingChanges[i].exchange (false, std::memory_order_acquire))
            handleParameterChange (parameterIds[i]);
}

void TooltipHandler::patchLoadStarted (juce::ValueTree&, const juce::String&)
{
    patchLoading.store (true);
}

void TooltipHandler::patchLoadFinished()
{
    patchLoading.store (false);
}

void TooltipHandler::tooltipClientRemoved (TooltipClient* client)
{
    client->removeListener (this);

    for (auto& [id, filed] : clients)
        filed.erase (std::remove (filed.begin(), filed.end(), client), filed.end());

    auto* expected = client;
    // Clears the pointer only if it still names this client, leaving a tip that has moved on to
    // another one alone.
    currentClient.compare_exchange_strong (expected, nullptr);
}
} // namespace halvane::gui
