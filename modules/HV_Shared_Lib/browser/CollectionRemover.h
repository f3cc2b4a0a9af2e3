#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace halvane::gui
{
class AlertManager;
}

namespace halvane::ptb
{
class MDL_Manager;

/** Deletes a whole collection the one way the browser allows, from the Collection column and from
    the import/export page alike: it asks first, then moves every patch file of the collection to the
    trash; files that could not be moved keep their entries and are listed with the reason in an
    "ERROR". A collection holding factory patches is refused with a "WARNING" before anything is
    asked. Message thread. */
class CollectionRemover
{
public:
    static inline const juce::String question{"Move the selected collection to the trash?\nThis action cannot be undone."};

    /** Asks "WARNING" / question with "Delete" and "Cancel"; on "Delete" removes the collection and
        then calls `afterRemoval` (may be empty). Nothing happens without alerts or library, or for an
        empty collection name. The library and the alert manager must outlive the question. */
    static void askAndRemove (halvane::gui::AlertManager* alerts, MDL_Manager* library, const juce::String& collection,
                              std::function<void()> afterRemoval);
};
} // namespace halvane::ptb
