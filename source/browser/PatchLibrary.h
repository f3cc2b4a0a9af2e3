#pragma once

#include "HV_Shared_Lib/browser/PatchLibrary.h"

namespace osmira::components
{
/** The product's library view: tells its listeners after every full refresh of its lists (the layer
    browser follows the patch library that way). Message thread. */
class PatchLibrary : public halvane::ptb::PatchLibrary
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void patchLibraryRefreshed() = 0;
    };

    using halvane::ptb::PatchLibrary::PatchLibrary;

    void refreshAllLists() override;

    void addListener (Listener* listener) { refreshListeners.add (listener); }
    void removeListener (Listener* listener) { refreshListeners.remove (listener); }

private:
    juce::ListenerList<Listener> refreshListeners;
};
} // namespace osmira::components
