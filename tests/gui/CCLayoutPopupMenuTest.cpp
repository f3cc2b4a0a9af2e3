/*
 * Checks the controller map menu against real map files in a temporary home folder. Tests that
 * need stored maps write them before makeManager(), build the menu from the manager's layouts,
 * then read its entries through itemsOf() and act through handleChoice() with an entry's id.
 * Stored maps take the ids from 1 and the import entry takes the next one, so its id moves as maps
 * are added. The file chooser is replaced through askForImportFile, which lets an import run
 * without a dialog.
 */
#include "HV_Shared_Lib/gui/CCLayoutPopupMenu.h"
#include "HV_Shared_Lib/midi/MidiMapFile.h"
#include "parameters/InternalProcessor.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace
{
// The manager is given "MasterVolume" by id, and makeMap() assigns its controller to "Pan", so
// both ids have to stay as they are here.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "MasterVolume", 1 }, "Volume", 0.0f, 1.0f, 0.7f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Pan", 1 }, "Pan", -1.0f, 1.0f, 0.0f));
    return layout;
}

// Builds a map with a single assignment. Maps made here differ just in the controller number,
// which therefore tells a test which one was loaded.
juce::ValueTree makeMap (int cc)
{
    juce::ValueTree map (halvane::MidiCCManager::mapType);
    map.setProperty (halvane::MidiCCManager::instrumentProperty, "Osmira", nullptr);
    juce::ValueTree mapping (halvane::MidiCCManager::mappingType);
    mapping.setProperty (halvane::MidiCCManager::idProperty, "Pan", nullptr);
    mapping.setProperty (halvane::MidiCCManager::ccProperty, cc, nullptr);
    map.appendChild (mapping, nullptr);
    return map;
}

struct Item
{
    int id;
    juce::String text;
    bool ticked;
    bool separator;
};

// Copies the entries in menu order, separators included, so a list stays valid after the menu is
// populated again. The iterator starts before the first entry, hence next() ahead of getItem(); it
// does not enter submenus.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isTicked, item.isSeparator });
    }
    return items;
}

struct CCLayoutPopupMenuTest : ::testing::Test
{
    // Built on request so that a test can fill the map folder first. A second call would destroy
    // the first manager and leave earlier references dangling.
    halvane::MidiCCManager& makeManager()
    {
        manager = std::make_unique<halvane::MidiCCManager> (state, "MasterVolume", mapFolder);
        return *manager;
    }

    // The order of these members matters: mapFolder is made from home, state refers to the
    // processor and the undo manager, and the manager refers to state. Destruction runs the other
    // way round, so the manager goes first.
    osmira::testing::ScopedTestHome home;
    juce::File mapFolder { home.getFolder().getChildFile ("CC") };
    osmira::helpers::InternalProcessor processor;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState state { processor, &undoManager, "params", createLayout() };
    std::unique_ptr<halvane::MidiCCManager> manager;
};
} // namespace

TEST_F (CCLayoutPopupMenuTest, WithoutStoredMapsTheMenuOnlyImports)
{
    auto& cc = makeManager();
    halvane::gui::CCLayoutPopupMenu menu (&cc, nullptr, cc.getCCLayouts());

    const auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Import CC map");
    EXPECT_FALSE (items[0].ticked);

    int asked = 0;
    // Counts the requests and drops the callback, so no file is ever imported here.
    menu.askForImportFile = [&] (auto) { ++asked; };
    menu.handleChoice (1);
    EXPECT_EQ (asked, 1) << "id 1 is the import entry when no map is stored";
}

