#pragma once

#include "CPTArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "TestHome.h"
#include "editor/GuiResources.h"
#include "parameters/Parameters.h"
#include "processor/PluginProcessor.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace osmira::testing
{
/** A processor in a fresh data home without an image archive, so widgets fall back to their drawn
    looks; strips the tests need are drawn in memory. */
class ComponentFixture : public ::testing::Test
{
public:
    ComponentFixture()
    {
        GuiResources::resetSharedSources();
        processor = std::make_unique<PluginProcessor>();
    }

    ~ComponentFixture() override
    {
        processor.reset();
        GuiResources::resetSharedSources();
    }

    Parameters& parameters() { return processor->getParameters(); }

    void selectLayer (int layer)
    {
        auto* selected = parameters().getParameter ("SelectedLayer");
        selected->setValueNotifyingHost (selected->convertTo0to1 ((float) layer));
    }

    float plainValue (const juce::String& id, int layer)
    {
        auto* parameter = parameters().getParameter (id, layer);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void setPlainValue (const juce::String& id, int layer, float value)
    {
        auto* parameter = parameters().getParameter (id, layer);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** A strip of `frames` frames, frame i filled with grey level i (so a pixel tells its frame). */
    static juce::Image makeStrip (int frames, int width = 4, int height = 4, bool horizontal = false)
    {
        juce::Image image (juce::Image::ARGB, horizontal ? width * frames : width, horizontal ? height : height * frames, true);
        for (int i = 0; i < frames; ++i)
            image.clear (horizontal ? juce::Rectangle<int> (i * width, 0, width, height) : juce::Rectangle<int> (0, i * height, width, height),
                         juce::Colour::greyLevel ((float) i / 255.0f));
        return image;
    }

    static int frameAt (const juce::Image& image, int x, int y) { return (int) image.getPixelAt (x, y).getRed(); }

    static std::vector<std::uint8_t> pngBytes (const juce::Image& image)
    {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        const auto* data = static_cast<const std::uint8_t*> (stream.getData());
        return { data, data + stream.getDataSize() };
    }

    /** Makes the factory archive hold these images (name and image), all in the folders they name. */
    static void writeArchive (const std::vector<std::pair<juce::String, juce::Image>>& images)
    {
        halvane::hvl::CPTArchiveBuilder builder;
        std::map<juce::String, decltype (builder.addDirectory (""))> folders;
        for (const auto& [name, image] : images)
        {
            const auto folder = name.upToFirstOccurrenceOf ("/", false, false);
            if (folders.find (folder) == folders.end())
                folders.emplace (folder, builder.addDirectory (folder.toStdString()));
            builder.addFile (name.toStdString(), pngBytes (image), folders.at (folder));
        }
        const auto bytes = builder.build();
        const auto file = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        GuiResources::resetSharedSources();
    }

    /** A strip whose every pixel of every frame has this red level (to tell two strips apart). */
    static juce::Image makeFlatStrip (int frames, int width, int height, juce::uint8 red)
    {
        juce::Image image (juce::Image::ARGB, width, height * frames, true);
        image.clear (image.getBounds(), juce::Colour (red, 0, 0));
        return image;
    }

    std::unique_ptr<PluginProcessor> processor;

private:
    ScopedTestHome home;
};
} // namespace osmira::testing
