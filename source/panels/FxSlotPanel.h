#pragma once

#include "panels/FxBasePanel.h"
#include "panels/FxPage.h"

#include <array>

namespace osmira::panels
{
/** One selectable effect slot: the header of FxBasePanel and one page per effect type, showing the
    page of the slot's type (a value outside 0 to 6 keeps the page shown). Message thread. */
class FxSlotPanel : public FxBasePanel
{
public:
    static constexpr int numEffectTypes = 7;

    FxSlotPanel (Parameters& parameters, InstanceSettings& instanceSettings, const juce::Identifier& lockPropertyId,
                 const juce::String& enableAId, const juce::String& enableBId, const juce::String& slotTypeId);

    void showEffect (int type) override;
    void resized() override;

    FxPage& getPage (int type) { return *pages[(size_t) type]; }
    FxPage& getShownPage() { return *shownPage; }

private:
    std::array<std::unique_ptr<FxPage>, numEffectTypes> pages;
    FxPage* shownPage = nullptr;
};
} // namespace osmira::panels
