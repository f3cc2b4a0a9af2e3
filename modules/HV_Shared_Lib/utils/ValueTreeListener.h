#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace halvane
{
/** A value-tree listener whose reactions are function objects: property changed, child added and child
    removed (each optional). It stays attached to its tree until destroyed. Callbacks run on the thread
    that changes the tree. */
class ValueTreeListener : private juce::ValueTree::Listener
{
public:
    ValueTreeListener() = default;
    explicit ValueTreeListener (juce::ValueTree treeToFollow);
    ~ValueTreeListener() override;

    /** Follows another tree (detaching from the previous one); nothing is called for the new tree. */
    void attachTo (juce::ValueTree treeToFollow);
    const juce::ValueTree& getTree() const noexcept { return tree; }

    /** Calls this listener's property handling for every property of the tree, in order; with
        includeChildren every child tree (depth first) then re-sends a change for each of its properties,
        which reaches every listener of the tree. */
    void notifyAllProperties (bool includeChildren);

    std::function<void (juce::ValueTree&, const juce::Identifier&)> onPropertyChanged;
    std::function<void (juce::ValueTree&, juce::ValueTree&)> onChildAdded;
    std::function<void (juce::ValueTree&, juce::ValueTree&, int)> onChildRemoved;

private:
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    juce::ValueTree tree;
};
} // namespace halvane
