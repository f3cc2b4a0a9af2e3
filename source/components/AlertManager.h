#pragma once

#include "HV_Shared_Lib/gui/AlertManager.h"

/** The editor's alert manager: standing alerts stay centred when the editor is resized. */
class AlertManager : public halvane::gui::AlertManager
{
public:
    using halvane::gui::AlertManager::AlertManager;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
};
