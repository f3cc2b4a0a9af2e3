// osmira-choicetexts: writes the value texts of choice parameters as the built processor gives them,
// so the art generator draws the dropdowns' choices without retyping them.
//
//   osmira-choicetexts <output.json> <parameter id>...
//
// The output is one JSON object: parameter id -> array of texts, one per step from the minimum.
// "reverbPreset" (an instance setting, not a parameter) gives the reverb panel's preset names.
// The build runs it with OSMIRA_HOME set to a folder of its own, so no user data is read or made.

#include "parameters/EnumerationConverters.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace
{
juce::StringArray getTexts (const osmira::Parameters& parameters, const juce::String& id)
{
    juce::StringArray texts;
    if (id == "reverbPreset")
    {
        const auto toText = osmira::utils::scaling::fx::reverbPresetStringFromValue();
        for (int i = 0; i <= 4; ++i)
            texts.add (toText (i));
        return texts;
    }

    auto* parameter = parameters.getParameter (id, 1);
    if (parameter == nullptr)
        parameter = parameters.getParameter (id, 0);
    if (parameter == nullptr)
        return texts;

    const auto& range = parameter->getNormalisableRange();
    const auto interval = range.interval > 0.0f ? range.interval : 1.0f;
    for (auto value = range.start; value <= range.end + interval * 0.5f; value += interval)
        texts.add (parameter->getText (range.convertTo0to1 (value), 1024));
    return texts;
}

int run (const juce::File& output, const juce::StringArray& ids)
{
    PluginProcessor processor;

    auto* object = new juce::DynamicObject();
    const juce::var root (object);
    for (const auto& id : ids)
    {
        const auto texts = getTexts (processor.getParameters(), id);
        if (texts.isEmpty())
        {
            std::fprintf (stderr, "osmira-choicetexts: no parameter \"%s\"\n", id.toRawUTF8());
            return 1;
        }
        juce::Array<juce::var> list;
        for (const auto& text : texts)
            list.add (text);
        object->setProperty (id, list);
    }

    if (!output.getParentDirectory().createDirectory() || !output.replaceWithText (juce::JSON::toString (root) + "\n"))
    {
        std::fprintf (stderr, "osmira-choicetexts: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3 || !juce::File::isAbsolutePath (argv[1]))
    {
        std::fprintf (stderr, "usage: osmira-choicetexts /absolute/path/texts.json PARAMETER_ID...\n");
        return 2;
    }

    juce::StringArray ids;
    for (int i = 2; i < argc; ++i)
        ids.add (juce::String::fromUTF8 (argv[i]));

    const juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::File (juce::String::fromUTF8 (argv[1])), ids);
}
