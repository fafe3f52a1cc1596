// The window classes "QVComboBox" and "QVListBox", the factory that turns
// their windows into pickers by control id, the frame window pickers report
// to, and the pickers' shared font.
#include <cstring>

#include "mfc/app.h"
#include "picker_internal.h"
#include "picker_startup.h"
#include "propsheet/text_pickers.h"

namespace qv::propsheet {

namespace {

constexpr char kComboClass[] = "QVComboBox";
constexpr char kListClass[] = "QVListBox";

CFont* g_font = nullptr;
// Remembers a failed creation, so that later requests return null at once instead of trying again.
bool g_font_failed = false;
bool g_combo_registered = false;
bool g_list_registered = false;

// Handles the first message of a window of either class. It chooses the window's real procedure by
// control id, installs it in place of this one and passes the message on to it, so later messages
// go there directly and the first is not lost.
LRESULT PickerWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool list) {
  const int id = static_cast<int>(GetWindowLongPtr(window, GWLP_ID));
  WNDPROC next;
  if (CreatePickerForWindow(window, list, id)) {
    next = &CWnd::AfxWndProc;
  } else {
    // No picker for this id: the window stays a plain system control.
    next = list ? CListControl::lpfnSuperWndProc : CComboControl::lpfnSuperWndProc;
  }
  // Without a system procedure nothing is installed, and the next message comes through here
  // again.
  if (!next) return DefWindowProc(window, message, wparam, lparam);
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
  return CallWindowProc(next, window, message, wparam, lparam);
}

LRESULT ComboClassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return PickerWndProc(window, message, wparam, lparam, false);
}

LRESULT ListClassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return PickerWndProc(window, message, wparam, lparam, true);
}

// Derives a class from a system one by copying its description and exchanging the procedure. The
// copied extra window bytes are needed because the system procedure, saved in *super, keeps its
// own data in them.
bool RegisterOne(HINSTANCE module, const char* system_class, const char* name, WNDPROC proc, WNDPROC* super) {
  WNDCLASSA wc{};
  if (!GetClassInfo(nullptr, system_class, &wc)) return false;
  *super = wc.lpfnWndProc;
  WNDCLASSA existing{};
  // A class already registered under this name is accepted only if it has our procedure, which
  // makes a second registration harmless and turns down a foreign class.
  if (GetClassInfo(module, name, &existing)) return existing.lpfnWndProc == proc;
  wc.hInstance = module;
  // Makes the class usable by other modules of the process, such as one whose dialog template
  // names it.
  wc.style |= CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

// Whether the object's class is the framework's frame window or derives from it.
bool IsFrameObject(const CWnd* wnd) {
  // Compares names up the chain of base classes rather than class addresses, so a frame from
  // another copy of the framework is recognised too. A null window gives false.
  for (const CRuntimeClass* c = wnd ? wnd->GetRuntimeClass() : nullptr; c; c = c->m_pBaseClass)
    if (std::strcmp(c->m_lpszClassName, "CFrameWnd") == 0) return true;
  return false;
}

}  // namespace

// Both registrations are attempted even if the first fails, so the stored flags show the state of
// each.
bool RegisterPickerClasses(HINSTANCE module) {
  g_combo_registered = RegisterOne(module, "ComboBox", kComboClass, &ComboClassProc, &CComboControl::lpfnSuperWndProc);
  g_list_registered = RegisterOne(module, "ListBox", kListClass, &ListClassProc, &CListControl::lpfnSuperWndProc);
  return g_combo_registered && g_list_registered;
}

bool PickerClassesRegistered() { return g_combo_registered && g_list_registered; }

// Creates the font on first use and returns the same object afterwards. It belongs to this module,
// so callers must not delete it, and they must allow for null.
CFont* SharedPickerFont() {
  if (g_font || g_font_failed) return g_font;
  auto* font = new CFont;
  LOGFONTA lf{};
  // A negative height asks for the height of the characters, without the internal leading of the
  // cell.
  lf.lfHeight = -12;
  lf.lfWeight = 400;
  lf.lfPitchAndFamily = 0x22;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  if (!font->CreateFontIndirect(&lf)) {
    delete font;
    g_font_failed = true;
    return nullptr;
  }
  g_font = font;
  return g_font;
}

// Pointers handed out earlier become invalid here. Resetting the failure flag lets the next
// request try again.
void DeleteSharedPickerFont() {
  delete g_font;
  g_font = nullptr;
  g_font_failed = false;
}

HWND PickerFrameWindow(CWnd* picker) {
  HWND frame = nullptr;
  // The walk goes on after a match, so the outermost frame wins: a picker in a child frame reports
  // to the main frame around it. FromHandlePermanent finds just windows that already have a
  // lasting object.
  for (HWND h = picker ? ::GetParent(picker->m_hWnd) : nullptr; h; h = ::GetParent(h))
    if (IsFrameObject(CWnd::FromHandlePermanent(h))) frame = h;
  if (frame) return frame;
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

// Sends the code in the form of a control notification: id in the low word, code in the high word,
// the picker's window as the sender. SendMessage returns after the frame has handled it, and
// without a frame nothing is sent.
void TellFrame(CWnd* picker, UINT id, int code) {
  HWND frame = PickerFrameWindow(picker);
  if (!frame) return;
  ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                reinterpret_cast<LPARAM>(picker->m_hWnd));
}

// The control id alone chooses the picker within each window class, so dialog templates must use
// these ids. Null tells PickerWndProc to leave a plain control: 32021 gives a line style picker in
// a list box, but none in a combo box.
CWnd* CreatePickerForWindow(HWND window, bool list_class, int id) {
  if (list_class) {
    switch (id) {
      case 32021: return new CLineStyleControlL(window, 1);
      case 32024: return new CBrushStyleControlL(window);
      default: return nullptr;
    }
  }
  switch (id) {
    case 32004: case 32017: case 32020: case 32026: return new CLineStyleControlC(window, 1);
    case 32005: case 32006: case 32012: case 32013: case 32014:
    case 32018: case 32019: case 32023: case 32025: case 32027: return new CColorControl(window, 1);
    case 32007: return new CBrushStyleControlC(window);
    case 32008: return new CLayerControl(window);
    case 32000: case 32022: return new CFontFaceControl(window);
    case 32001: return new CFontSizeControl(window);
    case 32015: return new CStyleNameControl(window);
    case 32028: return new CPenWidthControl(window, 1);
    default: return nullptr;
  }
}

}  // namespace qv::propsheet
