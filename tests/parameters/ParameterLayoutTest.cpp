// Walks the whole layout against the independently written list of expected parameters.

#include "ExpectedLayout.h"
#include "ParameterModelFixture.h"

#include "parameters/XmoddedParameterBase.h"

#include <gtest/gtest.h>

using namespace osmira;
using namespace osmira::test;

namespace
{
// Counts rows of the expected list; a cross-modulated row counts once here, without its
// sub-parameters.
int countTopLevel (const std::vector<ExpectedGroup>& groups, bool crossModulatedOnly)
{
    int count = 0;
    for (const auto& group : groups)
        for (const auto& parameter : group.parameters)
            if (! crossModulatedOnly || parameter.crossModulated)
                ++count;
    return count;
}

// A cross-modulated row takes 23 places in its group: 22 sub-parameters and the parameter itself.
int expectedSize (const ExpectedGroup& group)
{
    int size = 0;
    for (const auto& parameter : group.parameters)
        size += parameter.crossModulated ? 23 : 1;
    return size;
}


// Checks one group's parameters, in order, against the expected rows; prefix/word are the layer's.
void checkGroup (const juce::AudioProcessorParameterGroup& group, const ExpectedGroup& expected,
                 const juce::String& idPrefix, const juce::String& namePrefix)
{
    const auto parameters = group.getParameters (false);
    // Guards the indexing by position below. A failed ASSERT leaves just this helper, so the
    // caller goes on with the next group.
    ASSERT_EQ (parameters.size(), expectedSize (expected)) << group.getID();

    int position = 0;
    for (const auto& row : expected.parameters)
    {
        const auto id = idPrefix + row.id;
        const auto name = namePrefix + row.name;

        if (row.crossModulated)
        {
            // Sub-parameters come before the parameter they belong to: the LFO ones first, then
            // the ADSR ones, then the parameter itself. Changing that order in the layout shifts
            // each position after it.
            int sub = 0;
            for (const auto* table : { &expectedLfoSubParameters, &expectedAdsrSubParameters })
            {
                const auto scope = table == &expectedLfoSubParameters ? juce::String ("Xlfo") : juce::String ("Xadsr");
                const auto word = table == &expectedLfoSubParameters ? juce::String (" XLFO ") : juce::String (" XADSR ");

                for (const auto& subRow : *table)
                {
                    auto* subParameter = parameters[position++];
                    // For example, base Osc2Freq with scope Xlfo and suffix Amnt gives
                    // Osc2FreqXlfoAmnt.
                    EXPECT_EQ (idOf (subParameter), id + scope + subRow.suffix);
                    EXPECT_EQ (subParameter->getName (1024), name + word + subRow.word) << id;
                    // The expected texts are decoded as UTF-8 because a plain char pointer given
                    // to juce::String is taken as ASCII.
                    EXPECT_EQ (subParameter->getText (subParameter->getDefaultValue(), 0), juce::String::fromUTF8 (subRow.defaultText))
                        << idOf (subParameter);
                    ++sub;
                }
            }
            EXPECT_EQ (sub, 22);
        }

        // position now stands just past the sub-parameters, or still at the row's first place if
        // it has none.
        auto* parameter = parameters[position++];
        ASSERT_EQ (idOf (parameter), id) << "in group " << group.getID();
        EXPECT_EQ (parameter->getName (1024), name);
        // The type must agree with the expected flag in both directions, so a plain parameter of
        // the cross-modulated type fails as well.
        EXPECT_EQ (dynamic_cast<XmoddedParameterBase*> (parameter) != nullptr, row.crossModulated) << id;

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, row.minimum) << id;
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, row.maximum) << id;

        const auto expectedText = juce::String::fromUTF8 (row.defaultText);
        // This text comes from the declared default, the next one from the value held now. The
        // second check relies on no test writing to the shared model.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 0), expectedText) << id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), expectedText) << id << " holds its default after construction";
    }
}
} // namespace

// Checks the expected list against fixed totals without touching the model, so that a row lost
// from the list is noticed by itself.
TEST (ParameterLayout, FiguresFollowFromTheExpectedList)
{
    const auto& global = getExpectedGlobalGroups();
    const auto& layer = getExpectedLayerGroups();

    EXPECT_EQ (countTopLevel (global, false), 64);
    EXPECT_EQ (countTopLevel (global, true), 35);
    EXPECT_EQ (countTopLevel (layer, false), 110);
    EXPECT_EQ (countTopLevel (layer, true), 31);

    // Global parameters exist once and layer parameters twice: 64 + 2 * 110 = 284, and 35 + 2 * 31
    // = 97 of them are cross-modulated.
    const auto topLevel = countTopLevel (global, false) + 2 * countTopLevel (layer, false);
    const auto crossModulated = countTopLevel (global, true) + 2 * countTopLevel (layer, true);
    EXPECT_EQ (topLevel, 284);
    EXPECT_EQ (crossModulated, 97);
    // Each cross-modulated parameter brings 22 more: 284 + 22 * 97 = 2418.
    EXPECT_EQ (topLevel + 22 * crossModulated, 2418);
}

