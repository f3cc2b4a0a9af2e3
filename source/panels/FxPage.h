#pragma once

#include "components/Labeled.h"
#include "components/ToggleButton.h"

#include <memory>
#include <vector>

namespace osmira::panels
{
/** One page of an effect slot: the controls of one effect type (1 Chorus, 2 Phaser, 3 Distortion,
    4 Filter, 5 Tremolo, 6 Compressor; 0 is the empty page), laid out from a table. The page paints
    nothing and takes no clicks itself, so the slot's header under it stays usable. Message thread. */
class FxPage : public juce::Component
{
public:
    enum class Kind
    {
        slider,
        dropdown,
        toggle
    };

    /** One control of a page: caption below it (none for toggles), widget type, parameter and anchor.
        A captioned control is placed at (x - its extra width / 2, y); a toggle by its top-left corner,
        except that x < 0 centres it between the two controls before it. */
    struct ControlSpec
    {
        const char* caption;
        Kind kind;
        int type;
        const char* parameterID;
        int x;
        int y;
    };

    FxPage (Parameters& parameters, int effectType);

    void resized() override;

    int getEffectType() const noexcept { return effectType; }
    /** The controls in table order, and the parameter each is bound to. */
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }
    juce::StringArray getParameterIds() const;

    static const std::vector<ControlSpec>& getLayout (int effectType);

private:
    int effectType;
    std::vector<std::unique_ptr<juce::Component>> controls;
};
} // namespace osmira::panels
