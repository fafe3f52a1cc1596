// CGeneralPage: the layer and attribute text of the edited graphics, and
// in template mode the property-tree box (pick a tree, copy the current
// one under a new name, delete a tree the user made).
#include <strings.h>

#include <cstring>

#include "exchange_internal.h"
#include "general_page.h"
#include "stock_pages.h"
#include "modlx40.h"
#include "propsheet/pickers.h"
#include "win/controls.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

constexpr int kInfoEdit = 101;
constexpr int kNewButton = 102;
constexpr int kDeleteButton = 103;
constexpr int kStyleGroup = 104;
constexpr int kLayerPicker = 32008;
constexpr int kStylePicker = 32015;
constexpr int kPageCancel = 501;
// TemplateMode tests this bit in the sheet's graphic flags: 0 or 2 means template mode, 4 or 6
// does not.
constexpr int32_t kSelectedFlag = 4;
// IsUserTreeName walks this range with both ends included, so 28746 to 28759 covers 14 string ids.
constexpr UINT kFirstTreeName = 28746;
constexpr UINT kLastTreeName = 28759;
constexpr UINT kCloseText = 2002;
constexpr int kTreeNameChars = 32;
const char kIndeterminate[] = "<Indeterminate>";

// The style name a tree graphic carries as its data.
std::string StyleOfTree(GraphicRecord* tree) {
  const auto* bytes = tree ? static_cast<const char*>(GraphicGetKindDataBytes(tree)) : nullptr;
  const int32_t length = tree ? GraphicGetKindDataLength(tree) : 0;
  if (!bytes || length <= 0) return {};
  // The data length caps the scan, so bytes without a terminator are not read past their end, and
  // a terminator among them ends the name early.
  return std::string(bytes, strnlen(bytes, static_cast<size_t>(length)));
}

// The buffer starts out empty, so a lookup that writes nothing yields an empty name.
std::string EntryName(TableRecord* table, uint16_t id) {
  char name[256] = "";
  TableEntryGetName(table, id, name, sizeof name);
  return name;
}

// The entry of that name, compared without regard to case; 0 when none.
uint16_t FindEntryNoCase(TableRecord* table, const std::string& name) {
  if (!table || name.empty()) return 0;
  uintptr_t it = 0;
  // Id 0 ends the walk, which is why 0 can also be returned for no match.
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it))
    if (strcasecmp(EntryName(table, id).c_str(), name.c_str()) == 0) return id;
  return 0;
}

// GetDlgItem may hand back a temporary wrapper of plain CWnd type, on which the cast to
// CComboControl would fail. The permanent map gives the object the program itself attached to the
// window, or null.
TableRecord* PickerTableOf(CWnd* combo) {
  CWnd* object = combo ? CWnd::FromHandlePermanent(combo->m_hWnd) : nullptr;
  auto* picker = dynamic_cast<CComboControl*>(object);
  return picker ? picker->GetTable() : nullptr;
}

// The start index -1 makes the search cover the whole list. The match is on the full text without
// regard to case, and a miss returns a negative value.
bool IsListItem(CWnd* combo, const std::string& text) {
  return combo && !text.empty() &&
         combo->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) >= 0;
}

// Stores the tree's entry name as the datum of its property style.
void SetStyleDatum(DrawingRecord* drawing, const std::string& style, const std::string& tree_name) {
  TableRecord* styles = DrawingGetPropertyStyles(drawing);
  const uint16_t style_id = styles ? PropertyStyleGetID(drawing, style.c_str()) : 0;
  if (!style_id) return;
  // A datum that is no heap text (a tree id read from a settings file)
  // is replaced, not resized.
  const intptr_t old = TableEntryGetData(styles, style_id);
  // Values up to 0xFFFF count as ids and larger ones as a text block. An old datum of 12 therefore
  // gives a null block, and the renewal below starts a fresh one.
  void* block = old > 0xFFFF ? reinterpret_cast<void*>(old) : nullptr;
  // The extra byte holds the terminator, so a four-letter name takes five bytes.
  auto* text = static_cast<char*>(MODLXRenewEx(block, static_cast<int32_t>(tree_name.size() + 1)));
  if (!text) return;
  std::memcpy(text, tree_name.c_str(), tree_name.size() + 1);
  // Renewing may move the block, so the pointer has to be stored again even when the style already
  // had a text.
  TableEntrySetData(styles, style_id, reinterpret_cast<intptr_t>(text));
}

}  // namespace

