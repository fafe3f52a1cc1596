// Registration of the control classes, the notification helper and the
// code-page-1252 case folding of list and combo boxes.
#include "ctl_internal.h"
#include "win/ui.h"

namespace qv::win {

// Folds case and compares strings byte by byte in code page 1252, and ties window procedures to
// class names during static initialization. CompareFolded1252 puts both sides through FoldCase1252
// and IsFoldedPrefix1252 builds on that comparison, so they agree on which letters match. Notify
// stands apart and passes a control's events to its parent.
unsigned char FoldCase1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  // 0xF7 is the division sign, not a letter; subtracting 0x20 would turn it into the
  // multiplication sign 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

int CompareFolded1252(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = FoldCase1252(static_cast<unsigned char>(a[i])) - FoldCase1252(static_cast<unsigned char>(b[i]));
    if (d) return d;
  }
  // With equal folded bytes up to the shorter length, the shorter string sorts first: "AB" against
  // "abc" gives -1.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// An empty prefix matches every text, since zero bytes are compared.
bool IsFoldedPrefix1252(const std::string& prefix, const std::string& text) {
  if (prefix.size() > text.size()) return false;
  return CompareFolded1252(prefix, text.substr(0, prefix.size())) == 0;
}

void RegisterControlClasses() {
  struct Entry {
    const char* name;
    WNDPROC proc;
    UINT style;
    LPCSTR cursor;
  };
  const Entry entries[] = {
      {"Button", ctl::ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
      {"Static", ctl::StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
      {"Edit", ctl::EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM},
      {"ListBox", ctl::ListBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
      {"ComboBox", ctl::ComboBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
      {"ComboLBox", ctl::ComboListProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
      {"ScrollBar", ctl::ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW},
  };
  for (const Entry& e : entries) {
    WNDCLASSA probe{};
    // A name that is already registered keeps its existing class.
    if (GetClassInfo(nullptr, e.name, &probe)) continue;
    WNDCLASSA wc{};
    wc.style = e.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = e.proc;
    wc.cbWndExtra = static_cast<int>(sizeof(void*));
    wc.hCursor = LoadCursor(nullptr, e.cursor);
    wc.lpszClassName = e.name;
    RegisterSystemClass(wc);
  }
}

namespace {
// The control classes exist from the moment the library is loaded.
const bool g_registered = (RegisterControlClasses(), true);
}  // namespace

}  // namespace qv::win

namespace qv::win::ctl {

// SendMessage returns only after the parent has handled the code, so callers must have their state
// consistent before notifying.
void Notify(HWND h, int code) {
  HWND parent = GetParent(h);
  if (!parent) return;
  int id = GetDlgCtrlID(h);
  // The id goes in the low word and the code in the high word, each cut to 16 bits.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(h));
}

}  // namespace qv::win::ctl
