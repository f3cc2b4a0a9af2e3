#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::gui
{
/** A device list whose rows carry a tick box, as the framework's device lists: a click left of a
    row's name, a double click or Return switches the row; while it has no rows it shows its message
    in its upper half, in the secondary text colour. A subclass fills the rows, paints each row's background and calls
    `drawTickedRow`, and sets itself as the model once its rows are known. Message thread. */
class TickedDeviceList : public juce::ListBox, protected juce::ListBoxModel
{
public:
    explicit TickedDeviceList (const juce::String& noItemsText);

    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void paintOverChildren (juce::Graphics& g) override;

protected:
    /** Switches the row on or off. */
    virtual void flipEnablement (int row) = 0;

    /** The row's tick box and its name (0.6 of the row high, dimmed when off). */
    void drawTickedRow (juce::Graphics& g, const juce::String& name, int width, int height, bool enabled);

    int getTickX() const { return getRowHeight(); }

private:
    const juce::String noItemsMessage;
};
} // namespace halvane::gui
