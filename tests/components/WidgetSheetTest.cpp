// One widget of each kind drawn from the build's image archive in both layers' looks: each draws
// something in both layers, and the widgets with a layer-B look change with the layer. The picture
// to look at by eye is made by the tool osmira-look-pictures (widgets-layer-<a|b>-<scale>.png).

#include "ComponentTestFixture.h"
#include "WidgetSheet.h"

#include <map>
#include <vector>

namespace osmira::testing
{
namespace
{
class WidgetSheet : public ComponentFixture
{
};

TEST_F (WidgetSheet, DrawsEveryWidgetInBothLayers)
{
    const auto target = getDataFolders().getFactoryFolder().getChildFile ("data.cpt5");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (juce::File (OSMIRA_FACTORY_ARCHIVE).copyFileTo (target));
    GuiResources::resetSharedSources();

    setPlainValue ("Osc1Sawtooth", 1, 1.0f);
    setPlainValue ("Osc1Sawtooth", 2, 1.0f);
    Sheet sheet (parameters());
    sheet.lockTree.setProperty ("lock", 1, nullptr);

    std::map<int, juce::Image> pictures;
    for (const auto layer : { 1, 2 })
    {
        selectLayer (layer);
        pictures[layer] = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 1.0f);
    }

    const auto drawnPixels = [&sheet] (const juce::Image& picture, juce::Component& widget)
    {
        int count = 0;
        const auto area = widget.getBoundsInParent().getIntersection (sheet.getLocalBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += picture.getPixelAt (x, y) != juce::Colour (0xff2b2b2b) ? 1 : 0;
        return count;
    };
    const auto differingPixels = [&] (juce::Component& widget)
    {
        int count = 0;
        const auto area = widget.getBoundsInParent();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += pictures[1].getPixelAt (x, y) != pictures[2].getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    std::vector<juce::Component*> widgets { &sheet.field, &sheet.mode, &sheet.filterMode, &sheet.text, &sheet.led, &sheet.sync,
                                            &sheet.stepper, &sheet.poly, &sheet.octaves, &sheet.copy, &sheet.captioned };
    for (auto& knob : sheet.knobs)
        widgets.push_back (&knob);

    for (auto* widget : widgets)
    {
        const auto area = widget->getWidth() * widget->getHeight();
        for (const auto layer : { 1, 2 })
            EXPECT_GT (drawnPixels (pictures[layer], *widget), area / 10) << widget->getName() << " in layer " << layer;
    }

    // The LED toggle and the segment display take their layer-B images.
    for (juce::Component* widget : std::initializer_list<juce::Component*> { &sheet.led, &sheet.poly })
        EXPECT_GT (differingPixels (*widget), 10) << widget->getName();
}
} // namespace
} // namespace osmira::testing
