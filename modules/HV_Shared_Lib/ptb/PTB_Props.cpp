/*
 * Builds the tree of browser settings and program change slots, and merges a stored tree into it.
 * The defaults are made complete first; stored children then replace those of the same type, with
 * the slot list padded to full length on the way. The folder list is kept apart from the defaults,
 * and is read from and written to whichever tree the caller passes.
 */
#include "PTB_Props.h"

namespace halvane::ptb
{
namespace
{
const juce::String slotPrefix { "Slot" };
const juce::String directoryPrefix { "Dir" };

juce::ValueTree makeSlot (int number)
{
    return juce::ValueTree (PTB_Props::getSlotType (number),
                            { { PTB_Props::assignedPatch, PTB_Props::emptySlot }, { PTB_Props::path, juce::String() } });
}
} // namespace

juce::Identifier PTB_Props::getSlotType (int number)
{
    return slotPrefix + juce::String (number);
}

juce::ValueTree PTB_Props::createDefaults (const juce::File& userPatchFolder)
{
    juce::ValueTree slots (progChangeSlots);

    for (int n = 1; n <= numSlots; ++n)
        slots.appendChild (makeSlot (n), nullptr);

    juce::ValueTree props (type);
    props.appendChild (slots, nullptr);
    props.appendChild (juce::ValueTree (andOrStates, { { typeAndFilterState, "or" } }), nullptr);
    props.appendChild (juce::ValueTree (quickSaveConfirmationState, { { state, true } }), nullptr);
    props.appendChild (juce::ValueTree (progChangeOverwriteState, { { state, true } }), nullptr);
    props.appendChild (juce::ValueTree (patchSortState, { { id, (int) sortAlphaPatches } }), nullptr);
    props.appendChild (juce::ValueTree (searchBarState, { { id, 1 } }), nullptr);
    props.appendChild (juce::ValueTree (lastDirectorySaved, { { state, userPatchFolder.getFullPathName() } }), nullptr);
    return props;
}

// A child is replaced whole, so a property missing from the stored child does not fall back to its
// default. A stored tree of another type leaves the defaults as they are.
void PTB_Props::completeFromStored (juce::ValueTree& defaults, const juce::ValueTree& stored)
{
    if (! stored.hasType (type))
        return;

    for (int i = 0; i < stored.getNumChildren(); ++i)
    {
        const auto child = stored.getChild (i);
        const auto existing = defaults.getChildWithName (child.getType());

        if (! existing.isValid())
            continue;

        defaults.removeChild (existing, nullptr);
        auto copy = child.createCopy();

        if (copy.hasType (progChangeSlots))
            padSlots (copy);

        // Keeps the stored position, limited to the end: at stored index 9 with six children left,
        // the copy goes in at 6.
        defaults.addChild (copy, juce::jmin (i, defaults.getNumChildren()), nullptr);
    }
}

void PTB_Props::padSlots (juce::ValueTree& slots)
{
    // A stored list may be short or hold strays; rebuild it as Slot1..Slot128, keeping stored slots.
    juce::ValueTree complete (progChangeSlots);

    // Slots are matched by type name, not position, so a stray Slot129 or a second Slot5 is
    // dropped.
    for (int n = 1; n <= numSlots; ++n)
    {
        const auto storedSlot = slots.getChildWithName (getSlotType (n));
        complete.appendChild (storedSlot.isValid() ? storedSlot.createCopy() : makeSlot (n), nullptr);
    }

    // Points the caller's variable at the new tree, so this must happen before the list is added
    // to a parent.
    slots = complete;
}

// Folders must be numbered from Dir0 without gaps, as writeDirectoryList does. A missing list, or
// one without a usable path, gives the fallback.
juce::Array<juce::File> PTB_Props::readDirectoryList (const juce::ValueTree& props, const juce::Array<juce::File>& fallback)
{
    const auto list = props.getChildWithName (globalDirectoryList);
    juce::Array<juce::File> directories;

    for (int i = 0; i < list.getNumProperties(); ++i)
    {
        const auto pathText = list.getProperty (directoryPrefix + juce::String (i)).toString();

        if (pathText.isNotEmpty() && juce::File::isAbsolutePath (pathText))
            directories.add (juce::File (pathText));
    }

    return directories.isEmpty() ? fallback : directories;
}

void PTB_Props::writeDirectoryList (juce::ValueTree& props, const juce::Array<juce::File>& directories)
{
    juce::ValueTree list (globalDirectoryList);

    for (int i = 0; i < directories.size(); ++i)
        list.setProperty (directoryPrefix + juce::String (i), directories[i].getFullPathName(), nullptr);

    // Replacing the whole list leaves no old entry behind: going from three folders to two, Dir2
    // disappears.
    if (const auto old = props.getChildWithName (globalDirectoryList); old.isValid())
        props.removeChild (old, nullptr);

    props.appendChild (list, nullptr);
}
} // namespace halvane::ptb
