#include "CollectionRemover.h"

#include "HV_Shared_Lib/gui/AlertManager.h"
#include "HV_Shared_Lib/ptb/MDL_Manager.h"

namespace halvane::ptb
{
void CollectionRemover::askAndRemove (halvane::gui::AlertManager* alerts, MDL_Manager* library, const juce::String& collection,
                                      std::function<void()> afterRemoval)
{
    if (alerts == nullptr || library == nullptr || collection.isEmpty())
        return;

    alerts->showAlertWithButtons (
        "WARNING", question,
        [alerts, library, collection, afterRemoval = std::move (afterRemoval)] (halvane::gui::AlertWithButtons*,
                                                                                juce::TextButton* button)
        {
            if (button == nullptr || button->getButtonText() != "Delete")
                return;

            const auto failed = library->removeCollection (collection);

            if (afterRemoval)
                afterRemoval();

            if (!failed.isEmpty())
                alerts->showAlertWithButtons (
                    "ERROR", "These files could not be moved to the trash:\n" + failed.joinIntoString ("\n"), {}, {"Close"});
        },
        {"Delete", "Cancel"});
}
} // namespace halvane::ptb
