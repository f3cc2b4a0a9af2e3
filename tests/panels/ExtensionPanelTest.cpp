/*
 * Tests a panel that lays out a cross-mod section, two effect slots, a delay and a reverb in one
 * row. The fixture builds the panel at 2600 by 283, and sections() hands the tests the row from
 * left to right. Expected sizes come from the background images, while margins are written out as
 * numbers. The damage test rewrites the image archive on disk and rebuilds the panel for each kind
 * of damage, dropping cached images in between.
 */
#include "PanelTestFixture.h"
#include "components/AlertManager.h"
#include "panels/ExtensionPanel.h"

#include "HV_Shared_Lib/CPT/hvlCPTFile.h"

#include <functional>

namespace osmira::testing
{
namespace
{
class ExtensionTest : public PanelFixture
{
public:
    ExtensionTest()
    {
        panel = std::make_unique<panels::ExtensionPanel> (parameters(), settings(), patches(), alerts, processor->getDawSyncHandler());
        panel->setBounds (0, 0, 2600, 283);
    }

    // This body runs before the members and the base class are torn down, so the panel goes while
    // the objects it was built on still exist.
    ~ExtensionTest() override { panel.reset(); }

    // The pointers belong to the current panel and dangle once it is rebuilt, so fetch them again
    // after that. The layout test relies on index 0 being the cross-mod section.
    std::vector<juce::Component*> sections()
    {
        return { &panel->xmodPanel, &panel->slot1, &panel->slot2, &panel->delayPanel, &panel->reverbPanel };
    }

