/*
 * Builds the editor's panel tree and keeps it in step with two settings trees and the processor's
 * queue of user notices. Property changes in the trees arrive through one listener callback, which
 * refreshes either the browser overlay or the tip timeouts. Notices take one path: hierarchy,
 * visibility, broadcaster and timer callbacks all end in showPendingNotices, which drains the
 * queue into alerts only while the panel is showing. The constructor registers the listeners
 * before its first notice pass, and the destructor undoes each registration by hand.
 */
#include "editor/PluginPanel.h"

#include "HV_Shared_Lib/gui/AudioDeviceSelectorComponent.h"
#include "HV_Shared_Lib/standalone/StandalonePluginHolder.h"
#include "HV_Shared_Lib/standalone/StandalonePluginHolderOwner.h"
#include "editor/GuiResources.h"
#include "processor/PluginProcessor.h"

namespace osmira::panels
{
// Members are built in the order the header declares them, not the order written here: the alert
// manager and patch browser come first because the frame, extension panel and main panel take
// references or pointers to them.
PluginPanel::PluginPanel (PluginProcessor& owner)
    : processor (owner),
      userSettings (owner.getUserSettings().getTree()),
      instanceSettings (owner.getInstanceSettings().getTree()),
      patchBrowser (owner.getPatchManager()),
      frame (owner, [this] { return isAlertStanding(); }, &alertManager),
      extensionPanel (owner.getParameters(), owner.getInstanceSettings(), owner.getPatchManager(), alertManager, owner.getDawSyncHandler()),
      mainPanel (owner.getParameters(), owner.getUserSettings(), owner.getInstanceSettings(), owner.getKeyboardState(), owner.getPatchManager(),
                 patchBrowser),
      valueTips (this, &owner.getParameters().getValueTreeState(), false)
{
    patchBrowser.setName ("patchBrowser");
    extensionPanel.setName ("extensionPanel");
    mainPanel.setName ("mainPanel");
    browserOverlay.setName ("browserOverlay");
    background.setName ("background");
    frame.setName ("frame");

    browserOverlay.opacity = browserOverlayOpacity;

    // A juce::ValueTree keeps its listeners per object, not per shared data, so these two trees
    // must stay members; a listener on a temporary copy would vanish with it.
    userSettings.addListener (this);
    instanceSettings.addListener (this);

    // The order of these calls is the stacking order, back to front. The overlay is added hidden
    // because updateBrowserVisibility decides below whether it shows.
    addAndMakeVisible (background);
    addAndMakeVisible (extensionPanel);
    addAndMakeVisible (mainPanel);
    addChildComponent (browserOverlay);
    addAndMakeVisible (patchBrowser);
    addAndMakeVisible (frame);

    frame.header.setPatchBrowser (&patchBrowser);
    // The header's display shows the value of a knob pressed anywhere on the panels.
    mainPanel.addMouseListener (&frame.header, true);
    extensionPanel.addMouseListener (&frame.header, true);

    browserOverlay.cornerSize = 0.0f;
    browserOverlay.repaint();
    // The tree listener reports changes only, so the stored state has to be applied once by hand.
    updateBrowserVisibility();

    // Value tips follow the mouse and typed values only, never parameter changes.
    owner.getPatchManager().addListener (&valueTips);
    updateValueTipTimeout();
    valueTips.registerAllClients();

    owner.getUserNotices().addChangeListener (this);
    // Posted before the notice pass on the next line, so that pass already counts it as pending.
    reportNoAudioOutput();
    showPendingNotices();
}

PluginPanel::~PluginPanel()
{
    processor.getUserNotices().removeChangeListener (this);
    processor.getPatchManager().removeListener (&valueTips);
    mainPanel.removeMouseListener (&frame.header);
    extensionPanel.removeMouseListener (&frame.header);
    userSettings.removeListener (this);
    instanceSettings.removeListener (this);
}

void PluginPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void PluginPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto top = frame.getHeaderHeight();
    const auto content = h - top - frame.getFooterHeight();

    frame.setBounds (0, 0, w, h);
    // Only the position is set; the picture's size is left as it is.
    background.setTopLeftPosition (0, top);
    extensionPanel.setBounds (0, top, w, extensionPanelHeight);

