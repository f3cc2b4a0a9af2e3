#pragma once

#include "HV_Shared_Lib/browser/TransformablePopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::ptb
{
class ProgramChange_List;

/** One program-change slot row: the drop target of patch rows and of other slots, the start of a
    "Reorder" drag of an assigned slot, and the popup with "Clear". Message thread. */
class ProgramChangeComponent_ListRowComponent : public juce::Component, public juce::DragAndDropTarget
{
public:
    ProgramChangeComponent_ListRowComponent (ProgramChange_List& owner, int slot);

    void initPopup();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    ProgramChange_List& owner;
    TransformablePopup popup;
    bool highlight = false;
    int slotIndex = -1;
    juce::String dragDescription{"Reorder"};
};
} // namespace halvane::ptb