    juce::Component owner;
    ::AlertManager alerts { &owner };
    std::unique_ptr<panels::ExtensionPanel> panel;
};

TEST_F (ExtensionTest, ChildrenStackFromTheBackgroundToTheReverb)
{
    // JUCE paints children in index order, so the first entry lies at the back. Comparing whole
    // lists also catches an extra or missing child.
    const std::vector<juce::Component*> expected { &panel->background, &panel->separator, &panel->xmodPanel, &panel->slot1,
                                                   &panel->slot2,      &panel->delayPanel, &panel->reverbPanel };
    std::vector<juce::Component*> children (panel->getChildren().begin(), panel->getChildren().end());
    EXPECT_EQ (children, expected);
    for (auto* child : children)
        EXPECT_TRUE (child->isVisible());
}

TEST_F (ExtensionTest, SectionsKeepTheirImageSizesInARowAfterTheCrossModSection)
{
    const auto xmod = image ("backgrounds/xmod-panel.png"), fx = image ("backgrounds/fx-panel.png"),
               sends = image ("backgrounds/fx-delay-reverb-panel.png");
    const std::vector<juce::Rectangle<int>> sizes { xmod.getBounds(), fx.getBounds(), fx.getBounds(), sends.getBounds(), sends.getBounds() };

    // The smaller bounds check that sections neither shrink nor wrap. At 900 by 100 the separator
    // is 868 by 88; at 20 by 10 its width would be 20 - 32 = -12, so it is clamped to 0.
    for (const auto& bounds : { juce::Rectangle<int> (0, 0, 2600, 283), juce::Rectangle<int> (0, 0, 900, 100), juce::Rectangle<int> (0, 0, 20, 10) })
    {
        panel->setBounds (bounds);
        auto expectedX = 16;
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            auto* section = sections()[i];
            EXPECT_EQ (section->getBounds(), sizes[i].withPosition (expectedX, 6)) << i << " in " << bounds.toString();
            // Only the cross-mod section is followed by a gap: if it is w wide, slot 1 starts at
            // 16 + w + 4, and later sections touch.
            expectedX = section->getRight() + (i == 0 ? 4 : 0);
        }
        EXPECT_EQ (panel->separator.getBounds(),
                   juce::Rectangle<int> (16, 6, std::max (0, bounds.getWidth() - 32), std::max (0, bounds.getHeight() - 12)));
        EXPECT_EQ (panel->background.getBounds(), image ("backgrounds/extended-panel.png").getBounds());
    }
}

TEST_F (ExtensionTest, TwoDifferentEffectsEachShowTheirOwnPageInsideTheirSlot)
{
    settings().setProperty ("lockFx4", true);
    for (const auto& [type1, type2] : { std::pair { 1, 2 }, std::pair { 3, 4 }, std::pair { 5, 6 } })
    {
        SCOPED_TRACE (juce::String (type1) + " and " + juce::String (type2));
        // Emptied first, so slot 1 cannot take a type that slot 2 still holds from before.
        setPlain ("FxSlot2", 0.0f);
        setPlain ("FxSlot1", (float) type1);
        setPlain ("FxSlot2", (float) type2);
        // Two different effects stand side by side: the user-only duplicate rule leaves both.
        EXPECT_EQ ((int) plain ("FxSlot1"), type1);
        EXPECT_EQ ((int) plain ("FxSlot2"), type2);

        for (const auto& [slot, type] : { std::pair { &panel->slot1, type1 }, std::pair { &panel->slot2, type2 } })
        {
            for (int other = 0; other < panels::FxSlotPanel::numEffectTypes; ++other)
                EXPECT_EQ (slot->getPage (other).isVisible(), other == type) << other;
            auto& page = slot->getPage (type);
            for (auto* control : page.getChildren())
                if (control->isVisible())
                    EXPECT_TRUE (slot->getLocalBounds().contains (slot->getLocalArea (control, control->getLocalBounds())))
                        << control->getName() << " leaves its slot";
        }
    }
}

TEST_F (ExtensionTest, ADamagedCrossModBackgroundLeavesTheSectionAndTheEffectSlotsInPlace)
{
    const auto archiveFile = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
    juce::MemoryBlock whole;
    ASSERT_TRUE (archiveFile.loadFileAsData (whole));
    size_t at = 0, size = 0;
    {
        // The scope ends the archive object before the file is rewritten below.
        const halvane::hvl::CPTFile archive (archiveFile.getFullPathName());
        for (const auto& entry : archive.getEntries())
            if (entry.name == "backgrounds/xmod-panel.png")
            {
                at = (size_t) entry.offset;
                size = (size_t) entry.size;
            }
        // Size stays 0 if the entry was not found. More than 100 bytes also keeps the fixed
        // offsets below inside the picture.
        ASSERT_GT (size, 100u);
    }

    std::vector<juce::Rectangle<int>> expected;
    for (auto* section : sections())
        expected.push_back (section->getBounds());

    struct Damage
    {
        const char* what;
        std::function<void (std::uint8_t* picture)> apply;
    };

    // A PNG starts with an 8-byte signature, then 8 bytes of length and type for the header chunk,
    // so the width fills bytes 16 to 19, high byte first. Flipping 0x04 in byte 18 changes it by
    // 1024 and breaks the chunk's checksum.
    const Damage damages[] = {
        { "its PNG signature overwritten", [] (std::uint8_t* picture) { std::fill_n (picture, 8, std::uint8_t (0)); } },
        { "a bit of its header flipped", [] (std::uint8_t* picture) { picture[18] ^= 0x04; } },
        { "a bit of its image data flipped", [size] (std::uint8_t* picture) { picture[size / 2] ^= 0x01; } },
        { "its image data zeroed from the middle on", [size] (std::uint8_t* picture) { std::fill_n (picture + size / 2, size - size / 2, std::uint8_t (0)); } },
    };

    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        // The old panel has to go first: the image cache releases only images that nothing else
        // refers to, and pictures kept from an earlier pass could hide the damage.
        panel.reset();
        juce::MemoryBlock damaged (whole);
        damage.apply (static_cast<std::uint8_t*> (damaged.getData()) + at);
        ASSERT_TRUE (archiveFile.replaceWithData (damaged.getData(), damaged.getSize()));
        juce::ImageCache::releaseUnusedImages();
        GuiResources::resetSharedSources();

        panel = std::make_unique<panels::ExtensionPanel> (parameters(), settings(), patches(), alerts, processor->getDawSyncHandler());
        panel->setBounds (0, 0, 2600, 283);

        // If the picture still loaded, the layout checks below would prove nothing about a missing
        // one.
        EXPECT_FALSE (image ("backgrounds/xmod-panel.png").isValid()) << "the picture is really left out";
        EXPECT_TRUE (image ("backgrounds/fx-panel.png").isValid());

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (sections()[i]->getBounds(), expected[i]) << i;
        EXPECT_TRUE (panel->xmodPanel.isVisible());
        EXPECT_EQ (panel->xmodPanel.background.getBounds(), panel->xmodPanel.getLocalBounds());

        // Drawn without its picture, the section still paints its controls.
        const auto picture = panel->createComponentSnapshot (panel->getLocalBounds(), true, 0.5f);
        EXPECT_TRUE (picture.isValid());
    }
}

TEST_F (ExtensionTest, TheRowFitsTheDesignWidthAndHeight)
{
    EXPECT_LE (panel->reverbPanel.getRight(), 2600 - 16);
    for (auto* section : sections())
        EXPECT_LE (section->getBottom(), 283 - 6);
    // A section of zero width would pass the fit checks above as well.
    EXPECT_GT (panel->xmodPanel.getWidth(), 0);
}
} // namespace
} // namespace osmira::testing
