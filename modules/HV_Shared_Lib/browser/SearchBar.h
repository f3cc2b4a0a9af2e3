#pragma once

#include "HV_Shared_Lib/browser/IconButton.h"
#include "HV_Shared_Lib/browser/TextBar.h"
#include "HV_Shared_Lib/browser/TransformablePopup.h"

namespace halvane::ptb
{
/** A text bar of at most 15 characters with a clear button and a "Search Options" popup that picks
    the patch field searched: 1 "Name", 2 "Author", 3 "Notes" (the ids of the stored search state).
    A dismissed popup reports 0. It never shows a length counter. Message thread. */
class SearchBar : public TextBar
{
public:
    SearchBar();

    void resized() override;

    /** Called with the id chosen in the options popup (0 when dismissed). */
    std::function<void (int)> onSearchTypeChanged;
    IconButton clearButton;
    IconButton optionsButton;
    TransformablePopup optionsPopup;

protected:
    int getShownMaxLength() const override { return 0; }
};
} // namespace halvane::ptb
