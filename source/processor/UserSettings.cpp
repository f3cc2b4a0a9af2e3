/*
 * Holds the defaults and limits of the user settings in one table, which both the constructor and
 * validate() walk. The constructor fills the tree from it, and validate() corrects what has been
 * written since, so a setting without a row gets neither a default nor a check.
 */
#include "UserSettings.h"

#include "processor/SettingsTree.h"

namespace osmira
{
namespace
{
struct UserSettingDefault
{
    const juce::Identifier& key;
    bool isBool;
    juce::var value;
    // Read only for number rows; bool rows leave the limits at zero.
    double minimum = 0.0, maximum = 0.0;
    bool mustBeWhole = true;
};

// The settings table: key, default and valid range, in the order the defaults are set.
const std::vector<UserSettingDefault>& getUserSettingDefaults()
{
    using S = UserSettings;
    static const std::vector<UserSettingDefault> table {
        { S::ptbFontSize, false, 1, 0.0, 5.0 },         // "100%" .. "150%"
        { S::timeoutLength, false, 1, 0.0, 4.0 },       // "1" .. "5" seconds
        { S::extendedMode, true, true },
        { S::scaleFactor, false, 0.5, 0.1, 4.0, false }, // relative to the design size
        { S::enableMpeByDefault, true, false },
        { S::voiceAllocationMode, true, false },
        { S::activeMidiChannel, false, 0, 0.0, 16.0 },  // 0 = all channels
    };
    return table;
}
} // namespace

UserSettings::UserSettings()
{
    for (const auto& setting : getUserSettingDefaults())
        tree.setProperty (setting.key, setting.value, nullptr);
}

void UserSettings::validate()
{
    for (const auto& setting : getUserSettingDefaults())
    {
        // A stored scaleFactor of 0 lies below its minimum of 0.1 and becomes 0.5.
        if (setting.isBool)
            validateBoolProperty (tree, setting.key, (bool) setting.value);
        else
            validateNumberProperty (tree, setting.key, setting.minimum, setting.maximum, setting.value, setting.mustBeWhole);
    }
}
} // namespace osmira
