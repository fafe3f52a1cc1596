// Script files opened into the debugger's editor: any bytes made the
// editor's text and given to a headless multi-line edit as the debugger
// gives them, which must hold exactly that text.
// Seeds: fuzz/seeds/debugger_load (BASIC examples of the engine and the host).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script_file.h"
#include "win/controls.h"
#include "win/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HWND edit = CreateWindowEx(0, "Edit", "", ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL,
                                    0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  static bool limited = (SendMessage(edit, EM_LIMITTEXT, stepper::kEditorLimit, 0), true);
  (void)limited;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = stepper::EditorTextFromFile(bytes);
  if (text.size() > static_cast<size_t>(stepper::kEditorLimit) || text.find('\0') != std::string::npos) std::abort();
  SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  const auto n = static_cast<size_t>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0));
  if (n != text.size()) std::abort();
  SendMessage(edit, EM_GETLINECOUNT, 0, 0);
  return 0;
}
