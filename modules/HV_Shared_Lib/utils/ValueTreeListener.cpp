/*
 * Forwards value-tree changes to optional function objects and can replay the current properties
 * as if they had just changed.
 */
#include "HV_Shared_Lib/utils/ValueTreeListener.h"

namespace halvane
{
namespace
{
void resendProperties (juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tree.sendPropertyChangeMessage (tree.getPropertyName (i));
    for (auto child : tree)
        resendProperties (child);
}
} // namespace

ValueTreeListener::ValueTreeListener (juce::ValueTree treeToFollow)
{
    attachTo (std::move (treeToFollow));
}

ValueTreeListener::~ValueTreeListener()
{
    tree.removeListener (this);
}

void ValueTreeListener::attachTo (juce::ValueTree treeToFollow)
{
    // JUCE registers a listener on this ValueTree object, not on the shared data, so the member
    // itself is detached before it is reassigned and attached again after.
    tree.removeListener (this);
    tree = std::move (treeToFollow);
    tree.addListener (this);
}

void ValueTreeListener::notifyAllProperties (bool includeChildren)
{
    // The root's properties go straight to this listener's handler, so other listeners of the root
    // hear nothing; the children's messages below travel up through their parents and reach them
    // too.
    for (int i = 0; i < tree.getNumProperties(); ++i)
        valueTreePropertyChanged (tree, tree.getPropertyName (i));
    if (includeChildren)
        for (auto child : tree)
            resendProperties (child);
}

void ValueTreeListener::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (onPropertyChanged)
        onPropertyChanged (changedTree, property);
}

void ValueTreeListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (onChildAdded)
        onChildAdded (parent, child);
}

void ValueTreeListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (onChildRemoved)
        onChildRemoved (parent, child, index);
}
} // namespace halvane
