// Message boxes, beeps, help calls and cursors.  Nothing here ever blocks:
// calls go to a responder, which by default records them and answers the
// default button.  Tests install their own responder to answer or to
// inspect what was shown.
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
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

QV_DECLARE_HANDLE(HBITMAP);
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL MessageBeep(UINT type);
// The standard cursors (a null module and an IDC_ id), or a module's own
// cursor from its resources (win/icon_resource.h); null with
// ERROR_RESOURCE_NAME_NOT_FOUND for anything else.
HCURSOR LoadCursor(HINSTANCE module, LPCSTR name);
// Returns the previous cursor; the responder is told of each change.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// A cursor from monochrome AND and XOR masks, rows padded to 16 bits,
// top row first (1 to 256 pixels each way).
HCURSOR CreateCursor(HINSTANCE module, int hot_x, int hot_y, int width, int height, const void* and_mask,
                     const void* xor_mask);
// Standard cursors are never destroyed (TRUE, nothing happens).
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);
// The pointer position in screen coordinates (scripted input moves it).
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);

namespace qv::win {

struct FileDialogCall;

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
  virtual void OnWinHelp(HWND window, const std::string& file, UINT command, ULONG_PTR data) {}
  // A file dialog (win/commdlg.h): fills the call's chosen paths (and
  // filter) and answers TRUE, or answers FALSE to cancel, as by default.
  virtual bool OnFileDialog(struct FileDialogCall& call) { return false; }
};

struct WinHelpCall {
  HWND window;
  std::string file;
  UINT command;
  ULONG_PTR data;
};

// A cursor made from masks: monochrome rows padded to 16 bits, top first.
// A colour icon or cursor also has its colour image (0x00RRGGBB, row by
// row, top first), which takes the place of the XOR mask when drawn.
struct CursorImage {
  int32_t width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<uint8_t> and_mask, xor_mask;
  std::vector<uint32_t> colour;  // empty, or width * height pixels
};
// Registers a cursor image (null for a bad size or mask length).
HCURSOR NewCursor(CursorImage image);
// The image of a made cursor; null for standard or unknown ones.
const CursorImage* FindCursor(HCURSOR cursor);

// The answer a user gives by pressing Enter: the box's default button.
int DefaultButton(UINT type);

// The default responder records the calls; these read and clear its record.
const std::vector<MessageBoxCall>& RecordedMessageBoxes();
const std::vector<UINT>& RecordedBeeps();
const std::vector<HCURSOR>& RecordedCursors();
const std::vector<WinHelpCall>& RecordedWinHelp();
void ClearRecorded();
// What WinHelp hands on.
void RecordWinHelp(HWND window, const std::string& file, UINT command, ULONG_PTR data);

// Installs a responder (null restores the recording default); returns the previous.
Responder* SetResponder(Responder* responder);
// The responder in place (the recording default when none is installed).
Responder* GetResponder();

}  // namespace qv::win