namespace attrsheet {

// Built-in names come from the string table of the module that holds DrawingInsertDefaultTree, not
// from this one. A name is the user's when it matches none of them, ignoring case; null or empty
// counts as not the user's. Both the Delete button and OnDeleteTree depend on this test.
bool IsUserTreeName(const char* name) {
  if (!name || !*name) return false;
  HMODULE engine = qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&DrawingInsertDefaultTree));
  for (UINT id = kFirstTreeName; id <= kLastTreeName; ++id) {
    char builtin[64] = "";
    if (LoadString(engine, id, builtin, sizeof builtin) > 0 && strcasecmp(builtin, name) == 0) return false;
  }
  return true;
}

CGraphicPropertyPage* MakeGeneralPage() { return new CGeneralPage; }

}  // namespace attrsheet

IMPLEMENT_DYNAMIC(CGeneralPage, CGraphicPropertyPage)

BEGIN_MESSAGE_MAP(CGeneralPage, CGraphicPropertyPage)
  ON_BN_CLICKED(kNewButton, OnNewTree)
  ON_BN_CLICKED(kDeleteButton, OnDeleteTree)
  ON_CBN_SELCHANGE(kStylePicker, OnStyleSelChange)
  ON_CBN_EDITCHANGE(kStylePicker, OnStyleEditChange)
  ON_CONTROL(CBN_CLOSEUP, kStylePicker, OnStyleCloseUp)
  ON_CONTROL(CBN_KILLFOCUS, kStylePicker, OnStyleKillFocus)
END_MESSAGE_MAP()

CGeneralPage::CGeneralPage() : CGraphicPropertyPage(attrsheet::kGeneralPageTemplate, 0) {}
CGeneralPage::~CGeneralPage() = default;

bool CGeneralPage::TemplateMode() const {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  return sheet && !(sheet->GetGraphicFlags() & kSelectedFlag);
}

// The application's active drawing takes precedence; the sheet's own drawing is used when there is
// none.
DrawingRecord* CGeneralPage::ActiveDrawing() const {
  if (DrawingRecord* active = AppGetActiveDrawing(AppGetCurrentApp())) return active;
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  return sheet ? sheet->GetDrawing() : nullptr;
}

// The table is the one held by the picker control, so the callers work on the same entries the
// list was filled from. It is null when the picker is absent or is not a CComboControl.
TableRecord* CGeneralPage::TreeTable() const { return PickerTableOf(GetDlgItem(kStylePicker)); }

std::string CGeneralPage::StyleText() const {
  CWnd* combo = GetDlgItem(kStylePicker);
  return combo ? attrsheet::WindowText(combo->m_hWnd, 255) : std::string();
}

void CGeneralPage::DoDataExchange(CDataExchange* dx) {
  DDP_Text(dx, kLayerPicker, m_nLayer, "Layer");
  DDX_CBTableIndex(1, dx, kLayerPicker, m_nLayer);

  DDP_Text(dx, kInfoEdit, m_strInfo, "Info");
  // A leading 0xFF byte marks an info text with no single value. The first load shows the
  // placeholder through a temporary string, which leaves the marker in m_strInfo untouched.
  if (m_bFirstLoad && !m_strInfo.IsEmpty() && static_cast<LPCSTR>(m_strInfo)[0] == '\xFF') {
    CString shown(kIndeterminate);
    DDX_Text(1, dx, kInfoEdit, shown);
  } else {
    DDX_Text(1, dx, kInfoEdit, m_strInfo);
    // If the box still reads as the placeholder, the marker is put back, so the display text is
    // not taken for a real info text.
    if (m_strInfo == kIndeterminate) m_strInfo = "\xFF";
  }

  if (TemplateMode()) {
    DDP_Text(dx, kStylePicker, m_nStyleTree, "StyleTree");
    // Templates that name no tree show the tree they belong to.
    if (!dx->m_bSaveAndValidate && (m_nStyleTree & 0xFFFFu) == 0) m_nStyleTree = CurrentTreeID();
    // The lookup may leave 0 when the picker has no such entry, so the low word is kept and
    // restored. With 0x10005 the noted id is 5, and 5 is what remains after a failed lookup.
    const UINT noted = m_nStyleTree & 0xFFFFu;
    DDX_CBTableLookupIndex(1, dx, kStylePicker, m_nStyleTree);
    if (m_nStyleTree == 0) m_nStyleTree = noted;
    // A load can change the shown tree, so the button states are worked out again from the
    // picker's text.
    if (!dx->m_bSaveAndValidate) OnStyleEditChange();
  }

  DDP_PostProcessing(dx);
  m_bFirstLoad = FALSE;
}

