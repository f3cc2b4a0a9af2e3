#pragma once

#include "Painter.h"

#include <map>
#include <memory>

namespace osmira::artgen
{
/** Every painter kind the manifest may name ("panel-background", "knob", ...). To add a kind,
    write a Painter and register it in the constructor. */
class PainterRegistry
{
public:
    PainterRegistry();

    /** The painter of a kind, or null when there is none. */
    const Painter* find (const juce::String& kind) const;

    juce::StringArray getKinds() const;

private:
    std::map<juce::String, std::unique_ptr<Painter>> painters;
};
} // namespace osmira::artgen
