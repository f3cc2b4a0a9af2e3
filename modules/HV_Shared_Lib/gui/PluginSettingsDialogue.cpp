/*
 * Draws and lays out the settings dialog: logo, product line, manual button and the option rows.
 * The rows sit directly in the dialog inside a host, but in a scrolling viewport when running
 * standalone, so the constructor and resized must take the same branch. Clicking the manual button
 * hands the address to the link opener, whose failure callback shows the address in an alert
 * instead.
 */
#include "HV_Shared_Lib/gui/PluginSettingsDialogue.h"

#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "HV_Shared_Lib/gui/Palette.h"
#include "HV_Shared_Lib/gui/UnopenedLinkAlert.h"
#include "HV_Shared_Lib/utils/ProductInfo.h"

namespace halvane::gui
{
// Built through the font registry: a font asking for "Oswald" by name would not reach the embedded face.
juce::Font PluginSettingsDialogue::DialogLF::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont ("Oswald", 24.0f);
}

juce::Font PluginSettingsDialogue::DialogLF::getLabelFont (juce::Label&)
{
    return makeFont ("Oswald", 24.0f);
}

// Grows the base rectangle around its own centre and never shrinks it. The width reaches the
// parent's width less 24 pixels a side, the height 260 where the parent has room. A base of 300 by
// 150 in a parent of 600 by 500 becomes 552 by 260.
juce::Rectangle<int> PluginSettingsDialogue::DialogAlerts::getAlertBounds() const
{
    const auto half = AlertManager::getAlertBounds();
    if (parent == nullptr)
        return half;

    const auto area = parent->getLocalBounds().reduced (24);
    return half.withSizeKeepingCentre (juce::jmax (half.getWidth(), area.getWidth()), juce::jmax (half.getHeight(), juce::jmin (area.getHeight(), 260)));
}

juce::String PluginSettingsDialogue::getProductLine (juce::AudioProcessor::WrapperType wrapper, const juce::String& version)
{
    // Only a real format is named: outside one (a test, a tool) the line reads "Osmira - v1.0".
    static const char* const formatNames[] = { "", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity" };
    // The table follows the order of JUCE's WrapperType values, so they index it directly. VST3 is
    // 2 and adds " (VST3)"; the undefined type is 0 and adds nothing, as does a value past the
    // table's end.
    const auto index = (int) wrapper;
    const juce::String format = index >= 0 && index < (int) std::size (formatNames) ? formatNames[index] : "";
    return ProductInfo::name + (format.isNotEmpty() ? " (" + format + ")" : juce::String()) + " - v" + version;
}

PluginSettingsDialogue::PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> settings,
                                                std::vector<PluginSettingsComponent::Setting> list,
                                                juce::AudioProcessor* processor)
    : settingsWindow (settings, list, processor)
{
    setLookAndFeel (&dialogLookAndFeel);
    logo = std::make_unique<juce::DrawableImage> (getMakerLogo());
    dialogLookAndFeel.setColour (juce::ScrollBar::thumbColourId, Palette::accent);

    titleLabel.setJustificationType (juce::Justification::topRight);
    titleLabel.setText (getProductLine (processor != nullptr ? processor->wrapperType
                                                             : juce::AudioProcessor::wrapperType_Undefined,
                                        ProductInfo::version),
                        juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    manualButton.onClick = [this] { linkOpener.open (manualAddress, [this] { showManualNotOpened(); }); };
    addAndMakeVisible (manualButton);

    addAndMakeVisible (settingsWindow);

    if (juce::JUCEApplicationBase::isStandaloneApp())
    {
        viewport.setScrollBarsShown (true, false, false, false);
        // This moves the rows from the dialog into the viewport. The false leaves ownership here,
        // as settingsWindow is a member that the viewport must not delete.
        viewport.setViewedComponent (&settingsWindow, false);
        addAndMakeVisible (viewport);
    }
}

void PluginSettingsDialogue::showManualNotOpened()
{
    UnopenedLinkAlert::show (alerts, "Error",
                             "The manual could not be opened: no web browser took its address. Open this address in a web browser:",
                             manualAddress);
}

PluginSettingsDialogue::~PluginSettingsDialogue()
{
    // Detaches the rows and the look before the members they refer to are destroyed.
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void PluginSettingsDialogue::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (Palette::accent);
    // The accent shape is covered by a background shape inset by 0.5% of the width, which leaves a
    // border: 3 pixels at a width of 600.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.005f * w);
    g.setColour (Palette::background);
    g.fillRoundedRectangle (0.005f * w, 0.005f * w, w - 0.01f * w, h - 0.01f * w, 0.01f * w);

    if (logo != nullptr)
        logo->drawWithin (g, { 24.0f, 24.0f, 0.2f * juce::jmax (w - 48.0f, 0.0f), juce::jmin (juce::jmax (h - 48.0f, 0.0f), 100.0f) },
                          juce::RectanglePlacement::yTop | juce::RectanglePlacement::xMid, 1.0f);
}

// Works inside a margin of 24 pixels. At 600 by 400, the title is 358 by 30 at (218, 24), the
// manual button 89 by 28 at (487, 54) below it, both ending at the right margin, and the rows'
// area 552 by 242 at (24, 134). The jmax and jmin calls keep sizes from going negative in a small
// window.
void PluginSettingsDialogue::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto a = juce::jmax (w - 48, 0), b = juce::jmin (juce::jmax (h - 48, 0), 100);
    const auto c = juce::jmin ((int) (a * 0.65), a), d = juce::jmin ((int) (b * 0.3), b);
    titleLabel.setBounds (24 + a - c, 24, c, d);
    const auto e = juce::jmin ((int) ((b - d) * 0.4), b - d), f = juce::jmin ((int) (c * 0.25), c);
    manualButton.setBounds (24 + a - f, 24 + d, f, e);

    const auto m = juce::jmin (h, 110);
    const juce::Rectangle<int> area (24, m + 24, juce::jmax (w - 48, 0), juce::jmax (h - m - 48, 0));

    if (! juce::JUCEApplicationBase::isStandaloneApp())
    {
        settingsWindow.setBounds (area);
        return;
    }

    viewportBounds = area;
    viewport.setBounds (area);
    // The rows' window starts at the viewport's origin.
    settingsWindow.setBounds (0, 0, area.getWidth(), settingsWindow.getNeededHeight());
}
} // namespace halvane::gui
