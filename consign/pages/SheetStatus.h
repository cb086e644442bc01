// The main sheet's status button as the pages reach it: through the listener of
// the gateway session, which is the sheet while it exists; and the sheet's font
// on the pages' controls.
#pragma once

#include "platform/win/WinTypes.h"

namespace win {
class CWnd;
}

void ShowSheetStatus(win::LPCSTR text);

// Gives the controls of a page, and those of its child dialogs, the sheet's font,
// the status font, as the page is made (a page made before the sheet has that
// font gets it from the sheet); a list's columns are widened where that font
// would cut their headings.
void UseSheetFont(win::CWnd &page);
