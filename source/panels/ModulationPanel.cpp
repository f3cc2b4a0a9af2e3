/*
 * Shows modulation sources as pages in two halves, where each page pairs a destination selector
 * with an amount knob. The destination parameter's value is an index into a fixed list of amount
 * IDs, so choosing another destination binds the knob to another parameter. Pages are turned
 * through the settings tree: the selectors are bound to its tab properties, and the tree callback
 * passes a changed property on to the tabbed components. A change of MPE writes the same
 * properties and so reaches the pages by the same path.
 */
#include "panels/ModulationPanel.h"

#include "parameters/Parameters.h"
#include "processor/InstanceSettings.h"

#include <array>

namespace osmira::panels
{
using components::Dropdown;
using components::ToggleButton;

namespace
{
// Ties a destination parameter to its dropdown type and amount IDs. The position in amounts is the
// destination's index, so reordering the entries changes which amount a stored destination
// selects.
struct DestinationList
{
    const char* destinationID;
    Dropdown::Type dropdown;
    std::vector<const char*> amounts;
};

// The table is a function-local static, built on the first call and kept until the program ends,
// so the pointers findList hands out stay valid.
const std::array<DestinationList, 4>& getDestinationLists()
{
    static const std::array<DestinationList, 4> lists{{
        {"VelocityDestination",
         Dropdown::ModVelDestStrip,
         {"VDAmFilterCutoff", "VDAAmp", "VDAFilterEnvAmount", "VDAOsc1Level", "VDAOsc2Level", "VDANoiseLevel",
          "VDAFilterResonance"}},
        {"ReleaseVelocityDestination",
         Dropdown::ModRelVelDestStrip,
         {"RDAFilterCutoff", "RDAAmpEnvRelease", "RDAFilterEnvAmount", "RDAOsc1Level", "RDAOsc2Level", "RDANoiseLevel",
          "RDAFilterResonance"}},
        {"AftertouchTimbreDestination",
         Dropdown::ModAftDestStrip,
         {"ADAFilterCutoff", "ADALfo", "ADAPolyModFiltEnv", "ADAPolyModOsc2", "ADALfoFreq", "ADASourceMix", "ADAOsc1PulseWidth",
          "ADAOsc2PulseWidth", "ADAFilterResonance"}},
        {"PressureDestination",
         Dropdown::ModPressDestStrip,
         {"PDAFilterCutoff", "PDAAmp", "PDAFilterEnvAmount", "PDAOsc1Level", "PDAOsc2Level", "PDANoiseLevel",
          "PDAFilterResonance"}},
    }};
    return lists;
}

const DestinationList* findList (const juce::String& destinationID)
{
    for (const auto& list : getDestinationLists())
        if (destinationID == list.destinationID)
            return &list;
    return nullptr;
}
} // namespace

// Static because the constructor calls it while the page's members are still being initialised. An
// ID that matches none of the three tests gets the aftertouch strip.
Dropdown::Type ModulationPanel::ModulationTab::getDropdownType (const juce::String& destinationID)
{
    if (destinationID == "VelocityDestination")
        return Dropdown::ModVelDestStrip;
    if (destinationID == "ReleaseVelocityDestination")
        return Dropdown::ModRelVelDestStrip;
    if (destinationID == "PressureDestination")
        return Dropdown::ModPressDestStrip;
    return Dropdown::ModAftDestStrip;
}

// The bounds come from the page's own list, as the lengths differ: seven entries for velocity,
// nine for aftertouch. For "VelocityDestination", index 3 gives "VDAOsc1Level" and index 7 gives
// an empty ID.
juce::String ModulationPanel::ModulationTab::getAmountParameterID (int index) const
{
    const auto* list = findList (destinationParameterID);
    if (list == nullptr || index < 0 || index >= (int)list->amounts.size())
        return {};
    return list->amounts[(size_t)index];
}

// The initialiser of amount calls getAmountParameterID, which reads destinationParameterID. That
// member must therefore stay declared before amount in the class.
ModulationPanel::ModulationTab::ModulationTab (Side pageSide, const juce::String& destinationID, Parameters& params)
    : side (pageSide), destinationParameterID (destinationID), parameters (params),
      destination (destinationID, getDropdownType (destinationID), params),
      amount (getAmountParameterID (0), components::Slider::KnobBlackRight, params)
{
    // Just the callback is set here; the parameter to listen to is chosen in rebindToActiveLayer,
    // when the dropdown reports its active layer.
    destinationListener.setCallback ([this] (float value) { onDestinationChanged (value); });
    destination.onActiveLayerChanged = [this] { rebindToActiveLayer(); };
    addAndMakeVisible (amount);
    addAndMakeVisible (destination);
}

ModulationPanel::ModulationTab::~ModulationTab()
{
    // The callback captures this and changes amount, so it is detached while amount still exists.
    destinationListener.detach();
}

void ModulationPanel::ModulationTab::rebindToActiveLayer()
{
    destinationListener.setParameter (parameters.getParameter (destinationParameterID, 0));
}

void ModulationPanel::ModulationTab::onDestinationChanged (float value)
{
    // The value is used as a list index after truncation: 2.0 on the velocity page binds the knob
    // to "VDAFilterEnvAmount".
    amount.setParameterID (getAmountParameterID ((int)value));
}

void ModulationPanel::ModulationTab::resized()
{
    amount.setGlobalPosition (side == left ? 2046 : 2304, 52);
    destination.setGlobalPosition (side == left ? 2181 : 2440, 90);
}

void ModulationPanel::ModulationTab::parentHierarchyChanged()
{
    resized();
}

// The last argument of a selector is the tab index it stands for, so it must match the order of
// the addTab calls below. Aftertouch, index 0, has no selector of its own. The Aftertouch and
// Timbre pages share one destination parameter and hence one list of amounts.
ModulationPanel::ModulationPanel (Parameters& parameters, InstanceSettings& instanceSettings)
    : settings (instanceSettings.getTree()), velocityPage (ModulationTab::left, "VelocityDestination", parameters),
      releaseVelocityPage (ModulationTab::left, "ReleaseVelocityDestination", parameters),
      aftertouchPage (ModulationTab::right, "AftertouchTimbreDestination", parameters),
      timbrePage (ModulationTab::right, "AftertouchTimbreDestination", parameters),
      pressurePage (ModulationTab::right, "PressureDestination", parameters),
      velocitySelector (InstanceSettings::velocityTab, ToggleButton::Velocity, settings, 0),
      releaseVelocitySelector (InstanceSettings::velocityTab, ToggleButton::ReleaseVelocity, settings, 1),
      timbreSelector (InstanceSettings::aftertouchTab, ToggleButton::Timbre, settings, 1),
      pressureSelector (InstanceSettings::aftertouchTab, ToggleButton::Pressure, settings, 2),
      pressureRise ("PressureRise", 0, parameters), pressureFall ("PressureFall", 1, parameters)
{
    settings.addListener (this);

    const auto transparent = juce::Colours::transparentBlack;
    // The pages are members of this panel, so false keeps the tabbed component from deleting them.
    velocityTabs.addTab ("Velocity", transparent, &velocityPage, false);
    velocityTabs.addTab ("Release Velocity", transparent, &releaseVelocityPage, false);
    aftertouchTabs.addTab ("Aftertouch", transparent, &aftertouchPage, false);
    aftertouchTabs.addTab ("Timbre", transparent, &timbrePage, false);
    aftertouchTabs.addTab ("Pressure", transparent, &pressurePage, false);
    for (auto* tabs : {&velocityTabs, &aftertouchTabs})
    {
        // A depth of 0 hides the built-in tab buttons, which leaves the settings properties to
        // turn the pages.
        tabs->setTabBarDepth (0);
        tabs->setOutline (0);
        tabs->repaint();
    }

    addAndMakeVisible (velocityTabs);
    addAndMakeVisible (aftertouchTabs);
    // Added without being made visible: the selectors stay hidden until an enableMpe notification
    // shows them.
    for (auto* selector : {&velocitySelector, &releaseVelocitySelector, &timbreSelector, &pressureSelector})
        addChildComponent (selector);
    // As children of the pressure page, these knobs appear and vanish with it.
    pressurePage.addAndMakeVisible (pressureRise);
    pressurePage.addAndMakeVisible (pressureFall);
}

ModulationPanel::~ModulationPanel()
{
    settings.removeListener (this);
}

void ModulationPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    velocityTabs.setBounds (0, 0, w / 2, h);
    // The right half takes the odd pixel: a width of 101 gives 50 and 51.
    aftertouchTabs.setBounds (w / 2, 0, w - w / 2, h);

