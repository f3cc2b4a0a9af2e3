/*
 * Listens to one component and calls the matching mouse handler on the non-null targets, in the
 * order they were added. Targets are held as plain pointers and are not owned, so they must exist
 * for as long as events are forwarded.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace osmira::helpers
{
/** Re-sends the mouse events of one component (Owner, derived from Base) to a list of targets, each
    event made relative to its target. Magnify gestures are not forwarded. */
template <typename Owner, typename Base = juce::Component>
class MouseForwarder : public juce::MouseListener
{
public:
    // The owner must already be constructed here and still exist in the destructor, so a class
    // that inherits both must list its component base first. Passing false leaves out the events
    // of nested children.
    explicit MouseForwarder (Base& ownerComponent) : owner (ownerComponent) { owner.addMouseListener (this, false); }
    ~MouseForwarder() override { owner.removeMouseListener (this); }

    void addForwardTarget (juce::Component* target) { targets.push_back (target); }

    void mouseMove (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseMove); }
    void mouseEnter (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseEnter); }
    void mouseExit (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseExit); }
    void mouseDown (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDown); }
    void mouseDrag (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDrag); }
    void mouseUp (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseUp); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDoubleClick); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        for (auto* target : targets)
            if (target != nullptr)
                target->mouseWheelMove (e.getEventRelativeTo (target), wheel);
    }

protected:
    Base& owner;
    std::vector<juce::Component*> targets;

private:
    void forward (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
    {
        // The handler is called directly, so the target's own mouse listeners do not hear it. An
        // event at (10, 5) reaches a target placed 20 pixels further right as (-10, 5).
        for (auto* target : targets)
            if (target != nullptr)
                (target->*handler) (e.getEventRelativeTo (target));
    }
};
} // namespace osmira::helpers