TEST_F (CCLayoutPopupMenuTest, ThreeMapsGiveThreeEntriesASeparatorAndImportAndTickTheLiveOne)
{
    // The maps get controllers 11, 12 and 13, so a loaded 12 can only have come from "Map 2".
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE (halvane::MidiMapFile::write (makeMap (10 + i), mapFolder.getChildFile ("Map " + juce::String (i) + ".hvcc")).wasOk());
    auto& cc = makeManager();
    halvane::gui::CCLayoutPopupMenu menu (&cc, nullptr, cc.getCCLayouts());

    // An empty live map ticks nothing.
    auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 5u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (items[(size_t) i].id, i + 1);
        EXPECT_EQ (items[(size_t) i].text, "Map " + juce::String (i + 1));
        EXPECT_FALSE (items[(size_t) i].ticked);
    }
    EXPECT_TRUE (items[3].separator);
    EXPECT_EQ (items[4].id, 4);
    EXPECT_EQ (items[4].text, "Import CC map");

    // Id 2 loads the second map, which is then the ticked one.
    menu.handleChoice (2);
    EXPECT_EQ ((int) cc.getMappingTree().getChild (0)[halvane::MidiCCManager::ccProperty], 12);
    // The ticks are brought up to date by populating again, which replaces the old entries rather
    // than adding to them.
    menu.populate();
    items = itemsOf (menu);
    EXPECT_FALSE (items[0].ticked);
    EXPECT_TRUE (items[1].ticked);
    EXPECT_FALSE (items[2].ticked);

    // A live map that differs in one controller number is none of them.
    cc.getMappingTree().getChild (0).setProperty (halvane::MidiCCManager::ccProperty, 99, nullptr);
    menu.populate();
    for (const auto& item : itemsOf (menu))
        EXPECT_FALSE (item.ticked) << item.text;

    // A dismissed menu does nothing.
    menu.handleChoice (0);
    EXPECT_EQ ((int) cc.getMappingTree().getChild (0)[halvane::MidiCCManager::ccProperty], 99);
}

TEST_F (CCLayoutPopupMenuTest, StoredMapsThatCannotBeUsedAreNamedGreyedOutWithTheReason)
{
    struct Unusable
    {
        const char* fileName;
        std::function<bool (const juce::File&)> make;
        const char* line; // the menu's line for it
    };

    // A sound map apart from its instrument name, so that name alone must get it refused.
    auto otherInstrument = makeMap (3);
    otherInstrument.setProperty (halvane::MidiCCManager::instrumentProperty, "Another", nullptr);

    // The order counts, as case i is compared with entry 4 + i below. The last case is a named
    // pipe: opening one for reading can block until a writer appears, so its type has to be
    // checked before it is opened or the test would hang.
    const Unusable cases[] = {
        { "Broken.hvcc", [] (const juce::File& f) { return f.replaceWithText ("not a compressed map"); }, "Broken.hvcc: it is damaged or no controller map of Osmira" },
        { "Cut.hvcc",
          [] (const juce::File& f)
          {
              // Writes a complete map, then keeps the first half of its bytes, so the file begins
              // like a good one and ends too early.
              juce::MemoryBlock whole;
              return halvane::MidiMapFile::write (makeMap (4), f).wasOk() && f.loadFileAsData (whole)
                  && f.replaceWithData (whole.getData(), whole.getSize() / 2);
          },
          "Cut.hvcc: it is damaged or no controller map of Osmira" },
        { "Empty.hvcc", [] (const juce::File& f) { return f.create().wasOk(); }, "Empty.hvcc: it is damaged or no controller map of Osmira" },
        { "Foreign.hvcc", [&] (const juce::File& f) { return halvane::MidiMapFile::write (otherInstrument, f).wasOk(); },
          "Foreign.hvcc: it is damaged or no controller map of Osmira" },
        { "Stuck.hvcc", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, "Stuck.hvcc: it is not a regular file" },
    };

    // mkfifo() does not create parent folders, so the folder must exist before the cases are made.
    ASSERT_TRUE (mapFolder.createDirectory().wasOk());
    ASSERT_TRUE (halvane::MidiMapFile::write (makeMap (11), mapFolder.getChildFile ("Good.hvcc")).wasOk());
    for (const auto& c : cases)
        ASSERT_TRUE (c.make (mapFolder.getChildFile (c.fileName))) << c.fileName;

    auto& cc = makeManager();
    halvane::gui::CCLayoutPopupMenu menu (&cc, nullptr, cc.getCCLayouts());
    const auto items = itemsOf (menu);

    ASSERT_EQ (cc.getCCLayouts().getNumChildren(), 1) << "only the good map is listed";
    // One map, the separator, the import entry and the header make 4; the five unusable files
    // bring it to 9.
    ASSERT_EQ (items.size(), 4u + std::size (cases));
    EXPECT_EQ (items[0].text, "Good");
    EXPECT_EQ (items[2].text, "Import CC map");
    EXPECT_EQ (items[3].text, halvane::gui::CCLayoutPopupMenu::skippedHeaderText);

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (items[4 + i].text, cases[i].line);

    // Walks the menu itself because Item does not carry the enabled state. Usable maps are shown
    // without their extension, so ".hvcc" picks out the refused files.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text.contains (".hvcc"))
            EXPECT_FALSE (it.getItem().isEnabled) << it.getItem().text << " can never be chosen";

    // Choosing one of them (as a stray id would) neither loads nor imports.
    int asked = 0;
    menu.askForImportFile = [&] (auto) { ++asked; };
    menu.handleChoice (items.back().id);
    EXPECT_EQ (asked, 0);
    EXPECT_EQ (cc.getMappingTree().getNumChildren(), 0);
}

