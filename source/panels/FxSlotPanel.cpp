/*
 * Builds all seven effect pages up front and switches between them by visibility alone, so a page
 * keeps its controls while hidden. shownPage must point at a page before deliverSlotTypes runs,
 * since showEffect hides the current page without checking for null.
 */
#include "panels/FxSlotPanel.h"

namespace osmira::panels
{
FxSlotPanel::FxSlotPanel (Parameters& params, InstanceSettings& settings, const juce::Identifier& lockPropertyId, const juce::String& enableAId,
                          const juce::String& enableBId, const juce::String& slotTypeId)
    : FxBasePanel (params, settings, lockPropertyId, enableAId, enableBId, slotTypeId)
{
    for (int type = 0; type < numEffectTypes; ++type)
        pages[(size_t) type] = std::make_unique<FxPage> (params, type);
    shownPage = pages[0].get();

    // Children in the order empty page, Phaser, Chorus, Distortion, Filter, Tremolo, Compressor.
    for (const auto type : { 0, 2, 1, 3, 4, 5, 6 })
        addChildComponent (*pages[(size_t) type]);

    deliverSlotTypes();
}

void FxSlotPanel::showEffect (int type)
{
    if (type < 0 || type >= numEffectTypes)
        return;
    shownPage->setVisible (false);
    shownPage = pages[(size_t) type].get();
    // Hidden pages are left out of resized, so a page takes the current size as it is brought in.
    shownPage->setBounds (getLocalBounds());
    shownPage->setVisible (true);
}

void FxSlotPanel::resized()
{
    layoutHeader();
    if (shownPage != nullptr)
        shownPage->setBounds (getLocalBounds());
}
} // namespace osmira::panels
