/*
 * Tells whether a path lies in a factory folder by comparing it, as written and with links
 * resolved, with stored folders kept in both forms.
 */
#include "FactoryFolders.h"

#include "HV_Shared_Lib/platform/SpecialFolders.h"

namespace halvane::ptb
{
namespace
{
/** A file that does not exist yet (a save's target) is resolved through its folder. */
juce::File resolved (const juce::File& file)
{
    if (file.exists())
        return SpecialFolders::withLinksResolved (file);

    // Climbs to the nearest ancestor that exists, then appends the missing names on the way back.
    // A root is its own parent, which ends the recursion.
    const auto parent = file.getParentDirectory();
    return parent == file ? file : resolved (parent).getChildFile (file.getFileName());
}
} // namespace

FactoryFolders::FactoryFolders (const juce::Array<juce::File>& given)
{
    for (const auto& folder : given)
        if (folder != juce::File())
        {
            folders.addIfNotAlreadyThere (folder);
            folders.addIfNotAlreadyThere (resolved (folder));
        }
}

bool FactoryFolders::contains (const juce::File& file) const
{
    if (folders.isEmpty() || file == juce::File())
        return false;

    // Resolved once here, outside the loops, since it touches the disk.
    const auto real = resolved (file);

    for (const auto& folder : folders)
        for (const auto& candidate : { file, real })
            if (candidate == folder || candidate.isAChildOf (folder))
                return true;

    return false;
}
} // namespace halvane::ptb
