#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane
{
class StandalonePluginHolder;

/** What code outside the standalone program sees of its main window: the way to its plug-in
    holder. Header-only with no out-of-line virtual function, so code compiled into every format
    (the editor's settings dialog) can look for it without linking the standalone classes; it
    then reads only the holder's public data members. Message thread only. */
class StandalonePluginHolderOwner
{
public:
    virtual ~StandalonePluginHolderOwner() = default;
    virtual StandalonePluginHolder* getPluginHolder() = 0;

    /** The holder of the standalone program's main window among the desktop's windows; null in the plug-ins. */
    static StandalonePluginHolder* findPluginHolder()
    {
        if (!juce::JUCEApplicationBase::isStandaloneApp())
            return nullptr;

        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* owner = dynamic_cast<StandalonePluginHolderOwner*> (desktop.getComponent (i)))
                return owner->getPluginHolder();

        return nullptr;
    }
};
} // namespace halvane
