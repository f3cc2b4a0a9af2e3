/*
 * Checks a sign that tells how far a listing of patches has got: the wording of its count and the
 * moments when it shows and hides. A callback supplies the count, or no value while nothing is
 * being listed, and each update() is one poll.
 */
#include "HV_Shared_Lib/browser/LibraryListingSign.h"

#include <gtest/gtest.h>

#include <optional>

using halvane::ptb::LibraryListingSign;

TEST (LibraryListingSign, CountsAreWrittenWithThousandsSeparators)
{
    // 999 and 1000 lie on either side of the first separator, and 1234567 needs two.
    const std::pair<int, const char*> cases[] = {
        { 0, "Listing patches... 0" },         { 66, "Listing patches... 66" },
        { 999, "Listing patches... 999" },     { 1000, "Listing patches... 1,000" },
        { 5066, "Listing patches... 5,066" }, { 1234567, "Listing patches... 1,234,567" },
    };

    for (const auto& [count, text] : cases)
        EXPECT_EQ (LibraryListingSign::describe (count), text);
}

TEST (LibraryListingSign, ShowsFromTheSecondPollOfAListingAndHidesWhenItEnds)
{
    std::optional<int> filesListed;
    LibraryListingSign sign ([&] { return filesListed; });

    sign.update();
    EXPECT_FALSE (sign.isVisible()) << "nothing is being listed";

    filesListed = 12;
    sign.update();
    EXPECT_FALSE (sign.isVisible()) << "a listing that ends within a moment never shows";

    filesListed = 1234;
    sign.update();
    EXPECT_TRUE (sign.isVisible());
    EXPECT_EQ (sign.getText(), "Listing patches... 1,234");

    filesListed.reset();
    sign.update();
    EXPECT_FALSE (sign.isVisible());

    // A new listing starts counting its polls again.
    filesListed = 5;
    sign.update();
    EXPECT_FALSE (sign.isVisible());
}
