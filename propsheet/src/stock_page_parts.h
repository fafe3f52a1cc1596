// What the Pen, Brush and Text pages share: the active drawing, a change
// test for the preview refresh, exchanges run inside a handler (a failed
// one caught there), the style name a list shows, and the three-state box
// that a click never leaves in its third state.
#pragma once

#include <string>

#include "mfc/exceptions.h"
#include "propsheet/graphic_sheet.h"

namespace attrsheet {

// The current application's active drawing.
DrawingRecord* ActiveDrawing();
// Whether the refresh takes the control: a full one, or the control changed.
inline bool Refreshes(CGraphicPropertyPage* page, BOOL all, int id) {
  return all || page->GetControlStatus(id) != 0;
}
// The report flag of a refresh's range checks: a full refresh (page start,
// tree switch) leaves an out-of-range value out silently; one after a
// typed change reports it.
inline int RangeReport(BOOL all) { return all ? 0 : 1; }
// Runs an exchange step; false when it failed the exchange.
template <class F>
bool Guarded(F step) {
  try {
    step();
    return true;
  } catch (CUserException* e) {
    e->Delete();
    return false;
  }
}
// An engine string (at most 63 characters).
std::string EngineString(UINT id);
// Shows `name` in the static when it differs from the name shown last.
void ShowStyleName(CWnd* page, int static_id, CString* shown, const std::string& name);
// The alignment or cross box after a refresh: a definite state is kept as
// the last one; the third state in a partial refresh becomes the opposite
// of the last definite state (set on the box).  The state to write.
int DefiniteCheck(CWnd* page, int id, int state, BOOL all, int* last_definite);

}  // namespace attrsheet
