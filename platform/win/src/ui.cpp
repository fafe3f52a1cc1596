// Message boxes, beeps and cursors through the responder.
#include "win/ui.h"

#include <mutex>

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

qv::win::Responder g_default;
qv::win::Responder* g_responder = &g_default;
std::vector<qv::win::MessageBoxCall> g_boxes;
std::vector<UINT> g_beeps;
HCURSOR g_cursor = nullptr;

}  // namespace

namespace qv::win {

int DefaultButton(UINT type) {
  static const int kButtons[6][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                     {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                     {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
  UINT set = type & MB_TYPEMASK;
  if (set > 5) set = 0;
  UINT def = (type & MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return kButtons[set][def];
}

int Responder::OnMessageBox(HWND, const std::string&, const std::string&, UINT type) {
  return DefaultButton(type);
}

const std::vector<MessageBoxCall>& RecordedMessageBoxes() { return g_boxes; }
const std::vector<UINT>& RecordedBeeps() { return g_beeps; }

void ClearRecorded() {
  std::lock_guard<std::mutex> g(Lock());
  g_boxes.clear();
  g_beeps.clear();
}

Responder* SetResponder(Responder* responder) {
  std::lock_guard<std::mutex> g(Lock());
  Responder* old = g_responder == &g_default ? nullptr : g_responder;
  g_responder = responder ? responder : &g_default;
  return old;
}

}  // namespace qv::win

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string t = text ? text : "";
  // A null caption shows "Error", as Win32 does.
  std::string c = caption ? caption : "Error";
  int answer = g_responder->OnMessageBox(owner, t, c, type);
  std::lock_guard<std::mutex> g(Lock());
  g_boxes.push_back({owner, t, c, type, answer});
  return answer;
}

BOOL MessageBeep(UINT type) {
  g_responder->OnBeep(type);
  std::lock_guard<std::mutex> g(Lock());
  g_beeps.push_back(type);
  return TRUE;
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  // System cursors are identified by their resource number.
  return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
  g_responder->OnCursor(cursor);
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  return old;
}