BOOL CGeneralPage::OnInitDialog() {
  if (TemplateMode()) {
    // The tree picker is filled before the first exchange looks up the
    // current tree in it.
    DrawingRecord* drawing = ActiveDrawing();
    if (CWnd* combo = GetDlgItem(kStylePicker); combo && drawing) {
      TableFillRequest request{DrawingGetPropertyTrees(drawing), {}, 0};
      request.current = CurrentTreeID();
      combo->SendMessage(WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
    }
  }
  // The base class runs after the picker is filled and before the controls are hidden or limited
  // below.
  CGraphicPropertyPage::OnInitDialog();
  // Outside template mode the tree controls are hidden as well as disabled. OnKillActive relies on
  // this when it tests whether the picker is visible.
  if (!TemplateMode()) {
    for (int id : {kStylePicker, kNewButton, kDeleteButton, kStyleGroup})
      if (CWnd* control = GetDlgItem(id)) {
        control->ShowWindow(SW_HIDE);
        control->EnableWindow(FALSE);
      }
  }
  if (CWnd* combo = GetDlgItem(kStylePicker)) combo->SendMessage(CB_LIMITTEXT, kTreeNameChars, 0);
  return TRUE;
}

// Sets m_bSkipCommit when the picker already names the current tree. The next OnStyleKillFocus
// then clears the flag and returns, instead of applying the same tree again and reloading the
// pages. Editing the text clears the flag too.
BOOL CGeneralPage::OnKillActive() {
  m_bSkipCommit = FALSE;
  CWnd* combo = GetDlgItem(kStylePicker);
  const std::string text = StyleText();
  if (combo && combo->IsWindowVisible() && IsListItem(combo, text)) {
    TableRecord* table = TreeTable();
    const uint16_t current = table ? CurrentTreeID() : 0;
    if (current && strcasecmp(EntryName(table, current).c_str(), text.c_str()) == 0) m_bSkipCommit = TRUE;
  }
  return CGraphicPropertyPage::OnKillActive();
}

// New needs a non-empty name that is not listed, and Delete needs a listed name that is not built
// in, so the two are not enabled together. The text is a parameter because the edit field can lag
// behind the list.
void CGeneralPage::RefreshButtons(const std::string& text) {
  CWnd* combo = GetDlgItem(kStylePicker);
  const bool listed = IsListItem(combo, text);
  if (CWnd* button = GetDlgItem(kNewButton)) button->EnableWindow(!listed && !text.empty());
  if (CWnd* button = GetDlgItem(kDeleteButton))
    button->EnableWindow(listed && attrsheet::IsUserTreeName(text.c_str()));
}

void CGeneralPage::OnStyleEditChange() {
  m_bSkipCommit = FALSE;
  if (!TemplateMode()) return;
  RefreshButtons(StyleText());
}

// While the list closes, the edit field may not show the new choice yet, so the text is taken from
// the selected item. With no selection the buttons stay as they are.
void CGeneralPage::OnStyleCloseUp() {
  CWnd* combo = GetDlgItem(kStylePicker);
  if (!combo) return;
  const auto selected = static_cast<int>(combo->SendMessage(CB_GETCURSEL, 0, 0));
  std::string text;
  if (selected < 0 || !attrsheet::ItemText(combo->m_hWnd, true, selected, 255, &text)) return;
  RefreshButtons(text);
}

// Makes the tree the drawing's default for its style, records the entry name in that style, and
// hands the tree to the sheet as its container. CurrentTreeID reads that container, so a page
// reload must come after this call.
void CGeneralPage::ApplyPropertyStyle(GraphicRecord* tree, uint16_t id) {
  DrawingRecord* drawing = ActiveDrawing();
  if (!tree || !drawing) return;
  DrawingInsertDefaultTree(drawing, tree, 1);
  TableRecord* table = TreeTable();
  SetStyleDatum(drawing, StyleOfTree(tree), table ? EntryName(table, id) : std::string());
  if (CGraphicPropertySheet* sheet = GetGraphicSheet()) sheet->SetContainer(tree);
}

// With a table the picker is refilled and set to the given id; with null the list is left alone
// and just the pages are reloaded. This page is among the reloaded ones.
void CGeneralPage::ReloadPages(TableRecord* table, uint16_t current) {
  if (CWnd* combo = GetDlgItem(kStylePicker); combo && table) {
    TableFillRequest request{table, {}, current};
    combo->SendMessage(WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  }
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  if (!sheet) return;
  for (int i = 0; i < sheet->GetPageCount(); ++i) {
    CPropertyPage* page = sheet->GetPage(i);
    // Pages whose window does not exist have no controls to load, and the kind test is what
    // permits the static cast below.
    if (!page->m_hWnd || !page->IsKindOf(RUNTIME_CLASS(CGraphicPropertyPage))) continue;
    page->UpdateData(FALSE);
    static_cast<CGraphicPropertyPage*>(page)->SetPreviewProperties(TRUE);
  }
}

// The flag is set before the caption is loaded, so a missing string leaves the button text
// unchanged but still records the commit.
void CGeneralPage::MarkCommitted() {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  if (sheet) sheet->m_bCommitted = TRUE;
  CString close;
  if (!close.LoadString(kCloseText)) return;
  if (CWnd* cancel = GetDlgItem(kPageCancel)) cancel->SetWindowText(close);
}

void CGeneralPage::OnStyleSelChange() {
  CWnd* combo = GetDlgItem(kStylePicker);
  TableRecord* table = TreeTable();
  if (!combo || !table) return;
  const auto selected = static_cast<int>(combo->SendMessage(CB_GETCURSEL, 0, 0));
  std::string text;
  // At this notification the edit field still holds the previous text, so the list item is
  // preferred and the field is the fallback.
  if (selected < 0 || !attrsheet::ItemText(combo->m_hWnd, true, selected, 255, &text)) text = StyleText();
  ApplyNamedTree(text);
}

void CGeneralPage::ApplyNamedTree(const std::string& text) {
  CWnd* combo = GetDlgItem(kStylePicker);
  TableRecord* table = TreeTable();
  if (!combo || !table) return;
  // An unknown or empty name gives 0, and nothing changes.
  const uint16_t id = FindEntryNoCase(table, text);
  if (!id) return;
  ApplyPropertyStyle(BlockGetGraphic(table, id), id);
  // The selection uses the table's spelling, so typing "wide" for an entry "Wide" ends with "Wide"
  // in the box.
  const std::string name = EntryName(table, id);
  const LRESULT at =
      combo->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  // No entry was added or removed, so the list needs no refill.
  ReloadPages(nullptr, 0);
}

uint16_t CGeneralPage::CurrentTreeID() const {
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  return sheet ? PropertyTreeGetIDFromGraphic(ActiveDrawing(), sheet->GetContainer()) : 0;
}

// Puts the picker back on the tree in use, dropping whatever was typed. When that tree is not
// found, the first item is selected. New is disabled because the text shown is no longer a new
// name.
void CGeneralPage::ShowCurrentTree() {
  CWnd* combo = GetDlgItem(kStylePicker);
  TableRecord* table = TreeTable();
  if (!combo) return;
  LRESULT at = -1;
  if (table)
    if (const uint16_t current = CurrentTreeID()) {
      const std::string name = EntryName(table, current);
      at = combo->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    }
  combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(at < 0 ? 0 : at), 0);
  if (CWnd* button = GetDlgItem(kNewButton)) button->EnableWindow(FALSE);
}

void CGeneralPage::OnStyleKillFocus() {
  // The flag works once: it covers the focus loss that follows OnKillActive and is cleared here.
  if (m_bSkipCommit) {
    m_bSkipCommit = FALSE;
    return;
  }
  CWnd* combo = GetDlgItem(kStylePicker);
  if (!combo) return;
  const std::string text = StyleText();
  const HWND focus = ::GetFocus();
  auto focus_is = [&](int id) {
    CWnd* control = GetDlgItem(id);
    return control && focus && control->m_hWnd == focus;
  };
  if (IsListItem(combo, text)) {
    // Moving to Cancel or Delete must not apply the listed tree first. Any other target commits
    // it.
    if (!focus_is(kPageCancel) && !focus_is(kDeleteButton)) ApplyNamedTree(text);
    return;
  }
  // The typed name has to survive the move to the New button, since OnNewTree reads it from the
  // picker. Elsewhere an unlisted name is discarded.
  if (focus_is(kNewButton) && !text.empty()) return;
  ShowCurrentTree();
}

void CGeneralPage::OnNewTree() {
  TableRecord* table = TreeTable();
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  const std::string name = StyleText();
  if (!table || !sheet || name.empty()) return;
  // The second search catches names that differ only in case, so "WIDE" is refused when "Wide"
  // exists.
  if (BlocksFindBlock(table, name.c_str()) || FindEntryNoCase(table, name)) {
    CString message;
    message.LoadString(IDS_ATTR_STYLE_USED);
    MessageBoxA(message, nullptr, MB_OK | MB_ICONEXCLAMATION);
    // The range 0 to -1 selects the whole name, ready to be typed over.
    if (CWnd* combo = GetDlgItem(kStylePicker)) combo->SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    return;
  }
  GraphicRecord* copy = GraphicCopyEx(sheet->GetContainer(), nullptr, 0, 7);
  if (!copy) return;
  const uint16_t id = BlocksAddBlock(table, name.c_str(), copy);
  if (!id) {
    // The table refused it: nothing changes.
    GraphicDispose(&copy);
    return;
  }
  // The copy must become the container before the reload, so that the pages load from the new
  // tree. The table is passed to the reload because the list lacks the new entry.
  ApplyPropertyStyle(copy, id);
  ReloadPages(table, id);
  MarkCommitted();
}

void CGeneralPage::OnDeleteTree() {
  TableRecord* table = TreeTable();
  CGraphicPropertySheet* sheet = GetGraphicSheet();
  DrawingRecord* drawing = ActiveDrawing();
  const std::string text = StyleText();
  const uint16_t id = FindEntryNoCase(table, text);
  if (!id || !sheet || !attrsheet::IsUserTreeName(EntryName(table, id).c_str())) return;
  GraphicRecord* tree = BlockGetGraphic(table, id);
  const std::string style = StyleOfTree(tree);
  uint16_t next = 0;
  uintptr_t it = 0;
  // Stops at the first other entry whose tree has the same style, ignoring case.
  for (uint16_t other = TableEntryFirst(table, &it); other && !next; other = TableEntryNext(table, &it))
    if (other != id && strcasecmp(StyleOfTree(BlockGetGraphic(table, other)).c_str(), style.c_str()) == 0)
      next = other;
  // A tree the drawing or the sheet still stands on goes only when another
  // tree of its style can take its place.
  const bool in_use = tree && (tree == DrawingGetDefaultTree(drawing) || tree == sheet->GetContainer());
  if (in_use && !next) return;
  // The default tree, the style's datum and the container are moved to the replacement before the
  // old tree is disposed of, so none of them is left pointing at it.
  if (next) {
    GraphicRecord* replacement = BlockGetGraphic(table, next);
    DrawingInsertDefaultTree(drawing, replacement, 1);
    SetStyleDatum(drawing, StyleOfTree(replacement), EntryName(table, next));
    sheet->SetContainer(replacement);
  }
  // The entry goes before its graphic, so the table does not list a tree that has been disposed
  // of.
  TableEntryDelete(table, id);
  if (tree) GraphicDispose(&tree);
  if (!next) return;
  ReloadPages(table, next);
  MarkCommitted();
}
