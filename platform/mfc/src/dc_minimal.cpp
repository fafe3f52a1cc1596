// The minimal device-context classes.
#include "mfc/dc_minimal.h"

#include <unordered_map>

#include "mfc/wnd.h"

namespace {
// Wraps device-context handles: CPaintDC and CClientDC acquire one when constructed and give it
// back when destroyed, while a plain CDC never releases its handle, and FromHandle keeps temporary
// wrappers in this map.
std::unordered_map<HDC, CDC*>& Temps() {
  static auto* map = new std::unordered_map<HDC, CDC*>;
  return *map;
}
}  // namespace

IMPLEMENT_DYNAMIC(CDC, CObject)
CDC::CDC() : m_hDC(nullptr) {}
CDC::~CDC() = default;
HDC CDC::GetSafeHdc() const { return m_hDC; }
BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = dc;
  return TRUE;
}
HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  return dc;
}
// The map owns the wrapper, so callers must not delete it or keep it past DeleteTempMap.
CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto& temps = Temps();
  auto it = temps.find(dc);
  if (it != temps.end()) return it->second;
  CDC* made = new CDC;
  made->m_hDC = dc;
  temps[dc] = made;
  return made;
}
void CDC::DeleteTempMap() {
  auto all = std::move(Temps());
  Temps().clear();
  for (auto& [dc, object] : all) delete object;
}

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
CPaintDC::CPaintDC(CWnd* window) : m_ps{}, m_hWnd(window ? window->m_hWnd : nullptr) {
  if (m_hWnd) Attach(BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
  if (m_hWnd) EndPaint(m_hWnd, &m_ps);
  Detach();
}

IMPLEMENT_DYNAMIC(CClientDC, CDC)
CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
  if (m_hDC) ReleaseDC(m_hWnd, Detach());
}