TEST (ParameterLayout, HostSeesEveryParameterAndNoInternalOne)
{
    auto& model = getSharedModel();
    // The same total as derived from the expected list above, now read from the processor.
    EXPECT_EQ (model.processor.getParameters().size(), 2418);
    EXPECT_EQ (model.parameters.getInternalProcessor().getParameters().size(), 5);

    for (const auto* id : { "SelectedLayer", "FxSlot1", "FxSlot2", "PreviousPreset", "NextPreset" })
    {
        EXPECT_TRUE (model.parameters.hasInternalParameter (id)) << id;
        // The internal controls belong to a second processor, so the value tree state seen by the
        // host must not know their ids.
        EXPECT_EQ (model.parameters.getValueTreeState().getParameter (id), nullptr) << id;
    }
}

TEST (ParameterLayout, GroupsAndParametersInHostOrder)
{
    auto& model = getSharedModel();
    const auto groups = model.processor.getParameterTree().getSubgroups (false);
    const auto& global = getExpectedGlobalGroups();
    const auto& layer = getExpectedLayerGroups();

    // 3 global groups and 13 for each of the two layers: 3 + 2 * 13 = 29.
    ASSERT_EQ (groups.size(), 29);

    for (size_t i = 0; i < global.size(); ++i)
    {
        const auto& group = *groups[(int) i];
        EXPECT_EQ (group.getID(), global[i].id);
        EXPECT_EQ (group.getName(), global[i].name);
        EXPECT_EQ (group.getSeparator(), " ");
        checkGroup (group, global[i], {}, {});
    }

    for (int layerNumber = 1; layerNumber <= 2; ++layerNumber)
    {
        // The layer number goes into ids as L1 or L2, but into names as the letter A or B.
        const auto idPrefix = "L" + juce::String (layerNumber);
        const auto namePrefix = juce::String (layerNumber == 1 ? "Layer A " : "Layer B ");

        for (size_t i = 0; i < layer.size(); ++i)
        {
            // Layer 1 starts at group 3 and layer 2 at group 16. A new global group or layer group
            // changes the 3 or the 13 here as well as the total above.
            const auto& group = *groups[3 + (layerNumber - 1) * 13 + (int) i];
            // A group id carries the layer at its end, whereas parameter ids carry it in front.
            EXPECT_EQ (group.getID(), layer[i].id + idPrefix);
            EXPECT_EQ (group.getName(), namePrefix + layer[i].name);
            EXPECT_EQ (group.getSeparator(), " ");
            checkGroup (group, layer[i], idPrefix, namePrefix);
        }
    }
}

TEST (ParameterLayout, InternalTreeHoldsTheFiveControls)
{
    auto& model = getSharedModel();
    const auto groups = model.parameters.getInternalProcessor().getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 2);
    EXPECT_EQ (groups[0]->getID(), "InternalGlobal");
    EXPECT_EQ (groups[0]->getName(), "Global");
    EXPECT_EQ (groups[0]->getSeparator(), " > ");
    EXPECT_EQ (groups[1]->getID(), "InternalFx");
    EXPECT_EQ (groups[1]->getName(), "FX");

    struct Row { const char* id; const char* name; const char* defaultText; };
    const Row rows[] = { { "PreviousPreset", "Previous Preset", "Off" }, { "NextPreset", "Next Preset", "Off" },
                         { "SelectedLayer", "Selected Layer", "A" }, { "FxSlot1", "Fx Slot 1", "Chorus" },
                         { "FxSlot2", "Fx Slot 2", "None" } };
    // The flat list is compared row by row, so the rows above must keep the processor's order.
    const auto parameters = model.parameters.getInternalProcessor().getParameters();
    ASSERT_EQ (parameters.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (idOf (parameters[i]), rows[i].id);
        EXPECT_EQ (parameters[i]->getName (1024), rows[i].name);
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), rows[i].defaultText);
    }

    // textAt takes a plain value and normalises it first, so 6 is the choice's own number and not
    // a fraction.
    EXPECT_EQ (model.textAt ("FxSlot1", 6), "Compressor");
    EXPECT_EQ (model.textAt ("SelectedLayer", 2), "B");
}

TEST (ParameterLayout, ExactlyFourMetaParameters)
{
    auto& model = getSharedModel();
    juce::StringArray meta;
    for (auto* parameter : model.processor.getParameters())
        if (parameter->isMetaParameter())
            meta.add (idOf (parameter));

    // JUCE uses this flag for parameters that change other parameters. The comparison covers the
    // whole list in host order, so an additional meta parameter fails too.
    EXPECT_EQ (meta, juce::StringArray ({ "L1ControlsPolyMode", "L1ControlsUnison", "L2ControlsPolyMode", "L2ControlsUnison" }));
}
