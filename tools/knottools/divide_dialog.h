// The divide dialog of the node edit tool: asks for a number of parts.
#pragma once

#include <cstdint>

#include "win/win.h"

namespace qv::tools {

// What the divide commands hand to the dialog.
struct DivideCountRequest {
  char title[32];
  char label[32];
  int32_t value;
  int32_t minimum;
  int32_t maximum;
};

// The dialog answers the number when it is valid, kDivideInvalid when OK
// was pressed on an invalid text, and 0 for Cancel or the close box.
constexpr INT_PTR kDivideInvalid = -32666;
INT_PTR CALLBACK DivideCountDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Fills the request (title from string title_id, label from 316) and runs
// the dialog of template 2000 over the owner: the dialog's answer.
INT_PTR AskDivideCount(HWND owner, uint32_t title_id);

// The count a text gives: digits, blanks around them allowed; -1 for
// anything else or more than the dialog ever accepts.
int32_t ParseDivideCount(const char* text);

}  // namespace qv::tools
