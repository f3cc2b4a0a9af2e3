#include "TestHome.h"
#include "components/Slider.h"
#include "editor/GuiResources.h"
#include "editor/LazyPngImage.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsTree.h"
#include "utils/DataFolders.h"

#include <gtest/gtest.h>

namespace
{
/** An editor over the build's own archive at the given scale, and the knob strips it shows. */
class ImagePrefetcherTest : public ::testing::TestWithParam<float>
{
protected:
    ImagePrefetcherTest()
    {
        setenv ("DISPLAY", ":65535", 1);
        const auto archive = osmira::getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
        archive.getParentDirectory().createDirectory();
        juce::File (OSMIRA_FACTORY_ARCHIVE).copyFileTo (archive);
        GuiResources::resetSharedSources();
        juce::ImageCache::releaseUnusedImages();
        processor = std::make_unique<PluginProcessor>();
        osmira::setScaleFactor (processor->getUserSettings().getTree(), GetParam());
    }

    ~ImagePrefetcherTest() override
    {
        editor.reset();
        processor.reset();
        juce::ImageCache::releaseUnusedImages();
        GuiResources::resetSharedSources();
    }

    static void findKnobStrips (juce::Component& component, juce::Array<juce::Image>& strips)
    {
        if (! component.isVisible())
            return;
        if (auto* slider = dynamic_cast<osmira::components::Slider*> (&component))
            if (const auto& image = slider->getStrip().getImage(); LazyPngImage::isLazy (image) && image.getHeight() > 10000)
                strips.addIfNotAlreadyThere (image);
        for (auto* child : component.getChildren())
            findKnobStrips (*child, strips);
    }

    // The framework names a pool's threads "Pool"; no other thread of these tests has that name.
    static int countPoolThreads()
    {
        int count = 0;
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == "Pool")
                ++count;
        return count;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    osmira::testing::ScopedTestHome home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
};
} // namespace

TEST_P (ImagePrefetcherTest, TheVisibleStripsAreDecodedAtTheSizeTheyAreDrawnBeforeTheFirstPaint)
{
    const auto halfSize = GetParam() <= 0.5f;
    editor.reset (dynamic_cast<PluginEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);

    juce::Array<juce::Image> strips;
    findKnobStrips (editor->getPanel(), strips);
    ASSERT_GE (strips.size(), 3) << "knobs and wheels show";

    // Decoded on other threads, with no paint and no message handled.
    const auto decoded = [&] (const juce::Image& strip)
    { return halfSize ? LazyPngImage::isDecodedAtHalfSize (strip) : LazyPngImage::isDecoded (strip); };
    bool all = false;
    for (int i = 0; i < 3000 && ! (all = std::all_of (strips.begin(), strips.end(), decoded)); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (all);

    juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (picture);
        editor->paintEntireComponent (g, true);
    }

    // A small editor never holds the full pictures of its strips: a quarter of the memory.
    for (const auto& strip : strips)
        EXPECT_EQ (LazyPngImage::isDecoded (strip), ! halfSize);

    // Once everything is decoded the threads end, so an editor at rest keeps none waking.
    for (int i = 0; i < 3000 && countPoolThreads() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (countPoolThreads(), 0);
}

INSTANTIATE_TEST_SUITE_P (Scales, ImagePrefetcherTest, ::testing::Values (0.5f, 1.0f),
                          [] (const auto& info) { return info.param <= 0.5f ? std::string ("Half") : std::string ("Full"); });
