#pragma once

#include "HV_Shared_Lib/browser/InfoLabel.h"
#include "HV_Shared_Lib/browser/UnderlinedLabel.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"

#include <array>

namespace halvane::ptb
{
/** The read-only panel with the name, author, first line of the notes and up to 20 tags of the
    library entry that becomes selected; it empties itself when entries are removed. Hovering over
    notes that do not fit shows them whole in a tall popup in place of the tags. Message thread. */
class MetadataDisplay : public GUI_Base, public juce::Component, public MDL_Manager::Listener
{
public:
    static constexpr int numTagLabels = 20;

    explicit MetadataDisplay (MDL_Manager* library);
    ~MetadataDisplay() override;

    void updateLookAndFeel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void libraryEntryChanged (juce::ValueTree& entry) override;
    void libraryEntriesRemoved (juce::ValueTree& entry) override;

    void showMetadata (const juce::ValueTree& entry);
    void clearMetadata();
    /** Shows the first line of the notes. */
    void setNotes (const juce::String& notes);
    /** Shows the first 20 tags, without commas and surrounding white space. */
    void setTags (const juce::StringArray& tags);
    void updateNotesPopup (bool mouseOver);
    void repaintAll();

    MDL_Manager* library;
    UnderlinedLabel nameCaption;
    InfoLabel nameValue;
    UnderlinedLabel authorCaption;
    InfoLabel authorValue;
    UnderlinedLabel notesCaption;
    InfoLabel notesValue;
    InfoLabel notesPopup;
    UnderlinedLabel tagsCaption;
    std::array<InfoLabel, numTagLabels> tagLabels;
};
} // namespace halvane::ptb