    // The extended design height is larger by exactly the extension panel's 283, so the main panel
    // keeps its height in both layouts. The lower limit of 0 prevents a negative height when the
    // window is shorter.
    if (extensionPanel.isVisible())
        mainPanel.setBounds (0, top + extensionPanelHeight, w, juce::jmax (0, content - extensionPanelHeight));
    else
        mainPanel.setBounds (0, top, w, content);

    browserOverlay.setBounds (0, top, w, content);

    // The browser takes nine tenths of the content area, centred: with w 2600 and content 1000 it
    // is 2340 by 900, placed 130 from the left and 50 below the header.
    const auto browserWidth = (int)(0.9f * (float)w), browserHeight = (int)(0.9f * (float)content);
    patchBrowser.setBounds ((w - browserWidth) / 2, top + (content - browserHeight) / 2, browserWidth, browserHeight);
}

void PluginPanel::showAlert (const juce::String& title, const juce::String& message)
{
    alertManager.showAlertWithButtons (title, message, {}, {"Close"});
}

void PluginPanel::reportNoAudioOutput()
{
    auto* holder = halvane::StandalonePluginHolderOwner::findPluginHolder();

    // Without a standalone holder there is nothing to report.
    if (holder == nullptr || holder->noAudioOutputReported
        || halvane::gui::AudioDeviceSelectorComponent::isAudioOutputOpen (holder->deviceManager))
        return;

    // The flag lives on the holder, not the panel, so reopening the editor does not repeat the
    // notice.
    holder->noAudioOutputReported = true;
    processor.getUserNotices().post ("WARNING", noAudioOutputMessage);
}

void PluginPanel::showPendingNotices()
{
    auto& notices = processor.getUserNotices();
    const auto showing = isShowing();

    // The archive's images are checked whole in the background, and only for an editor on screen;
    // hosts do not always tell a child that its window appeared. Until both are done, look again.
    const auto imagesChecked = GuiResources::isImageCheckFinished (showing);
    const auto archiveProblem = imagesChecked && GuiResources::hasProblemToReport();
    const auto somethingToShow = notices.hasPending() || archiveProblem;

    // The timer rests only when the image check is done and nothing waits for a hidden panel. A
    // showing panel with unchecked images displays its notices now and keeps polling every 250 ms
    // for the archive's result.
    if (imagesChecked && (showing || ! somethingToShow))
        stopTimer();
    else
        startTimer (noticeRetryMilliseconds);

    if (! showing || ! somethingToShow)
        return;

    // The report is posted before the queue is taken, so it comes out in the same loop as the
    // other notices.
    if (const auto report = archiveProblem ? GuiResources::takeProblemReport() : std::nullopt)
        notices.post (report->title, report->message);

    for (const auto& notice : notices.takePending())
        showAlert (notice.title, notice.message);
}

void PluginPanel::parentHierarchyChanged()
{
    showPendingNotices();
}

void PluginPanel::visibilityChanged()
{
    showPendingNotices();
}

void PluginPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showPendingNotices();
}

void PluginPanel::timerCallback()
{
    showPendingNotices();
}

void PluginPanel::updateBrowserVisibility()
{
    const auto visible = (bool)instanceSettings[InstanceSettings::isBrowserVisible];
    browserOverlay.setVisible (visible);

    // One browser at a time: the patch browser closes the layer browser.
    if (visible)
        mainPanel.layers.layerBrowser.show (false);
}

void PluginPanel::setEditorTransform (const juce::AffineTransform& transform)
{
    setTransform (transform);
    patchBrowser.setBrowserTransform (transform);
    // The view may be null, so it is tested before use.
    if (auto* layerBrowser = mainPanel.layers.layerBrowserView.get())
        layerBrowser->setBrowserTransform (transform);
}

void PluginPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Tree listeners also hear changes in child trees; comparing the tree as well as the property
    // ignores an equally named property further down.
    if (tree == instanceSettings && property == InstanceSettings::isBrowserVisible)
        updateBrowserVisibility();
    else if (tree == userSettings && property == UserSettings::timeoutLength)
        updateValueTipTimeout();
}

void PluginPanel::updateValueTipTimeout()
{
    // The setting holds the index of "1" .. "5" seconds; value tips and tooltips stay that long.
    const auto timeout = ((int)userSettings.getProperty (UserSettings::timeoutLength, 1) + 1) * 1000;
    valueTips.setTimeout (timeout);
    tooltipWindow.setTimeout (timeout);
}
} // namespace osmira::panels
