// Message boxes, beeps and cursors.  Nothing here ever blocks: calls go to a
// responder, which by default records them and answers the default button.
// Tests install their own responder to answer or to inspect what was shown.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_ABORTRETRYIGNORE 0x2u
#define MB_YESNOCANCEL 0x3u
#define MB_YESNO 0x4u
#define MB_RETRYCANCEL 0x5u
#define MB_TYPEMASK 0xFu
#define MB_ICONHAND 0x10u
#define MB_ICONERROR 0x10u
#define MB_ICONSTOP 0x10u
#define MB_ICONQUESTION 0x20u
#define MB_ICONEXCLAMATION 0x30u
#define MB_ICONWARNING 0x30u
#define MB_ICONASTERISK 0x40u
#define MB_ICONINFORMATION 0x40u
#define MB_DEFBUTTON1 0x000u
#define MB_DEFBUTTON2 0x100u
#define MB_DEFBUTTON3 0x200u
#define MB_DEFMASK 0xF00u
#define MB_APPLMODAL 0x0000u
#define MB_TASKMODAL 0x2000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);
HCURSOR LoadCursor(HINSTANCE module, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);

namespace qv::win {

struct MessageBoxCall {
  HWND owner;
  std::string text, caption;
  UINT type;
  int answer;
};

// Receives every message box, beep and cursor change.
class Responder {
 public:
  virtual ~Responder() = default;
  // Returns the button pressed (IDOK, IDYES, ...).
  virtual int OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
  virtual void OnBeep(UINT type) {}
  virtual void OnCursor(HCURSOR cursor) {}
};

// The answer a user gives by pressing Enter: the box's default button.
int DefaultButton(UINT type);

// The default responder records the calls; these read and clear its record.
const std::vector<MessageBoxCall>& RecordedMessageBoxes();
const std::vector<UINT>& RecordedBeeps();
void ClearRecorded();

// Installs a responder (null restores the recording default); returns the previous.
Responder* SetResponder(Responder* responder);

}  // namespace qv::win
