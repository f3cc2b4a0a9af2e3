/*
 * Fills a settings tree with defaults and mends values that do not fit, both from one table, so a
 * new key needs only a row there to get its default and its check. The constructor sets the
 * defaults; validate() is for after the tree's content has been replaced from outside.
 */
#include "InstanceSettings.h"

#include "processor/GlobalTuningProvider.h"
#include "processor/SettingsTree.h"

namespace osmira
{
namespace
{
enum class Kind
{
    boolean,
    integer,
    real,
    text
};

// `key` is a reference, so it must name an identifier that outlives the table, as the static ones
// of the class do.
struct InstanceSettingDefault
{
    const juce::Identifier& key;
    Kind kind;
    juce::var value;
    double minimum = 0.0, maximum = 0.0; // numbers only
};

// The settings table: key, kind, default and valid range, in the order the defaults are set.
const std::vector<InstanceSettingDefault>& getInstanceSettingDefaults()
{
    using S = InstanceSettings;
    // Stands for "no real limit" where a setting has no fixed set of values.
    constexpr double anyInt = 1.0e9;

    // The bounds are inclusive, so the reverb row takes one off the count: 5 presets give indexes
    // 0 to 4.
    static const std::vector<InstanceSettingDefault> table {
        { S::isBrowserVisible, Kind::boolean, false },
        { S::lfoSampleAndHoldVisible, Kind::boolean, false },
        { S::referenceToneTuning, Kind::real, 440.0, GlobalTuningProvider::minFrequency, GlobalTuningProvider::maxFrequency },
        { S::performanceView, Kind::integer, 0, -anyInt, anyInt },
        { S::velocityTab, Kind::integer, 0, -anyInt, anyInt },
        { S::aftertouchTab, Kind::integer, 0, -anyInt, anyInt },
        { S::keyboardSideTab, Kind::integer, 0, -anyInt, anyInt },
        { S::soloedLayer, Kind::integer, 0, 0.0, 2.0 },
        { S::pitchBendLock, Kind::boolean, false },
        { S::lockFx1, Kind::boolean, false },
        { S::lockFx2, Kind::boolean, false },
        { S::lockFx3, Kind::boolean, false },
        { S::lockFx4, Kind::boolean, false },
        { S::selectedXmodParamId, Kind::text, "Osc1Freq" },
        { S::pressureRise, Kind::real, (double) 0.01f, -1.0e9, 1.0e9 },
        { S::pressureFall, Kind::real, (double) 0.01f, -1.0e9, 1.0e9 },
        { S::enableMpe, Kind::boolean, false },
        { S::reverbPreset, Kind::integer, 0, 0.0, (double) (S::numReverbPresets - 1) },
        { S::layerAEdited, Kind::boolean, false },
        { S::layerBEdited, Kind::boolean, false },
    };
    return table;
}
} // namespace

InstanceSettings::InstanceSettings()
{
    setDefaultInstanceSettings (tree);
}

void InstanceSettings::validate (const std::function<bool (const juce::String&)>& isCrossModulated)
{
    for (const auto& setting : getInstanceSettingDefaults())
    {
        switch (setting.kind)
        {
            case Kind::boolean: validateBoolProperty (tree, setting.key, (bool) setting.value); break;
            case Kind::integer: validateNumberProperty (tree, setting.key, setting.minimum, setting.maximum, setting.value, true); break;
            case Kind::real: validateNumberProperty (tree, setting.key, setting.minimum, setting.maximum, setting.value, false); break;
            case Kind::text:
                // A missing key reads as a void value, which is not a string, so it gets the
                // default as well.
                if (! tree.getProperty (setting.key).isString())
                    tree.setProperty (setting.key, setting.value, nullptr);
                break;
        }
    }

    // Runs after the loop, when the id is sure to be text. Without a function to ask, any text is
    // accepted.
    if (isCrossModulated != nullptr && ! isCrossModulated (tree.getProperty (selectedXmodParamId).toString()))
        tree.setProperty (selectedXmodParamId, "Osc1Freq", nullptr);
}

// Overwrites the table's keys whatever they hold and leaves other properties of the tree alone.
void setDefaultInstanceSettings (juce::ValueTree& tree)
{
    for (const auto& setting : getInstanceSettingDefaults())
        tree.setProperty (setting.key, setting.value, nullptr);
}
} // namespace osmira