    velocitySelector.setGlobalPosition (2160, 58);
    releaseVelocitySelector.setGlobalPosition (2233, 58);
    timbreSelector.setGlobalPosition (2414, 58);
    pressureSelector.setGlobalPosition (2487, 58);
    placePressureKnobs();
}

void ModulationPanel::placePressureKnobs()
{
    pressureRise.setGlobalPosition (2446, 114);
    // The overlay bounds are updated after the move, so that they are worked out from the new
    // position.
    pressureRise.updateModulationOverlayBounds();
    pressureFall.setGlobalPosition (2501, 114);
    pressureFall.updateModulationOverlayBounds();
}

void ModulationPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child trees, which are ignored here.
    if (tree != settings)
        return;

    if (property == InstanceSettings::enableMpe)
    {
        const auto on = (bool)tree[property];
        for (auto* selector : {&velocitySelector, &releaseVelocitySelector, &timbreSelector, &pressureSelector})
            selector->setVisible (on);

        // The first notification sets the selectors' visibility and leaves the tab properties as
        // they are. Later ones reset the pages.
        if (firstMpeNotification)
        {
            firstMpeNotification = false;
            return;
        }
        // These writes call this method again for the tab properties, and that turns the pages. A
        // property that already holds the value sends nothing. With MPE on, the right half goes to
        // Timbre (1), otherwise to Aftertouch (0).
        settings.setProperty (InstanceSettings::velocityTab, 0, nullptr);
        settings.setProperty (InstanceSettings::aftertouchTab, on ? 1 : 0, nullptr);
    }
    else if (property == InstanceSettings::velocityTab)
        velocityTabs.setCurrentTabIndex ((int)tree[property]);
    else if (property == InstanceSettings::aftertouchTab)
    {
        aftertouchTabs.setCurrentTabIndex ((int)tree[property]);
        placePressureKnobs();
    }
}
} // namespace osmira::panels
