// The divide dialog: static text 101 shows the label, edit box 102 the
// count; OK is enabled only while the text is a count within the bounds.
#include "divide_dialog.h"

#include <cstring>

#include "frame.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {

// Runs a modal dialog that asks for a whole number and returns it. AskDivideCount fills a request
// on its stack, and the dialog procedure keeps a pointer to it in a DialogState that lives from
// WM_INITDIALOG to WM_DESTROY. Each change of the edit box goes through CheckText, which parses
// the text, tests it against the request's bounds and sets the OK button to match. A text that
// does not parse becomes -1, which Valid refuses whatever the bounds are.
constexpr int kLabel = 101;
constexpr int kCount = 102;
constexpr int32_t kLargest = 1000000;  // no count the dialog accepts is near it

// The request is borrowed and must outlive the dialog; value and valid belong together and are
// rewritten as a pair by CheckText.
struct DialogState {
  DivideCountRequest* request;
  int32_t value;
  bool valid;
};

// The state lives in the dialog's user data while it is open.
DialogState* StateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtr(dialog, GWLP_USERDATA)); }

bool Valid(const DivideCountRequest* r, int32_t v) { return v >= 0 && v >= r->minimum && v <= r->maximum; }

void CheckText(HWND dialog, DialogState* s) {
  char text[64] = "";
  GetDlgItemText(dialog, kCount, text, sizeof text);
  s->value = ParseDivideCount(text);
  s->valid = Valid(s->request, s->value);
  EnableWindow(GetDlgItem(dialog, IDOK), s->valid ? TRUE : FALSE);
}

}  // namespace

int32_t ParseDivideCount(const char* text) {
  if (!text) return -1;
  while (*text == ' ' || *text == '\t') ++text;
  int64_t value = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
    value = value * 10 + (*text - '0');
    // Tested after each digit, so value stays below 10000010 and cannot overflow: 1000000 passes
    // here, 1000001 gives -1.
    if (value > kLargest) return -1;
  }
  while (*text == ' ' || *text == '\t') ++text;
  // Needs a digit and nothing behind the trailing blanks: " 12 " gives 12, while "12a", "1 2" and
  // an empty text give -1.
  return digits && !*text ? static_cast<int32_t>(value) : -1;
}

INT_PTR CALLBACK DivideCountDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<DivideCountRequest*>(lparam);
      if (!request) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      auto* s = new DialogState{request, request->value, Valid(request, request->value)};
      // Stored before the controls are filled, because setting the edit text sends EN_CHANGE,
      // whose handler reads the state back.
      SetWindowLongPtr(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
      SetDlgItemText(dialog, kLabel, request->label);
      SetWindowText(dialog, request->title);
      SetDlgItemInt(dialog, kCount, static_cast<UINT>(request->value), FALSE);
      SendDlgItemMessage(dialog, kCount, EM_SETSEL, 0, -1);
      EnableWindow(GetDlgItem(dialog, IDOK), s->valid ? TRUE : FALSE);
      SetFocus(GetDlgItem(dialog, kCount));
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose it.
      return FALSE;
    }
    case WM_COMMAND: {
      DialogState* s = StateOf(dialog);
      if (!s) return FALSE;
      const int id = LOWORD(wparam);
      if (id == kCount && HIWORD(wparam) == EN_CHANGE) {
        CheckText(dialog, s);
        return TRUE;
      }
      if (id == IDOK) {
        CheckText(dialog, s);
        EndDialog(dialog, s->valid ? s->value : kDivideInvalid);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wparam itself, so they are masked off before the
      // comparison.
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // The state is null when the dialog ended for lack of a request; deleting null does nothing.
      delete StateOf(dialog);
      SetWindowLongPtr(dialog, GWLP_USERDATA, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR AskDivideCount(HWND owner, uint32_t title_id) {
  DivideCountRequest request{};
  // Bounded copies: each text and its terminator fit the record.
  if (!LoadStringLine(request.title, title_id, sizeof request.title, 1)) request.title[0] = 0;
  if (!LoadStringLine(request.label, 316, sizeof request.label, 1)) request.label[0] = 0;
  request.value = 2;
  request.minimum = 2;
  request.maximum = 1000;
  return DialogBoxParam(ModuleInstance(), MAKEINTRESOURCE(2000), owner, DivideCountDialogProc,
                        reinterpret_cast<LPARAM>(&request));
}

}  // namespace qv::tools
