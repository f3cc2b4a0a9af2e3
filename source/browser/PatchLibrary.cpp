#include "browser/PatchLibrary.h"

namespace osmira::components
{
void PatchLibrary::refreshAllLists()
{
    halvane::ptb::PatchLibrary::refreshAllLists();

    // A listener may close the editor; the walk stops when this view is gone.
    juce::Component::BailOutChecker checker (this);
    refreshListeners.callChecked (checker, [] (Listener& l) { l.patchLibraryRefreshed(); });
}
} // namespace osmira::components
