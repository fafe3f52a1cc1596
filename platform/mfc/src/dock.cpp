// Docking of control bars: the sides a frame and its bars allow, a bar
// docked at a side or floating in a small frame of its own
// (CMiniDockFrameWnd), shown and hidden, and the bars' state kept in the
// program's profile.
#include <algorithm>
#include <vector>

#include "dock.h"
#include "mfc/app.h"
#include "mfc/bars.h"
#include "mfc/frame.h"
#include "win/metrics.h"

namespace {

struct Side {
  UINT id;      // AFX_IDW_DOCKBAR_*
  DWORD align;  // CBRS_ALIGN_*
};
// In the order a bar asking for no side in particular tries them.
constexpr Side kSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                           {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                           {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                           {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};

UINT SideOf(DWORD style) {
  for (const Side& s : kSides)
    if (style & s.align) return s.id;
  return AFX_IDW_DOCKBAR_TOP;
}

// The floating frame a bar lies in, or null.
CMiniDockFrameWnd* FloatingFrameOf(CControlBar* bar) {
  if (!bar || !bar->m_hWnd || !bar->IsFloating()) return nullptr;
  return dynamic_cast<CMiniDockFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(bar->m_hWnd)));
}

}  // namespace

void CFrameWnd::EnableDocking(DWORD dock_style) { m_dwDockStyle = dock_style & CBRS_ALIGN_ANY; }

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dock_bar_id, const RECT*) {
  if (!bar) return;
  const DWORD allowed = bar->m_dwDockStyle & (m_dwDockStyle ? m_dwDockStyle : CBRS_ALIGN_ANY);
  DWORD side = 0;
  for (const Side& s : kSides)
    if (s.id == dock_bar_id && (allowed & s.align)) side = s.align;
  for (const Side& s : kSides)
    if (!side && (allowed & s.align)) side = s.align;
  // A bar that allows no side stays where it is (or was before floating).
  for (const Side& s : kSides)
    if (!side && (bar->m_dwStyle & CBRS_ALIGN_ANY ? (bar->m_dwStyle & s.align) != 0 : s.id == bar->m_nDockBarID))
      side = s.align;
  if (!side) side = CBRS_ALIGN_TOP;
  if (CMiniDockFrameWnd* mini = FloatingFrameOf(bar)) {
    // Back into the frame; its floating frame goes.
    const bool shown = bar->IsWindowVisible();
    ::SetParent(bar->m_hWnd, m_hWnd);
    mini->m_pBar = nullptr;
    mini->DestroyWindow();
    bar->ShowWindow(shown ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
  bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | side;
  bar->m_nDockBarID = SideOf(side);
  bar->m_pDockSite = this;
  if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
    m_listControlBars.push_back(bar);
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT point, DWORD) {
  if (!bar || !bar->m_hWnd) return;
  if (CMiniDockFrameWnd* mini = FloatingFrameOf(bar)) {
    ::SetWindowPos(mini->m_hWnd, nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const bool shown = bar->IsWindowVisible();
  auto* mini = new CMiniDockFrameWnd;
  if (!mini->Create(this, bar, point)) {
    if (!mini->m_hWnd) delete mini;
    return;
  }
  if (!(bar->m_dwStyle & CBRS_FLOATING)) bar->m_nDockBarID = SideOf(bar->m_dwStyle);
  bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | CBRS_FLOATING;
  bar->m_pDockSite = this;
  if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
    m_listControlBars.push_back(bar);
  ::SetParent(bar->m_hWnd, mini->m_hWnd);
  mini->RecalcLayout();
  if (shown) mini->ShowWindow(SW_SHOWNOACTIVATE);
  RecalcLayout();  // the frame without it
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (!bar || !bar->m_hWnd) return;
  bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (CMiniDockFrameWnd* mini = FloatingFrameOf(bar)) mini->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (!delay) RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT id) {
  for (CControlBar* bar : m_listControlBars)
    if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
  return nullptr;
}

void CFrameWnd::SaveBarState(LPCTSTR profile_name) const {
  CWinApp* app = AfxGetApp();
  if (!app || !profile_name) return;
  CString summary = profile_name;
  summary += "-Summary";
  int n = 0;
  for (CControlBar* bar : m_listControlBars) {
    if (!bar->m_hWnd) continue;
    CString section;
    section.Format("%s-Bar%d", profile_name, n++);
    app->WriteProfileString(section, nullptr, nullptr);
    app->WriteProfileInt(section, "BarID", bar->GetDlgCtrlID());
    CMiniDockFrameWnd* mini = FloatingFrameOf(bar);
    const bool shown = mini ? mini->IsWindowVisible() && bar->IsWindowVisible() : bar->IsWindowVisible();
    app->WriteProfileInt(section, "Visible", shown ? 1 : 0);
    app->WriteProfileInt(section, "DockBarID", mini ? AFX_IDW_DOCKBAR_FLOAT : SideOf(bar->m_dwStyle));
    if (mini) {
      RECT r{};
      mini->GetWindowRect(&r);
      app->WriteProfileInt(section, "XPos", r.left);
      app->WriteProfileInt(section, "YPos", r.top);
      app->WriteProfileInt(section, "DockedBarID", static_cast<int>(bar->m_nDockBarID));
      if (auto* tool = dynamic_cast<CToolBar*>(bar)) app->WriteProfileInt(section, "MRUWidth", tool->m_nMRUWidth);
    }
  }
  app->WriteProfileInt(summary, "Bars", n);
}

void CFrameWnd::LoadBarState(LPCTSTR profile_name) {
  CWinApp* app = AfxGetApp();
  if (!app || !profile_name) return;
  CString summary = profile_name;
  summary += "-Summary";
  int n = static_cast<int>(app->GetProfileInt(summary, "Bars", -1));
  if (n < 0 || n > 256) return;  // none saved, or not ours
  for (int i = 0; i < n; ++i) {
    CString section;
    section.Format("%s-Bar%d", profile_name, i);
    UINT id = app->GetProfileInt(section, "BarID", 0);
    CControlBar* bar = id ? GetControlBar(id) : nullptr;
    if (!bar) continue;
    const bool visible = app->GetProfileInt(section, "Visible", 1) != 0;
    const UINT side = app->GetProfileInt(section, "DockBarID", AFX_IDW_DOCKBAR_TOP);
    if (side == AFX_IDW_DOCKBAR_FLOAT) {
      if (auto* tool = dynamic_cast<CToolBar*>(bar)) {
        const int width = static_cast<int>(app->GetProfileInt(section, "MRUWidth", tool->m_nMRUWidth));
        if (width > 0 && width <= 32767) tool->m_nMRUWidth = width;
      }
      const UINT docked = app->GetProfileInt(section, "DockedBarID", bar->m_nDockBarID);
      if (docked >= AFX_IDW_DOCKBAR_TOP && docked <= AFX_IDW_DOCKBAR_BOTTOM) bar->m_nDockBarID = docked;
      // A position off every screen puts the frame at the screen's corner.
      const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
      POINT at{static_cast<LONG>(static_cast<int>(app->GetProfileInt(section, "XPos", 0))),
               static_cast<LONG>(static_cast<int>(app->GetProfileInt(section, "YPos", 0)))};
      if (at.x < 0 || at.y < 0 || at.x >= cx || at.y >= cy) at = POINT{0, 0};
      bar->ShowWindow(visible ? SW_SHOWNOACTIVATE : SW_HIDE);
      FloatControlBar(bar, at);
    } else if (side >= AFX_IDW_DOCKBAR_TOP && side <= AFX_IDW_DOCKBAR_BOTTOM && (bar->m_dwDockStyle & CBRS_ALIGN_ANY)) {
      DockControlBar(bar, side);
    }
    ShowControlBar(bar, visible, TRUE);
  }
  RecalcLayout();
}

namespace qv::mfc {

void DropControlBar(CFrameWnd& site, CControlBar& bar, POINT at, POINT grab) {
  if (!site.m_hWnd || !bar.m_hWnd) return;
  // Near a side: within a docked bar's thickness of it, inside the client area.
  constexpr int kReach = 24;
  RECT inside{};
  site.GetClientRect(&inside);
  ::MapWindowPoints(site.m_hWnd, nullptr, reinterpret_cast<POINT*>(&inside), 2);
  const DWORD allowed = bar.m_dwDockStyle & (site.m_dwDockStyle ? site.m_dwDockStyle : CBRS_ALIGN_ANY);
  if (at.x >= inside.left && at.x < inside.right && at.y >= inside.top && at.y < inside.bottom) {
    // The sides lie inside the bars that never move (a status bar); over
    // such a bar is at its side.
    RECT area = inside;
    for (CControlBar* fixed : site.m_listControlBars) {
      if (fixed == &bar || !fixed->m_hWnd || fixed->m_dwDockStyle || fixed->IsFloating() || !fixed->IsWindowVisible())
        continue;
      RECT r{};
      fixed->GetWindowRect(&r);
      const DWORD side = fixed->m_dwStyle & CBRS_ALIGN_ANY;
      if (side & CBRS_ALIGN_TOP) area.top = std::max(area.top, r.bottom);
      else if (side & CBRS_ALIGN_BOTTOM) area.bottom = std::min(area.bottom, r.top);
      else if (side & CBRS_ALIGN_LEFT) area.left = std::max(area.left, r.right);
      else if (side & CBRS_ALIGN_RIGHT) area.right = std::min(area.right, r.left);
    }
    const struct {
      int distance;
      const Side& side;
    } near[] = {{std::max<int>(0, at.y - area.top), kSides[0]},
                {std::max<int>(0, area.bottom - 1 - at.y), kSides[1]},
                {std::max<int>(0, at.x - area.left), kSides[2]},
                {std::max<int>(0, area.right - 1 - at.x), kSides[3]}};
    const Side* best = nullptr;
    int best_distance = kReach;
    for (const auto& n : near)
      if ((allowed & n.side.align) && n.distance < best_distance) {
        best = &n.side;
        best_distance = n.distance;
      }
    if (best) {
      site.DockControlBar(&bar, best->id);
      return;
    }
  }
  // Floating: the frame placed so that the grabbed point lies under the
  // pointer (its frame edge and caption above and left of the bar).
  const POINT corner{at.x - grab.x, at.y - grab.y};
  site.FloatControlBar(&bar, corner);
  if (CMiniDockFrameWnd* mini = FloatingFrameOf(&bar)) {
    RECT outer{}, bar_rect{};
    mini->GetWindowRect(&outer);
    bar.GetWindowRect(&bar_rect);
    site.FloatControlBar(&bar, POINT{corner.x - (bar_rect.left - outer.left), corner.y - (bar_rect.top - outer.top)});
  }
}

}  // namespace qv::mfc

// ---- CMiniDockFrameWnd ----
IMPLEMENT_DYNAMIC(CMiniDockFrameWnd, CFrameWnd)

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_pBar(nullptr), m_pDockSite(nullptr) { m_bAddToTitle = FALSE; }
CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CFrameWnd* site, CControlBar* bar, POINT at) {
  if (!site || !site->m_hWnd || !bar) return FALSE;
  m_pDockSite = site;
  m_pBar = bar;
  bar->GetWindowText(m_strTitle);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, m_strTitle, style, at.x, at.y, 0, 0, site->m_hWnd, nullptr, nullptr)) {
    m_pBar = nullptr;
    return FALSE;
  }
  return TRUE;
}

// Sized around the bar: a dynamic bar laid out to the frame's width (the
// width kept before when the frame is new), a fixed one as its rows say.
void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd || !m_pBar || !m_pBar->m_hWnd || ::GetParent(m_pBar->m_hWnd) != m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  RECT client{};
  GetClientRect(&client);
  const bool fresh = client.right <= 0;
  const CSize size = fresh ? m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH | LM_COMMIT)
                           : m_pBar->CalcDynamicLayout(client.right, LM_HORZ | LM_COMMIT);
  m_pBar->MoveWindow(0, 0, size.cx, size.cy);
  if (client.right != size.cx || client.bottom != size.cy) {
    RECT frame{0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_bInRecalcLayout = FALSE;
}

BOOL CMiniDockFrameWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  switch (message) {
    case WM_IDLEUPDATECMDUI:
      // No title or status texts of its own: its bar is updated through
      // the bar's owner.
      *result = 0;
      return TRUE;
    case WM_CLOSE:
      // Closing hides the bar; the frame stays for the next show.
      if (m_pDockSite && m_pBar) m_pDockSite->ShowControlBar(m_pBar, FALSE, FALSE);
      *result = 0;
      return TRUE;
    default: break;
  }
  return CFrameWnd::OnWndMsg(message, wparam, lparam, result);
}
