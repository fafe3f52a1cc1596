// The in-place edit of a list or tree item's label: an edit control over
// the label holding its text, all of it selected and focused.  Enter or
// losing the focus ends it keeping the typed text, Escape ends it
// cancelled; the owner hears the end once, then the edit goes.
#pragma once

#include <functional>
#include <string>

#include "win/window.h"

namespace qv::comctl {

// Told once when the edit ends: cancelled, or the text typed.
using LabelEditEnd = std::function<void(bool cancelled, const std::string& text)>;

// The edit (child of `owner`, over `rect`) or null when it cannot be made.
HWND BeginLabelEdit(HWND owner, const RECT& rect, const std::string& text, HFONT font, LabelEditEnd end);
// Ends an edit now (nothing for a window that is not one).
void EndLabelEdit(HWND edit, bool cancel);

}  // namespace qv::comctl
