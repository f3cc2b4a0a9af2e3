#include "PainterRegistry.h"

#include "painters/BarPainter.h"
#include "painters/ExtensionPanelPainter.h"
#include "painters/KnobPainter.h"
#include "painters/LogoPainter.h"
#include "painters/PanelBackgroundPainter.h"

namespace osmira::artgen
{
PainterRegistry::PainterRegistry()
{
    painters["panel-background"] = std::make_unique<PanelBackgroundPainter>();
    painters["extension-panel"] = std::make_unique<ExtensionPanelPainter>();
    painters["bar"] = std::make_unique<BarPainter>();
    painters["logo"] = std::make_unique<LogoPainter>();
    painters["knob"] = std::make_unique<KnobPainter>();
}

const Painter* PainterRegistry::find (const juce::String& kind) const
{
    const auto found = painters.find (kind);
    return found == painters.end() ? nullptr : found->second.get();
}

juce::StringArray PainterRegistry::getKinds() const
{
    juce::StringArray kinds;
    for (const auto& [kind, painter] : painters)
        kinds.add (kind);
    return kinds;
}
} // namespace osmira::artgen
