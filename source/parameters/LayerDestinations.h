#pragma once

#include <array>
#include <atomic>

namespace osmira
{
class Parameters;

/** The modulation-destination table of one layer: for each of the five sources (velocity, release
    velocity, aftertouch, timbre, pressure; base slots 0, 15, 30, 45, 60) and each of the engine's 15
    destinations, the raw value of that layer's amount parameter, or null where the source has no
    amount for that destination. Built once on the message thread; read on the audio thread. Each layer
    builds its own and binds its modulation sources and voices to it: nothing reads the other layer's
    table, and the table lives exactly as long as the layer that reads it. */
class LayerDestinations
{
public:
    static constexpr int numDestinations = 15;
    static constexpr int numSources = 5;
    static constexpr int numSlots = numDestinations * numSources;

    enum SourceBase
    {
        velocityBase = 0,
        releaseVelocityBase = 15,
        aftertouchBase = 30,
        timbreBase = 45,
        pressureBase = 60
    };

    LayerDestinations (const Parameters& parameters, int layer);

    /** The pointer of one slot, null where there is no amount. */
    const std::atomic<float>* getSlot (int slot) const noexcept;

    /** The amount of one source for one destination; 0 where there is none. Audio thread. */
    float getAmount (int sourceBase, int destination) const noexcept;

    int getLayer() const noexcept { return layer; }

private:
    std::array<const std::atomic<float>*, numSlots> slots {};
    int layer = 1;
};
} // namespace osmira
