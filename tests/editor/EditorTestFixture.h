#pragma once

#include "CPTArchiveBuilder.h"
#include "TestHome.h"
#include "editor/GuiResources.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace osmira::testing
{
/** A click as the framework delivers it (toggle first, then the click action), without waiting
    for the message loop, so a busy machine cannot lose it. */
inline void click (juce::Button& button)
{
    if (button.getClickingTogglesState())
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
    if (button.onClick != nullptr)
        button.onClick();
}

/** A processor in a fresh data home with no image archive, a 1920 x 1040 display and no REAPER;
    opens editors on it the way a host does. */
class EditorFixture : public ::testing::Test
{
public:
    EditorFixture()
    {
        // These tests need no display; a display that some other program opens and closes on this
        // machine must not be picked up (the framework falls back to ":0" without DISPLAY).
        setenv ("DISPLAY", ":65535", 1);
        GuiResources::resetSharedSources();
        PluginEditor::setHostEnvironmentOverride (PluginEditor::HostEnvironment{juce::Rectangle<int> (0, 0, 1920, 1040), false});
        // A small valid archive, so only the tests about a broken one see the user told.
        halvane::hvl::CPTArchiveBuilder builder;
        builder.addFile ("misc/dot.png", pngBytes (2, 2, juce::Colours::white));
        writeArchiveBytes (builder.build());
        processor = std::make_unique<PluginProcessor>();
    }

    ~EditorFixture() override
    {
        processor.reset();
        PluginEditor::setHostEnvironmentOverride (std::nullopt);
        GuiResources::resetSharedSources();
    }

    std::unique_ptr<PluginEditor> openEditor()
    {
        return std::unique_ptr<PluginEditor> (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
    }

    juce::ValueTree& userSettings() { return processor->getUserSettings().getTree(); }
    juce::ValueTree& instanceSettings() { return processor->getInstanceSettings().getTree(); }

    static juce::File getArchiveFile() { return getDataFolders().getFactoryFolder().getChildFile ("data.cpt5"); }

    static void writeArchiveBytes (const std::vector<std::uint8_t>& bytes)
    {
        const auto file = getArchiveFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        GuiResources::resetSharedSources();
    }

    static std::vector<std::uint8_t> pngBytes (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        const auto* data = static_cast<const std::uint8_t*> (stream.getData());
        return {data, data + stream.getDataSize()};
    }

    /** An archive holding both backgrounds at their layouts' sizes below the header. */
    static std::vector<std::uint8_t> backgroundArchive()
    {
        halvane::hvl::CPTArchiveBuilder builder;
        const auto folder = builder.addDirectory ("backgrounds");
        builder.addFile ("backgrounds/main.png", pngBytes (2600, 1150, juce::Colours::darkgrey), folder);
        builder.addFile ("backgrounds/main-extended.png", pngBytes (2600, 1433, juce::Colours::darkgrey), folder);
        return builder.build();
    }

    std::unique_ptr<PluginProcessor> processor;

private:
    ScopedTestHome home;
};
} // namespace osmira::testing