TEST_F (CCLayoutPopupMenuTest, ImportKeepsAStoredMapOfTheSameNameAndReportsTheResult)
{
    ASSERT_TRUE (halvane::MidiMapFile::write (makeMap (20), mapFolder.getChildFile ("Keys.hvcc")).wasOk());
    auto& cc = makeManager();
    // Declared before the alert manager, which holds a pointer to it, and so destroyed after it.
    juce::Component parent;
    parent.setSize (800, 600);
    halvane::gui::AlertManager alerts (&parent);
    halvane::gui::CCLayoutPopupMenu menu (&cc, &alerts, cc.getCCLayouts());

    const auto elsewhere = home.getFolder().getChildFile ("Downloads");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    const auto imported = elsewhere.getChildFile ("Keys.hvcc");
    ASSERT_TRUE (halvane::MidiMapFile::write (makeMap (30), imported).wasOk());
    const auto broken = elsewhere.getChildFile ("Broken.hvcc");
    ASSERT_TRUE (broken.replaceWithText ("not a map"));

    juce::File next = imported;
    // Captures next by reference, so assigning it chooses the file for the following import. The
    // callback runs at once, and the alert can be checked as soon as handleChoice() returns.
    menu.askForImportFile = [&] (std::function<void (const juce::File&)> done) { done (next); };
    // One map is stored, so import has id 2. The import adds a second map, which moves it to 3 for
    // the calls below.
    menu.handleChoice (2);

    ASSERT_EQ (alerts.getNumAlerts(), 1);
    EXPECT_EQ (alerts.getAlert (0)->getTitle(), "Success");
    EXPECT_EQ (cc.getCCLayouts().getNumChildren(), 2);
    EXPECT_EQ (halvane::MidiMapFile::read (mapFolder.getChildFile ("Keys.hvcc"), "Osmira")
                   .getChild (0)[halvane::MidiCCManager::ccProperty].toString(),
               "20")
        << "the stored map stays as it was";

    next = broken;
    menu.handleChoice (3);
    ASSERT_EQ (alerts.getNumAlerts(), 2);
    EXPECT_EQ (alerts.getAlert (1)->getTitle(), "Error");

    // A cancelled chooser gives no alert.
    next = juce::File();
    menu.handleChoice (3);
    EXPECT_EQ (alerts.getNumAlerts(), 2);
}
