// The identifier header is the one place that spells the identifiers of the layer library, the
// per-layer patch data, the cross-modulation panels and the keyboard configuration: the code that
// reads and writes them uses the names, so a renamed key cannot be missed in one spot. Checked on
// the sources of those areas.

#include "browser/BrowserIdentifiers.h"

#include <gtest/gtest.h>

namespace
{
/** The texts the header declares, each as it would appear quoted in code. */
juce::StringArray declaredTexts()
{
    using namespace osmira;
    juce::StringArray texts { ids::keyPrefix, ids::assetPrefix, ids::XADSR, ids::XLFO };
    for (const auto* identifier : { &ids::x, &ids::y, &ids::width, &ids::height, &ids::LayerValueTree, &ids::layer_library_list_item,
                                    &ids::layer_sort_state, &ids::parameter_layer, &ids::layers_metadata, &ids::layer_metadata,
                                    &ids::source_id, &ids::source_path, &ids::source_name, &ids::load_layer_id, &ids::favourite,
                                    &ids::path, &ids::id, &ids::empty, &ids::category, &ids::coronasAreVisible })
        texts.add (identifier->toString());
    return texts;
}

/** The keyboard, the cross-modulation panels, the layer list and browser and the patch manager. */
juce::Array<juce::File> checkedSources()
{
    const juce::File source (OSMIRA_SOURCE_DIR);
    juce::Array<juce::File> files;
    for (const auto& [folder, pattern] : { std::pair { "components", "Keyboard*" }, std::pair { "panels", "Xlfo*" },
                                           std::pair { "panels", "Xadsr*" }, std::pair { "panels", "LayerDisplay*" },
                                           std::pair { "browser", "Layer*" }, std::pair { "browser", "PatchBrowser.*" },
                                           std::pair { "patches", "*" } })
        files.addArray (source.getChildFile (folder).findChildFiles (juce::File::findFiles, false, pattern));
    return files;
}

/** Where the texts are declared, each once. */
bool isDeclaringFile (const juce::File& file)
{
    return file.getFileName() == "ParameterDataIds.h" || file.getFileName() == "LibraryManager.h";
}
} // namespace

TEST (BrowserIdentifiers, TheCodeThatReadsAndWritesTheDataUsesTheHeadersNamesNotRepeatedLiterals)
{
    const auto files = checkedSources();
    ASSERT_GT (files.size(), 10);

    for (const auto& file : files)
    {
        if (isDeclaringFile (file))
            continue;
        const auto code = file.loadFileAsString();
        for (const auto& text : declaredTexts())
            EXPECT_FALSE (code.contains ("\"" + text + "\"")) << file.getFileName() << " spells \"" << text << "\"";
    }
}

TEST (BrowserIdentifiers, KeyAndAssetElementsAreNamedByPrefixAndNumber)
{
    EXPECT_EQ (osmira::ids::keyElement (12).toString(), "Key_12");
    EXPECT_EQ (osmira::ids::assetElement (0).toString(), "Asset_0");
}
