// The reference host's property sheet of the selection: copies in one undo
// record, the sheet over them, pickers filled through a
// window-procedure-return hook while the sheet is shown.
#include "selection_properties.h"

#include "propsheet/pickers.h"
#include "selection_edit.h"
#include "win/message.h"

namespace qvhost {

namespace {

// The session whose sheet is being shown, and its hook.
CSelectionProperties* g_showing = nullptr;
HHOOK g_hook = nullptr;

// Installs the fill hook for the lifetime of the scope (one sheet at a time).
class FillScope {
 public:
  FillScope(CSelectionProperties* session, HOOKPROC hook) : m_outer(g_showing), m_outer_hook(g_hook) {
    g_showing = session;
    g_hook = SetWindowsHookEx(WH_CALLWNDPROCRET, hook, nullptr, GetCurrentThreadId());
  }
  ~FillScope() {
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_showing = m_outer;
    g_hook = m_outer_hook;
  }

 private:
  CSelectionProperties* m_outer;
  HHOOK m_outer_hook;
};

}  // namespace

CSelectionProperties::CSelectionProperties(AppRecord* app, DrawingRecord* drawing) : m_app(app), m_drawing(drawing) {}

CSelectionProperties::~CSelectionProperties() {
  if (m_sheet && m_sheet->m_hWnd) m_sheet->DestroyWindow();
  delete m_sheet;
}

CGraphicPropertySheet* CSelectionProperties::Prepare(CWnd* parent) {
  if (m_sheet || !m_drawing || SelectedGraphics(m_drawing).empty()) return m_sheet;
  m_copies = ReplaceSelectionByCopies(m_drawing, "Properties", nullptr);
  if (m_copies.empty()) return nullptr;
  m_sheet = InitGraphicPropertySheet(parent, m_app, m_drawing, DrawingGetRootGraphic(m_drawing), GRAPHIC_SELECTED);
  if (!m_sheet) return nullptr;
  for (GraphicRecord* copy : m_copies) AddGraphicPropertyPage(m_app, copy, m_sheet);
  return m_sheet;
}

INT_PTR CSelectionProperties::DoModal() {
  if (!m_sheet) return -1;
  FillScope scope(this, &FillHook);
  return m_sheet->DoModal();
}

BOOL CSelectionProperties::Create() {
  if (!m_sheet) return FALSE;
  FillScope scope(this, &FillHook);
  return m_sheet->Create();
}

LRESULT CSelectionProperties::FillHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && g_showing) {
    const auto* ret = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    if (ret->message == WM_CREATE && ret->lResult != -1) g_showing->FillIfPicker(ret->hwnd);
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

void CSelectionProperties::FillIfPicker(HWND window) {
  CWnd* object = CWnd::FromHandlePermanent(window);
  if (!dynamic_cast<CComboControl*>(object) && !dynamic_cast<CListControl*>(object)) return;
  TableFillRequest request{};
  char face[256] = "";
  GraphicRecord* first = m_copies.empty() ? nullptr : m_copies.front();
  if (!PickerFillRequest(static_cast<UINT>(::GetDlgCtrlID(window)), m_drawing, first, face, &request)) return;
  ::SendMessage(window, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
}

}  // namespace qvhost
