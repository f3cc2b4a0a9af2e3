#pragma once

#include "HV_Shared_Lib/parameters/AsyncAudioParameterListener.h"
#include "components/Dropdown.h"
#include "components/Slider.h"
#include "components/SliderWithIcon.h"
#include "components/ToggleButton.h"

namespace osmira
{
class InstanceSettings;
}

namespace osmira::panels
{
/** Performance modulation: for velocity, release velocity, aftertouch, timbre and pressure a
    destination and the amount of that destination, in two halves that each show one source at a time.
    The page selectors only show while MPE is on; the pages are kept in "velocityTab" and
    "aftertouchTab". Message thread. */
class ModulationPanel : public juce::Component, private juce::ValueTree::Listener
{
public:
    /** One source's page: its destination selector and the amount knob of the chosen destination. */
    class ModulationTab : public juce::Component
    {
    public:
        enum Side
        {
            left = 0,
            right = 1
        };

        ModulationTab (Side side, const juce::String& destinationParameterID, Parameters& parameters);
        ~ModulationTab() override;

        void resized() override;
        /** A tabbed component adds a page only while it shows it: lay it out again in panel space then. */
        void parentHierarchyChanged() override;

        /** The amount id of a destination index of this page's destination parameter, empty when the
            index lies outside its list. */
        juce::String getAmountParameterID (int index) const;

        static components::Dropdown::Type getDropdownType (const juce::String& destinationParameterID);

        /** Binds the amount knob to the amount of a destination index (nothing outside the list). */
        void onDestinationChanged (float value);

    private:
        void rebindToActiveLayer();

        Side side;
        juce::String destinationParameterID;
        Parameters& parameters;

    public:
        components::Dropdown destination;
        components::Slider amount;

    private:
        halvane::AsyncAudioParameterListener destinationListener;
    };

    ModulationPanel (Parameters& parameters, InstanceSettings& instanceSettings);
    ~ModulationPanel() override;

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    /** The pressure page's own knobs, placed again whenever the page is shown. */
    void placePressureKnobs();

    juce::ValueTree settings;

public:
    juce::TabbedComponent velocityTabs{juce::TabbedButtonBar::TabsAtTop};
    juce::TabbedComponent aftertouchTabs{juce::TabbedButtonBar::TabsAtTop};
    ModulationTab velocityPage;
    ModulationTab releaseVelocityPage;
    ModulationTab aftertouchPage;
    ModulationTab timbrePage;
    ModulationTab pressurePage;
    components::ToggleButton velocitySelector;
    components::ToggleButton releaseVelocitySelector;
    components::ToggleButton timbreSelector;
    components::ToggleButton pressureSelector;
    components::SliderWithIcon pressureRise;
    components::SliderWithIcon pressureFall;

private:
    bool firstMpeNotification = true;
};
} // namespace osmira::panels
