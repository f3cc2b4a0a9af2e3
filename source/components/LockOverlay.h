#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace osmira::components
{
/** A translucent rounded cover, shown while a lock property of a settings tree is 1, that swallows the
    clicks meant for the controls under it. The owner sets its first visibility. Message thread. */
class LockOverlay : public juce::Component, private juce::ValueTree::Listener
{
public:
    LockOverlay (const juce::Identifier& property, juce::ValueTree& tree, std::function<void (bool)> onLockChanged, float cornerRadius);
    ~LockOverlay() override;

    void paint (juce::Graphics& g) override;

private:
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty) override;

    juce::ValueTree tree;
    juce::Identifier property;
    int lockedValue = 1;
    float cornerRadius;
    std::function<void (bool)> onLockChanged;
};
} // namespace osmira::components
