/*
 * Maps the painter names used in entries to the objects that draw them. The constructor creates
 * one painter per kind, and every entry of that kind shares it. Lookups return plain pointers,
 * while the registry keeps ownership, so it must outlive their use.
 */
#include "PainterRegistry.h"

#include "painters/BarPainter.h"
#include "painters/ButtonPainter.h"
#include "painters/DropdownPainter.h"
#include "painters/ExtensionPanelPainter.h"
#include "painters/KeyboardKeyPainter.h"
#include "painters/KnobPainter.h"
#include "painters/LedPainter.h"
#include "painters/LogoPainter.h"
#include "painters/PanelBackgroundPainter.h"
#include "painters/SectionPanelPainter.h"
#include "painters/SegmentDisplayPainter.h"
#include "painters/WheelPainter.h"
#include "painters/XlfoPainter.h"

namespace osmira::artgen
{
PainterRegistry::PainterRegistry()
{
    painters["panel-background"] = std::make_unique<PanelBackgroundPainter>();
    painters["extension-panel"] = std::make_unique<ExtensionPanelPainter>();
    painters["bar"] = std::make_unique<BarPainter>();
    painters["logo"] = std::make_unique<LogoPainter>();
    painters["knob"] = std::make_unique<KnobPainter>();
    painters["button"] = std::make_unique<ButtonPainter>();
    painters["led"] = std::make_unique<LedPainter>();
    painters["segment-display"] = std::make_unique<SegmentDisplayPainter>();
    painters["wheel"] = std::make_unique<WheelPainter>();
    // KeyboardLayout::makeEntries writes this name into its entries, so the two strings must stay
    // the same.
    painters["keyboard-key"] = std::make_unique<KeyboardKeyPainter>();
    painters["dropdown"] = std::make_unique<DropdownPainter>();
    painters["xlfo"] = std::make_unique<XlfoPainter>();
    painters["section-panel"] = std::make_unique<SectionPanelPainter>();
    painters["mark"] = std::make_unique<MarkPainter>();
}

const Painter* PainterRegistry::find (const juce::String& kind) const
{
    const auto found = painters.find (kind);
    // Null lets the caller report an unknown kind; indexing the map instead would need a non-const
    // registry and insert an empty painter.
    return found == painters.end() ? nullptr : found->second.get();
}

// The names come out in the map's sorted order, not in the order of registration.
juce::StringArray PainterRegistry::getKinds() const
{
    juce::StringArray kinds;
    for (const auto& [kind, painter] : painters)
        kinds.add (kind);
    return kinds;
}
} // namespace osmira::artgen
