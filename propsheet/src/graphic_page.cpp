// The graphic property page: iteration over the edited and the preview
// graphics, the per-control change table that decides what is written
// back, the page's own OK, Cancel and Help buttons, its preview graphic and
// the drawing of it, and its help and name settings.
#include <cstring>
#include <string>
#include <strings.h>

#include "mfc/afxmsg.h"
#include "propsheet/graphic_sheet.h"
#include "selection_walk.h"
#include "gdi/gdi.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/resource.h"

namespace {

// Set on preview samples and cleared on edited graphics, so a graphic's flags tell which of the
// two sets it belongs to. OnInitDialog sets it on a new sample, and Marked corrects it during
// walks.
constexpr uint32_t kPreviewMark = 0x10000;
constexpr uint32_t kAlwaysVisible = 0x20000;
constexpr uint32_t kRootFlag = 0x100;
constexpr int kPageOK = 500, kPageCancel = 501, kPageHelp = 502;

struct ClassCodes {
  const char* window_class;
  int codes[3];  // 0-terminated after the first; -1 ends a row
};
// Notifications that mark a control changed.
constexpr ClassCodes kChangeTable[] = {
    {"Edit", {EN_CHANGE, -1, -1}},          {"Button", {BN_CLICKED, BN_DOUBLECLICKED, -1}},
    {"ComboBox", {5, 1, 9}},                {"QVComboBox", {5, 1, 9}},
    {"QVListBox", {1, 2, -1}},              {"ListBox", {1, -1, -1}},
};
// Notifications that commit a changed control.
constexpr ClassCodes kCommitTable[] = {
    {"Edit", {EN_KILLFOCUS, -1, -1}}, {"Button", {BN_CLICKED, BN_DOUBLECLICKED, -1}},
    {"ComboBox", {9, 10, -1}},        {"QVComboBox", {9, 10, -1}},
    {"QVListBox", {2, 3, -1}},        {"ListBox", {1, -1, -1}},
};

// Compares with all three slots. A code taken from HIWORD(wparam) lies between 0 and 65535, so the
// -1 fillers can't match, while BN_CLICKED, which is 0, still can.
bool Matches(const ClassCodes& row, const char* window_class, int code) {
  if (strcasecmp(row.window_class, window_class) != 0) return false;
  for (int c : row.codes)
    if (c == code) return true;
  return false;
}

bool IsRadio(HWND control) {
  // The low four bits of a button's style hold its type as a number, not as separate flags, so
  // they are masked out and compared whole.
  const auto type = static_cast<UINT>(GetWindowLong(control, GWL_STYLE)) & 0xFu;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// The first window of the radio group that holds `control`; null when no
// window before it starts a group.
HWND GroupStart(HWND control) {
  // The search begins with the control itself, so a radio button that carries WS_GROUP is its own
  // group start.
  for (HWND h = control; h; h = GetWindow(h, GW_HWNDPREV))
    if (static_cast<UINT>(GetWindowLong(h, GWL_STYLE)) & WS_GROUP) return h;
  return nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGraphicPropertyPage, CNORVPropertyPage)

BEGIN_MESSAGE_MAP(CGraphicPropertyPage, CNORVPropertyPage)
  ON_BN_CLICKED(kPageOK, OnPageOK)
  ON_BN_CLICKED(kPageCancel, OnPageCancel)
  ON_BN_CLICKED(kPageHelp, OnPageHelp)
  ON_MESSAGE(WM_WINDOWPOSCHANGING, OnGraphicPosChanging)
END_MESSAGE_MAP()

CGraphicPropertyPage::CGraphicPropertyPage(UINT template_id, UINT caption_id)
    : CNORVPropertyPage(template_id, caption_id), m_nTemplateID(template_id), m_nCaptionID(caption_id) {}

// The page owns its sample, the records left in m_pending and its three buttons. The sample has to
// leave its parent before it is disposed, or the parent would keep a pointer to it. This needs the
// preview container alive, which is why the sheet deletes its pages before that container.
CGraphicPropertyPage::~CGraphicPropertyPage() {
  if (m_pPreviewGraphic) {
    if (!(prGraphicGetFlags(m_pPreviewGraphic) & kRootFlag))
      if (GraphicRecord* parent = GraphicGetParent(m_pPreviewGraphic)) GraphicDelete(parent, m_pPreviewGraphic);
    GraphicDispose(&m_pPreviewGraphic);
  }
  for (auto& [address, record] : m_pending) delete record;
  for (CButton*& button : m_pPageButtons) {
    delete button;
    button = nullptr;
  }
}

// Gives null when the page has no owner or sits in another kind of sheet, so callers test the
// result before using it.
CGraphicPropertySheet* CGraphicPropertyPage::GetGraphicSheet() const {
  if (m_pOwnerSheet && m_pOwnerSheet->IsKindOf(RUNTIME_CLASS(CGraphicPropertySheet)))
    return static_cast<CGraphicPropertySheet*>(m_pOwnerSheet);
  return nullptr;
}

// ---- virtual hooks ---------------------------------------------------------------

void CGraphicPropertyPage::DrawPreview(CDC* dc, Viewport* viewport, const RECT* rect) {
  GraphicRecord* g = m_pPreviewGraphic;
  if (!g || !dc || !viewport || !rect) return;
  // Both dirty marks are set on every draw, so the regeneration and the extents below work from
  // the sample's present properties and not from an earlier paint.
  GraphicSetDirty(g, 1);
  GraphicSetExtentsDirty(g, 1);
  ViewportSetRect(viewport, rect);
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  // The low 16 bits select the regeneration method, and 0 means there is none to run. This comes
  // before the extents are read, since regenerating can change the geometry they measure.
  if (const int32_t method = GraphicGetRegenMethod(g) & 0xFFFF)
    RegenMethodRegen(sheet ? sheet->GetApp() : nullptr, method, g);
  ViewportSetExtents(viewport, GraphicGetExtentsSel(g, 0), 3);
  ViewportSetGDIStuff(viewport, nullptr, dc->GetSafeHdc(), 1, 1);
  ViewportSetDrawing(viewport, GraphicGetDrawing(g));
  ViewportSetMultiView(viewport, 0);
  ViewportSetPaperSpace(viewport, 0);
  prGraphicSetFlags(g, prGraphicGetFlags(g) | kAlwaysVisible);
  GraphicDrawEx2(g, nullptr, viewport, 1, 1);
}

void CGraphicPropertyPage::SetModifiedFlag(BOOL flag) { SetModified(flag); }
// With this default the page has no sample: OnInitDialog adds nothing, and the sheet's
// ControlsChanged returns 0 without calling SetPreviewProperties. A page that overrides it should
// override SetPreviewProperties too, or its sample won't follow the controls.
GraphicRecord* CGraphicPropertyPage::CreatePreviewGraphic() { return nullptr; }
void CGraphicPropertyPage::SetPreviewProperties(BOOL) {}
void CGraphicPropertyPage::OnObjectsChanged() {}
int CGraphicPropertyPage::OnEditProperty(int32_t) { return 0; }

// ---- start, activation, deactivation ----------------------------------------------

BOOL CGraphicPropertyPage::OnInitDialog() {
  // While this is set, OnCommand returns before its change detection, so notifications raised by
  // filling the controls aren't taken for user edits. An override that fills controls after
  // calling this method runs with it cleared again.
  m_bInitialising = TRUE;
  const BOOL result = CNORVPropertyPage::OnInitDialog();
  CWnd* sheet = m_pOwnerSheet;
  constexpr struct {
    int sheet_id, page_id;
  } kButtons[] = {{IDOK, kPageOK}, {IDCANCEL, kPageCancel}, {9, kPageHelp}};
  for (int i = 0; i < 3; ++i) {
    CWnd* from = sheet ? sheet->GetDlgItem(kButtons[i].sheet_id) : nullptr;
    // A slot that already holds a button is passed over, so running this again neither leaks a
    // button nor creates a second one with the same id.
    if (!from || m_pPageButtons[i]) continue;
    RECT r{};
    from->GetWindowRect(&r);
    CString text;
    from->GetWindowText(text);
    if (text.GetLength() > 255) text = text.Left(255);
    if (kButtons[i].page_id == kPageHelp) {
      CString help;
      if (help.LoadString(2001)) text = help;
    }
    auto* button = new CButton;
    // Takes over the size of the sheet's button but sits at the page's corner. LayOut later finds
    // the button by its id, 500 to 502, and moves it into the preview column.
    const RECT at{0, 0, r.right - r.left, r.bottom - r.top};
    // The style is copied as it is now. LayOut hides and disables the sheet's buttons after its
    // loop that activates the pages, so copies made during that loop are still visible and
    // enabled.
    if (!button->Create(text, from->GetStyle(), at, this, static_cast<UINT>(kButtons[i].page_id))) {
      delete button;
      continue;
    }
    button->SetFont(from->GetFontHandle(), TRUE);
    m_pPageButtons[i] = button;
  }
  CGraphicPropertySheet* graphic_sheet = GetGraphicSheet();
  GraphicRecord* container = graphic_sheet ? graphic_sheet->GetPreviewContainer() : nullptr;
  if (!m_pPreviewGraphic && container) {
    if (GraphicRecord* sample = CreatePreviewGraphic()) {
      // The container may hand back a different record from the one passed in, so the returned
      // pointer is kept. If adding fails, the page holds on to the sample itself and still
      // disposes it in the destructor.
      m_pPreviewGraphic = GraphicAdd(container, sample);
      if (!m_pPreviewGraphic) m_pPreviewGraphic = sample;
      prGraphicSetFlags(m_pPreviewGraphic, prGraphicGetFlags(m_pPreviewGraphic) | kPreviewMark);
      GraphicSetAlwaysVisibleEx(m_pPreviewGraphic, GraphicGetDrawing(container));
      // The samples share one container, so a new one may depend on settings held by other pages.
      // Every graphic page that has a window, this one included, is asked to apply its properties;
      // pages without a window have no controls to read.
      for (int i = 0; i < graphic_sheet->GetPageCount(); ++i) {
        CPropertyPage* page = graphic_sheet->GetPage(i);
        if (page->m_hWnd && page->IsKindOf(RUNTIME_CLASS(CGraphicPropertyPage)))
          static_cast<CGraphicPropertyPage*>(page)->SetPreviewProperties(TRUE);
      }
    }
  }
  m_bInitialising = FALSE;
  return result;
}

BOOL CGraphicPropertyPage::OnSetActive() {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  // LayOut activates each page just to measure it. Those activations end here, and the sheet calls
  // OnSetActive again for the start page once m_bLayoutDone is set.
  if (sheet && !sheet->m_bLayoutDone) return TRUE;
  if (!CNORVPropertyPage::OnSetActive()) return FALSE;
  // The list is rebuilt at each activation with every status 0, so it records changes made since
  // the page was last shown. EnumChildWindows also descends into nested windows, so controls
  // inside other controls are listed.
  m_controlStatus.clear();
  EnumChildWindows(
      m_hWnd,
      [](HWND child, LPARAM data) -> BOOL {
        reinterpret_cast<CGraphicPropertyPage*>(data)->m_controlStatus.emplace_back(::GetDlgCtrlID(child), 0);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
  if (sheet) sheet->UpdatePreview(0);
  return TRUE;
}

BOOL CGraphicPropertyPage::OnKillActive() {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  // Answers TRUE without the base class's validation, so a page switch during the layout can't be
  // refused.
  if (sheet && !sheet->m_bLayoutDone) return TRUE;
  return CNORVPropertyPage::OnKillActive();
}

void CGraphicPropertyPage::OnFinalRelease() {
  // The window goes first, while the object that handles its messages still exists. The page must
  // come from new, and nothing may touch it after this call.
  if (m_hWnd) DestroyWindow();
  delete this;
}

// ---- change detection ---------------------------------------------------------------

BOOL CGraphicPropertyPage::OnCommand(WPARAM wparam, LPARAM lparam) {
  // The page's own handlers run before the change detection, and their result is returned
  // unchanged whatever the detection finds.
  const BOOL routed = CNORVPropertyPage::OnCommand(wparam, lparam);
  if (m_bInitialising) return routed;
  int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  HWND control = reinterpret_cast<HWND>(lparam);
  // Menu and accelerator commands carry no control window, so there is nothing to look up for
  // them.
  if (!control) return routed;
  // Checked before a radio button's id is replaced by that of its group, so each radio button to
  // be ignored must be registered under its own id.
  for (uint16_t ignored : m_ignore)
    if (ignored == static_cast<uint16_t>(id)) return routed;
  char window_class[100] = {};
  GetClassName(control, window_class, sizeof window_class);
  int bits = 0;
  for (const ClassCodes& row : kChangeTable) {
    if (!Matches(row, window_class, code)) continue;
    // A radio group is tracked under its first button. With buttons 101 (WS_GROUP), 102 and 103, a
    // click on 103 sets the status of 101, and that is the id to ask GetControlStatus about.
    // Without a group start the button keeps its own id.
    if (strcasecmp(window_class, "Button") == 0 && IsRadio(control))
      if (HWND first = GroupStart(control)) id = ::GetDlgCtrlID(first);
    SetControlStatus(id, 1);
    bits |= 1;
    break;
  }
  // Uses the id and status left by the loop above. A button click is in both tables, so it gives
  // bits 3 at once. Typing in an edit gives 1 and leaving it afterwards gives 2; leaving a listed
  // edit that wasn't changed gives 0 and nothing is reported.
  for (const ClassCodes& row : kCommitTable)
    if (Matches(row, window_class, code) && GetControlStatus(id)) bits |= 2;
  if (bits) {
    SetModifiedFlag(TRUE);
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->ControlsChanged(bits);
  }
  return routed;
}

// Before the first full activation the list is empty and everything counts as unchanged. Once it
// is filled, an id missing from it, such as a control created later, counts as changed.
int CGraphicPropertyPage::GetControlStatus(int control) const {
  if (m_controlStatus.empty()) return 0;
  for (const auto& [id, changed] : m_controlStatus)
    if (id == control) return changed;
  return 1;
}

// Returns 1 when the control was found and 0 when it is not listed. An unknown id is not added, so
// GetControlStatus keeps its own answer for it.
int CGraphicPropertyPage::SetControlStatus(int control, int changed) {
  for (auto& [id, flag] : m_controlStatus)
    if (id == control) {
      flag = changed;
      return 1;
    }
  return 0;
}

// The id is cut to 16 bits because OnCommand compares the low word of its message. Entries stay
// for the life of the page.
void CGraphicPropertyPage::IgnoreApply(int control) { m_ignore.push_back(static_cast<uint16_t>(control)); }

// ---- selection -----------------------------------------------------------------------

namespace attrsheet {

// The preview mark is set on the preview graphics and cleared on the
// edited ones as the walk meets them.
namespace {
// Changes just the one bit: flags 0x10005 become 0x5 for an edited graphic, and 0x5 becomes
// 0x10005 for a preview one. Null passes through and so ends the caller's loop.
GraphicRecord* Marked(GraphicRecord* g, int preview) {
  if (g) {
    const uint32_t flags = prGraphicGetFlags(g);
    const uint32_t marked = preview ? flags | kPreviewMark : flags & ~kPreviewMark;
    if (marked != flags) prGraphicSetFlags(g, marked);  // most steps find the mark as it should be
  }
  return g;
}
}  // namespace

SelectionWalk::SelectionWalk(CGraphicPropertySheet* sheet, int preview, uintptr_t position)
    : preview_(preview), position_(position) {
  if (!sheet) return;
  // The preview walk covers the sheet's sample container with every mask bit set, while the edited
  // walk uses the container and graphic mask from the sheet's context.
  container_ = preview ? sheet->GetPreviewContainer() : sheet->GetContainer();
  mask_ = preview ? -1 : sheet->GetGraphicFlags();
}

GraphicRecord* SelectionWalk::First() {
  return container_ ? Marked(GraphicFirst(container_, &position_, 0, mask_), preview_) : nullptr;
}

GraphicRecord* SelectionWalk::Next() {
  return container_ ? Marked(GraphicNext(container_, &position_, 0, mask_), preview_) : nullptr;
}

}  // namespace attrsheet

// The position is the caller's: each step starts a walk from it.
GraphicRecord* CGraphicPropertyPage::GetFirstObject(uintptr_t* position, int preview) {
  attrsheet::SelectionWalk walk(GetGraphicSheet(), preview);
  GraphicRecord* g = walk.First();
  *position = walk.Position();
  return g;
}

// `preview` must have the same value as in the GetFirstObject call, because the position comes
// from walking that container and means nothing in the other.
GraphicRecord* CGraphicPropertyPage::GetNextObject(uintptr_t* position, int preview) {
  attrsheet::SelectionWalk walk(GetGraphicSheet(), preview, *position);
  GraphicRecord* g = walk.Next();
  *position = walk.Position();
  return g;
}

// ---- page buttons ----------------------------------------------------------------------

void CGraphicPropertyPage::OnPageOK() {
  // Sends a bare IDOK with a zero high word, which is what the sheet's OnCommand tests for. The
  // send is synchronous, so the sheet may already have been ended when it returns.
  if (m_pOwnerSheet) m_pOwnerSheet->SendMessage(WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(m_hWnd));
}

void CGraphicPropertyPage::OnPageCancel() {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  if (!m_pOwnerSheet) return;
  // Once changes have been committed, closing takes the OK route: the active page is validated,
  // its OnOK runs and a modal sheet ends with IDOK, so its caller learns that something changed.
  m_pOwnerSheet->SendMessage(WM_COMMAND, sheet && sheet->m_bCommitted ? IDOK : IDCANCEL, 0);
}

void CGraphicPropertyPage::OnPageHelp() {
  if (!m_pOwnerSheet) return;
  // The preview layout disables the sheet's own Help button, which the
  // press-button request then ignores: its click is sent instead.
  HWND help = ::GetDlgItem(m_pOwnerSheet->m_hWnd, 9);
  if (help && !::IsWindowEnabled(help))
    m_pOwnerSheet->SendMessage(WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), reinterpret_cast<LPARAM>(help));
  else
    m_pOwnerSheet->SendMessage(PSM_PRESSBUTTON, PSBTN_HELP, 0);
}

LRESULT CGraphicPropertyPage::OnGraphicPosChanging(WPARAM wparam, LPARAM lparam) {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
  // The width is 0 until LayOut sets it, so pages keep their own width while being measured. From
  // then on every move or resize gets the widened page width, whatever the caller asked for.
  if (sheet && sheet->m_nPageWidth && pos) pos->cx = sheet->m_nPageWidth;
  return CNORVPropertyPage::OnWindowPosChanging(wparam, lparam);
}

// ---- settings -------------------------------------------------------------------------

void CGraphicPropertyPage::SetPageName(const char* name) { m_strPageName = name ? name : ""; }

void CGraphicPropertyPage::SetHelpInfo(const char* file, const char* topic, DWORD context) {
  m_strHelpFile = file ? file : "";
  m_strHelpTopic = topic ? topic : "";
  m_nHelpContext = context;
}

namespace {

// Skips a zero-terminated UTF-16 string or an 0xFFFF-led ordinal.
const uint8_t* SkipSzOrOrd(const uint8_t* at) {
  // An ordinal is the 0xFFFF word plus a 16-bit value, four bytes in all. An absent item is a
  // single zero word: the loop below doesn't run and two bytes are skipped.
  if (at[0] == 0xFF && at[1] == 0xFF) return at + 4;
  while (at[0] || at[1]) at += 2;
  return at + 2;
}

// The dialog base units of a template's font (bold): for a variable-pitch
// face the mean width of the 52 letters, else the average character width;
// the system's units when no font can be made.
SIZE BaseUnits(const char* face, int points) {
  const LONG system = GetDialogBaseUnits();
  SIZE units{LOWORD(system), HIWORD(system)};
  HDC dc = GetDC(nullptr);
  if (!dc) return units;
  LOGFONTA lf{};
  // Converts points to pixels, with 36 rounding to the nearest: 8 points at 96 dpi give (768 + 36)
  // / 72 = 11, stored as -11. A negative height asks for the character height without internal
  // leading.
  lf.lfHeight = -(points * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;
  lf.lfWeight = FW_BOLD;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  if (HFONT font = CreateFontIndirectA(&lf)) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) {
      units.cy = tm.tmHeight;
      // TMPF_FIXED_PITCH set means a variable-pitch font.
      if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        SIZE extent{};
        GetTextExtentPoint32A(dc, kLetters, 52, &extent);
        // Equals the text width over 52, rounded: an extent of 390 gives 390 / 26 = 15, then (15 +
        // 1) / 2 = 8 for a mean of 7.5.
        units.cx = (extent.cx / 26 + 1) / 2;
      } else {
        units.cx = tm.tmAveCharWidth;
      }
    }
    // A font can't be deleted properly while it is selected into a device context, so the old one
    // goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
  return units;
}

}  // namespace

// Works out the page's pixel size from its dialog template without creating the window. When there
// is no resource or it can't be locked, the defaults above the parsing stand: 250 by 62 units in
// 8-point System.
void CGraphicPropertyPage::SetDialogResource(HGLOBAL resource) {
  m_hDialogResource = resource;
  int width = 250, height = 62;
  std::string face = "System";
  int points = 8;
  const auto* bytes = static_cast<const uint8_t*>(resource ? LockResource(resource) : nullptr);
  if (bytes) {
    // An extended template starts with 1, 0xFFFF; a plain one with its style.
    const bool ex = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
    // Points at the width field. The extended header is eight bytes longer before it, and it keeps
    // the style at offset 12 instead of 0.
    const uint8_t* at = bytes + (ex ? 22 : 14);
    const uint32_t style = ex ? (bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<uint32_t>(bytes[15]) << 24)
                              : (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    width = static_cast<int16_t>(at[0] | at[1] << 8);
    height = static_cast<int16_t>(at[2] | at[3] << 8);
    at = SkipSzOrOrd(SkipSzOrOrd(SkipSzOrOrd(at + 4)));  // menu, class, title
    if (style & DS_SETFONT) {
      points = at[0] | at[1] << 8;
      // A plain template has just the point size before the face name; an extended one adds
      // weight, italic and character set, six bytes together.
      at += ex ? 6 : 2;
      face.clear();
      // Stops at 31 characters, the most a LOGFONT face name holds besides its terminator.
      // Characters beyond one byte become '?'.
      for (; (at[0] || at[1]) && face.size() < 31; at += 2) face += at[1] ? '?' : static_cast<char>(at[0]);
    }
  }
  const SIZE units = BaseUnits(face.c_str(), points);
  // A base unit spans 4 horizontal or 8 vertical dialog units. With units of 7 by 13, the default
  // 250 by 62 becomes 1750 / 4 = 437 by 806 / 8 = 100 pixels.
  m_templateSize.cx = width * units.cx / 4;
  m_templateSize.cy = height * units.cy / 8;
}

int CGraphicPropertyPage::MessageBoxA(const char* text, const char* caption, UINT type) {
  return ::MessageBox(nullptr, text, caption ? caption : AfxGetAppName(), type);
}

// Reaches the page's children and their direct children, no deeper. The page's OK, Cancel and Help
// are skipped, so the user can still close a page whose controls are disabled.
void CGraphicPropertyPage::EnablePageControls(BOOL enable) {
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (id == kPageOK || id == kPageCancel || id == kPageHelp) continue;
    ::EnableWindow(child, enable);
    for (HWND inner = GetWindow(child, GW_CHILD); inner; inner = GetWindow(inner, GW_HWNDNEXT))
      ::EnableWindow(inner, enable);
  }
}
