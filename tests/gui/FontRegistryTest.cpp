/*
 * Checks that fonts requested by family name come from the embedded typefaces, and that the
 * registry turns away data it cannot load. The embedded faces have to be registered before
 * makeFont can resolve their names.
 */
#include "HV_Shared_Lib/gui/FontRegistry.h"
#include "lookandfeel/Fonts.h"

#include <gtest/gtest.h>

TEST (FontRegistry, NamedFacesResolveToTheEmbeddedFontsWithRealBoldFaces)
{
    osmira::lookandfeel::registerEmbeddedFonts();

    for (const auto* family : {"Oswald", "Sintony"})
    {
        const auto regular = halvane::gui::makeFont (family, 20.0f);
        const auto bold = halvane::gui::makeFont (family, 20.0f, true);
        EXPECT_EQ (regular.getTypefacePtr()->getName(), family);
        EXPECT_EQ (bold.getTypefacePtr()->getName(), family);
        EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
        // If the bold request were answered with the regular face, both widths would be equal.
        EXPECT_NE (regular.getStringWidthFloat ("Osmira"), bold.getStringWidthFloat ("Osmira"));
        EXPECT_FLOAT_EQ (regular.getHeight(), 20.0f);
    }
}

TEST (FontRegistry, ProductFontsUseTheHelveticaStandInAtTheirHeights)
{
    using namespace osmira::lookandfeel;

    EXPECT_EQ (getSharedTypeface()->getName(), "Liberation Sans");
    // Each tuple holds a font, its expected height and whether its face must be the bold one.
    for (const auto& [font, height, bold] :
         {std::tuple{makeBodyFont(), 23.0f, false}, std::tuple{makeCaptionFont(), 23.0f, true},
          std::tuple{makeSmallCaptionFont(), 23.0f, true}, std::tuple{makeTitleFont(), 24.0f, true}})
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Liberation Sans");
        EXPECT_EQ (font.getTypefacePtr()->getStyle() == "Bold", bold);
    }
}

TEST (FontRegistry, RefusesDataThatIsNotAFont)
{
    const char garbage[] = "definitely not a TrueType file";
    EXPECT_FALSE (halvane::gui::FontRegistry::getInstance()->registerTypeface ("Bogus", false, garbage, sizeof (garbage)));
    // A refused registration must leave no entry behind, or later lookups of the name would find
    // an unusable face.
    EXPECT_FALSE (halvane::gui::FontRegistry::getInstance()->isRegistered ("Bogus"));
}
