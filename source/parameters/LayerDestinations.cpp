/*
 * Resolves one layer's amount parameters to raw-value pointers in the constructor, so a later read
 * costs an index and an atomic load. The id lists and the engine order their destinations
 * differently, and the slot arrays translate between the two. Slots that no list reaches stay
 * null, which getAmount turns into 0.
 */
#include "parameters/LayerDestinations.h"

#include "parameters/Identifiers.h"
#include "parameters/Parameters.h"

namespace osmira
{
namespace
{
// The engine's destination slot of each position of the destination-id lists.
constexpr std::array<int, 7> velocitySlots { 0, 1, 7, 3, 4, 5, 6 };
constexpr std::array<int, 7> releaseVelocitySlots { 0, 2, 7, 3, 4, 5, 6 };
constexpr std::array<int, 9> aftertouchSlots { 0, 8, 9, 10, 11, 12, 13, 14, 6 };
} // namespace

LayerDestinations::LayerDestinations (const Parameters& parameters, int layerToUse)
    : layer (layerToUse)
{
    const auto& tree = parameters.getValueTreeState();

    auto fill = [&] (int base, const juce::StringArray& amountIds, const auto& slotOfPosition)
    {
        // The shorter of list and map ends the loop. Release velocity position 1, for example,
        // lands in slot 15 + 2 = 17.
        for (size_t position = 0; position < slotOfPosition.size() && (int) position < amountIds.size(); ++position)
            slots[(size_t) (base + slotOfPosition[position])] =
                tree.getRawParameterValue (Parameters::getLayerPrefix (layer) + amountIds[(int) position]);
    };

    fill (velocityBase, ids::velocityDestinationIds, velocitySlots);
    fill (releaseVelocityBase, ids::releaseVelocityDestinationIds, releaseVelocitySlots);
    fill (aftertouchBase, ids::aftertouchDestinationIds, aftertouchSlots);
    // Timbre points at the same parameters as aftertouch, through 15 slots of its own.
    fill (timbreBase, ids::aftertouchDestinationIds, aftertouchSlots);
    fill (pressureBase, ids::pressureDestinationIds, velocitySlots);
}

const std::atomic<float>* LayerDestinations::getSlot (int slot) const noexcept
{
    return slot >= 0 && slot < numSlots ? slots[(size_t) slot] : nullptr;
}

float LayerDestinations::getAmount (int sourceBase, int destination) const noexcept
{
    // Checked before the base is added: destination 15 of velocity would otherwise read slot 15,
    // which belongs to release velocity.
    if (destination < 0 || destination >= numDestinations)
        return 0.0f;

    const auto* value = getSlot (sourceBase + destination);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace osmira
