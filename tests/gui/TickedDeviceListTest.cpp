// A device list without rows says so: its message is drawn where the rows would be, readable on the
// list's opaque ground.

#include "HV_Shared_Lib/gui/GlobalLookAndFeel.h"
#include "HV_Shared_Lib/gui/Palette.h"
#include "HV_Shared_Lib/gui/TickedDeviceList.h"

#include <gtest/gtest.h>

namespace
{
class DeviceList : public halvane::gui::TickedDeviceList
{
public:
    explicit DeviceList (juce::StringArray names) : TickedDeviceList ("(No MIDI inputs available)"), rows (std::move (names))
    {
        setModel (this);
    }

    int getNumRows() override { return rows.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        drawTickedRow (g, rows[row], width, height, true);
    }
    void flipEnablement (int) override {}

    juce::StringArray rows;
};

/** The rows of the picture's upper half that hold a pixel much lighter than the list's ground. */
int inkRowsInUpperHalf (const juce::Image& picture)
{
    int rows = 0;
    for (int y = 0; y < picture.getHeight() / 2; ++y)
        for (int x = 2; x < picture.getWidth() - 2; ++x)
            if (picture.getPixelAt (x, y).getPerceivedBrightness() > 0.45f)
            {
                ++rows;
                break;
            }
    return rows;
}

struct TickedDeviceListTest : ::testing::Test
{
    juce::Image paint (DeviceList& list)
    {
        list.setLookAndFeel (&lookAndFeel);
        list.setRowHeight (22);
        list.setSize (225, 60);
        list.updateContent();
        auto picture = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
        list.setLookAndFeel (nullptr);
        return picture;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    halvane::gui::GlobalLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (TickedDeviceListTest, AnEmptyListShowsItsMessageOverItsGround)
{
    DeviceList empty ({});
    ASSERT_TRUE (lookAndFeel.findColour (juce::ListBox::backgroundColourId).isOpaque()) << "the ground that hid the message";

    const auto rows = inkRowsInUpperHalf (paint (empty));
    EXPECT_GE (rows, 8) << "the message's capitals and parentheses read";
    EXPECT_LE (rows, 30);
}
