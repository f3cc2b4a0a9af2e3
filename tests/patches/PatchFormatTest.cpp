/*
 * Pins down names that saved files depend on: the instrument's identity, the extension of
 * collection files, and the names and folder of the two library files, which are looked up inside
 * a test home so that the user's own data folder is not involved.
 */
#include "patches/PatchFormat.h"

#include "TestHome.h"

#include <gtest/gtest.h>

namespace
{
TEST (PatchFormatTest, TheInstrumentNamesItselfOsmiraVersionOne)
{
    EXPECT_EQ (osmira::getInstrumentIdentity().name, "Osmira");
    EXPECT_EQ (osmira::getInstrumentIdentity().version, "1.0");
}

TEST (PatchFormatTest, CollectionFilesCarryThePluginCodeInTheirExtension)
{
    // "." + the plug-in code "Hvos" in lower case + "Col".
    EXPECT_EQ (osmira::getCollectionFileExtension(), "." + juce::String ("Hvos").toLowerCase() + "Col");
}

TEST (PatchFormatTest, TheLibraryFileLivesInTheUserDataFolder)
{
    osmira::testing::ScopedTestHome home;
    const auto file = osmira::getPatchMetadataLibraryFile();

    EXPECT_EQ (file.getFileName(), "PTB_md_lib.halvane");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Data");
    EXPECT_TRUE (file.isAChildOf (home.getFolder()));
    EXPECT_EQ (osmira::getLayerLibraryFile(), file.getSiblingFile ("PTB_lmd_lib.halvane")) << "the layer library lies beside it";
}
} // namespace
