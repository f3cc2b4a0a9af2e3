/*
 * Shows or hides the cover when the watched property of a settings tree changes, then passes the
 * new state to the callback.
 */
#include "components/LockOverlay.h"

namespace osmira::components
{
// An empty callback is replaced by one that does nothing, so onLockChanged can be called without a
// check.
LockOverlay::LockOverlay (const juce::Identifier& lockProperty, juce::ValueTree& settings, std::function<void (bool)> callback, float radius)
    : tree (settings), property (lockProperty), cornerRadius (radius),
      onLockChanged (callback ? std::move (callback) : [] (bool) {})
{
    tree.addListener (this);
}

LockOverlay::~LockOverlay()
{
    tree.removeListener (this);
}

void LockOverlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}

void LockOverlay::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty)
{
    if (property.isNull() || changedProperty != property)
        return;
    // A removed property reads as 0 and therefore unlocks.
    const auto locked = (int) changed.getProperty (changedProperty, 0) == lockedValue;
    setVisible (locked);
    onLockChanged (locked);
}
} // namespace osmira::components
