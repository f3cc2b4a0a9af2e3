/*
 * Removes a collection in up to three alert steps: a refusal for factory patches, a question, and
 * an error listing the files that failed. The removal itself runs in the question's callback,
 * after askAndRemove has handed over the alert.
 */
#include "CollectionRemover.h"

#include "HV_Shared_Lib/browser/PatchBrowserTexts.h"
#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"

namespace halvane::ptb
{
void CollectionRemover::askAndRemove (halvane::gui::AlertManager* alerts, MDL_Manager* library, const juce::String& collection,
                                      std::function<void()> afterRemoval)
{
    if (alerts == nullptr || library == nullptr || collection.isEmpty())
        return;

    if (library->holdsFactoryPatches (collection))
    {
        alerts->showAlertWithButtons ("WARNING", PatchBrowserTexts::factoryCollection (collection, "it cannot be moved to the trash."), {},
                                      {"Close"});
        return;
    }

    alerts->showAlertWithButtons (
        "WARNING", question,
        [alerts, library, collection, afterRemoval = std::move (afterRemoval)] (halvane::gui::AlertWithButtons*,
                                                                                juce::TextButton* button)
        {
            // Captions identify the buttons, so this text must match the list passed below; a null
            // button counts as cancelled.
            if (button == nullptr || button->getButtonText() != "Delete")
                return;

            const auto failed = library->removeCollection (collection);

            // Runs even after a partial failure, as other files may have gone, and before the
            // error alert appears.
            if (afterRemoval)
                afterRemoval();

            if (!failed.empty())
                alerts->showAlertWithButtons ("ERROR", PatchBrowserTexts::filesNotTrashed (failed), {}, {"Close"});
        },
        {"Delete", "Cancel"});
}
} // namespace halvane::ptb
