// The font pickers: faces (TrueType families of the screen), sizes (the
// INI file's presets for TrueType faces, the sizes of other fonts), the
// size picker's Enter edit, and FillFontDropDown, which fills a font combo
// box by its control id.
#include <cstring>
#include <string>

#include "mfc/app.h"
#include "modlx40.h"
#include "picker_internal.h"
#include "profile_values.h"
#include "propsheet/text_pickers.h"
#include "win/resource.h"

using namespace qv::propsheet;

namespace {

// Fills font combo boxes and keeps the current choice visible in them. A picker's FillFromTable
// takes the request and calls FillFontDropDown, which goes by the combo's control id and lets GDI
// enumerate fonts into callbacks that add the entries; the picker then selects its value, adding
// it if the list lacks it. The size callbacks convert through the picker itself, so its drawing,
// coordinate space and face must be set before the enumeration starts. Enter in the size picker's
// edit field is passed to the main window as a finished selection.
constexpr int kFaceId = 32000;
constexpr int kFaceId2 = 32022;
constexpr int kSizeId = 32001;
constexpr int kStyleId = 32002;
constexpr int kComboEditId = 1001;
constexpr int kStyleNameChars = 32;
constexpr int kFirstStyleString = 100;  // "Regular", "Italic", "Bold", "Bold Italic"

// The size picker's half of FillFontDropDown's record for 32001.
struct SizeRecord {
  // Both pointers are borrowed for the length of the call; FillFromTable passes a record on its
  // own stack that points at its face name buffer.
  CFontSizeControl* picker;
  const char* face;
};

// Keeps repeats out, as several enumerated styles or converted presets can give the same text. The
// search ignores case, and null or empty texts are dropped, so a failed conversion adds nothing.
void AddUnlessListed(HWND combo, const char* text) {
  if (!text || !*text) return;
  if (::SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)) == CB_ERR)
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

int AddTrueTypeFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  if ((type & TRUETYPE_FONTTYPE) && font) AddUnlessListed(reinterpret_cast<HWND>(data), font->lfFaceName);
  // Returning 0 would end the enumeration at this font.
  return 1;
}

// The enumeration passes one LPARAM to its callback, so the combo and the picker travel together.
// The object lives on FillFontDropDown's stack, which is enough because the enumeration finishes
// before that call returns.
struct SizeWalk {
  HWND combo;
  CFontSizeControl* picker;
};

int AddFaceSizes(const LOGFONTA*, const TEXTMETRICA* metrics, DWORD type, LPARAM data) {
  auto* walk = reinterpret_cast<SizeWalk*>(data);
  CFontSizeControl* picker = walk->picker;
  DrawingRecord* drawing = picker->GetDrawing();
  // ConvertFontSize assumes room for 256 characters, so this size must not shrink.
  char text[256];
  if (type & TRUETYPE_FONTTYPE) {
    // The presets of the paper unit; a world drawing sees them in world units.
    TableRecord* variables = DrawingVariables(drawing);
    ProfileValueList list;
    for (const char* item = list.First(DrawingGetApp(drawing), variables, kFontSizesSection, kVarPaperUnit2); item;
         item = list.Next()) {
      // In coordinate space 1 the preset's own text is listed unconverted.
      if (picker->GetCoordSpace() == 1) {
        AddUnlessListed(walk->combo, item);
        continue;
      }
      double size = 0;
      // The preset is read as a paper size whatever the picker's space is; ConvertFontSize then
      // writes it in the world unit. One that does not read is left out.
      if (!DrawingStdTextToNumericEx(drawing, item, &size, 1, kVarPaperUnit2)) continue;
      picker->ConvertFontSize(size, text);
      AddUnlessListed(walk->combo, text);
    }
  } else if (metrics) {
    // A font of fixed sizes: its character height in points, as millimetres.
    const double mm = static_cast<double>(metrics->tmHeight - metrics->tmInternalLeading) / 72.0 * 25.4;
    picker->ConvertFontSize(mm, text);
    AddUnlessListed(walk->combo, text);
  }
  return 1;
}

}  // namespace

ATTRSHEET_API int32_t FillFontDropDown(HWND combo, void* record) {
  HDC dc = GetDC(nullptr);
  // Leaves before the reset, so without a screen context the combo keeps its old entries.
  if (!dc) return 0;
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  int32_t result = 0;
  // The id also decides what record points to: a window for the faces, a SizeRecord for the sizes,
  // and nothing that is read for the styles. A wrong pairing would be cast without notice.
  switch (::GetDlgCtrlID(combo)) {
    case kFaceId:
    case kFaceId2: {
      auto* picker = static_cast<CWnd*>(record);
      HWND target = picker && picker->m_hWnd ? picker->m_hWnd : combo;
      EnumFontFamiliesA(dc, nullptr, &AddTrueTypeFace, reinterpret_cast<LPARAM>(target));
      result = 1;
      break;
    }
    case kSizeId: {
      const auto* pair = static_cast<const SizeRecord*>(record);
      // Without a face the size list simply stays empty, and the call still reports 1.
      if (pair && pair->picker && pair->face && *pair->face) {
        SizeWalk walk{pair->picker->m_hWnd ? pair->picker->m_hWnd : combo, pair->picker};
        EnumFontFamiliesA(dc, pair->face, &AddFaceSizes, reinterpret_cast<LPARAM>(&walk));
      }
      result = 1;
      break;
    }
    case kStyleId:
      for (int i = 0; i < 4; ++i) {
        // Emptied on each pass, so a string that fails to load cannot repeat the previous name.
        char name[kStyleNameChars] = "";
        LoadString(LibraryModule(), static_cast<UINT>(kFirstStyleString + i), name, kStyleNameChars);
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      }
      break;
    default:
      break;
  }
  // Each case leaves by break to get here; a return inside the switch would leak the screen
  // context.
  ReleaseDC(nullptr, dc);
  return result;
}

// ---- CEnterEdit -----------------------------------------------------------------

IMPLEMENT_DYNCREATE(CEnterEdit, CWnd)

BEGIN_MESSAGE_MAP(CEnterEdit, CWnd)
  ON_MESSAGE(WM_KEYUP, OnKeyUp)
END_MESSAGE_MAP()

WNDPROC CEnterEdit::lpfnSuperWndProc = nullptr;

CEnterEdit::CEnterEdit() = default;
CEnterEdit::~CEnterEdit() = default;

// MFC's SubclassWindow keeps the edit's original window procedure in this slot, and Default calls
// through it. The slot is static, so all the edits subclassed by this class have to share the same
// original procedure.
WNDPROC* CEnterEdit::GetSuperWndProcAddr() { return &lpfnSuperWndProc; }

LRESULT CEnterEdit::OnKeyUp(WPARAM wparam, LPARAM) {
  // The edit handles the key first, because the steps below run a command and move the focus away
  // from it.
  const LRESULT result = Default();
  if (wparam != VK_RETURN) return result;
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->m_hWnd) return result;
  // The edit's parent is the combo box. Its id and handle go into the command, so the main window
  // sees an ordinary selection notice from the picker, though it need not be the picker's parent.
  HWND picker = ::GetParent(m_hWnd);
  const int id = picker ? ::GetDlgCtrlID(picker) : 0;
  ::SendMessage(main->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(CBN_SELENDOK)),
                reinterpret_cast<LPARAM>(picker));
  ::SetFocus(main->m_hWnd);
  return result;
}

// ---- CFontFaceControl -------------------------------------------------------

IMPLEMENT_DYNCREATE(CFontFaceControl, CComboControl)

CFontFaceControl::CFontFaceControl() : CComboControl(kFaceId) {}
CFontFaceControl::CFontFaceControl(HWND window) : CComboControl(kFaceId, window) {}

CFontFaceControl::~CFontFaceControl() {
  // Cleared before the window is destroyed, as the object is already in its destructor by then.
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

void CFontFaceControl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

void CFontFaceControl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC || SkipUnarmedPaint()) return;
  PaintTextItem(*this, *draw, m_nCurrent, BlankPaint::kNothing);
}

void CFontFaceControl::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  // An empty list is not filled while m_nCurrent is 0, which spares the font enumeration until
  // there is something to show.
  if (m_nCurrent == 0 && GetCount() == 0) return;
  // Works by the window's control id, so the combo must carry one of the two face ids; any other
  // id fills it differently or not at all.
  FillFontDropDown(m_hWnd, this);
  const char* face = request->value.face;
  if (face && ShowsValue(m_nCurrent)) {
    // A face that is not installed still shows.
    int index = FindStringExact(-1, face);
    if (index == CB_ERR) index = AddItem(face);
    SetCurSel(index);
  } else {
    SetCurSel(-1);
  }
}

// ---- CFontSizeControl -------------------------------------------------------

IMPLEMENT_DYNCREATE(CFontSizeControl, CComboControl)

CFontSizeControl::CFontSizeControl()
    : CComboControl(kSizeId),
      m_pDrawing(nullptr),
      m_nCoordSpace(0),
      m_nPointsPerInch(72),
      m_dDrawingScale(1.0),
      m_szFaceName(),
      m_szUnitName(),
      m_dMmPerInch(25.4) {}

CFontSizeControl::CFontSizeControl(HWND window) : CFontSizeControl() {
  m_bAutoDelete = TRUE;
  // A window that already belongs to a permanent CWnd is not attached again, since MFC maps each
  // handle to one object.
  if (window && !CWnd::FromHandlePermanent(window)) Attach(window);
}

CFontSizeControl::~CFontSizeControl() {
  m_bAutoDelete = FALSE;
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

int CFontSizeControl::OnPickerCreate() {
  // The edit field of a drop-down combo box turns Enter into a choice.
  HWND edit = ::GetDlgItem(m_hWnd, kComboEditId);
  // The handle test prevents a second subclassing, which would record the edit's new procedure as
  // its original. A combo without an edit field gives null and is left alone.
  if (edit && !m_Edit.m_hWnd) m_Edit.SubclassWindow(edit);
  return 0;
}

void CFontSizeControl::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(GetOwnerDrawFixedTextHeight(m_hWnd));
}

void CFontSizeControl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC || SkipUnarmedPaint()) return;
  PaintTextItem(*this, *draw, m_nCurrent, BlankPaint::kWhite);
}

// text must have room for 256 characters. It ends up empty on failure, which callers use as their
// only sign of it.
void CFontSizeControl::ConvertFontSize(double size, char* text) {
  if (!text) return;
  text[0] = '\0';
  const uint16_t unit = m_nCoordSpace == 1 ? kVarPaperUnit2 : kVarWorldUnit;
  if (DrawingStdNumericToTextEx(m_pDrawing, size, text, 256, m_nCoordSpace, unit) <= 0) text[0] = '\0';
}

// Reads with the same unit and space that ConvertFontSize writes with, so the two must change
// together. The converter's result is not passed on.
void CFontSizeControl::ReConvertFontSize(const char* text, double* size) {
  if (!size) return;
  const uint16_t unit = m_nCoordSpace == 1 ? kVarPaperUnit2 : kVarWorldUnit;
  DrawingStdTextToNumericEx(m_pDrawing, text, size, m_nCoordSpace, unit);
}

void CFontSizeControl::FillFromTable(WPARAM, const TableFillRequest* request) {
  if (!request || !m_hWnd) return;
  BeginFill(request);
  if (m_nCurrent == 0 && GetCount() == 0) return;
  // Done before the tests that can end the fill, so a missing drawing leaves an empty list and not
  // the sizes of an earlier one.
  ResetContent();
  auto* drawing = m_pTable ? static_cast<DrawingRecord*>(TableGetOwner(m_pTable)) : nullptr;
  if (!drawing) return;
  m_pDrawing = drawing;
  VertexRecord* scale = VertexNewFromEx(nullptr);
  if (!scale) return;
  DrawingGetScale(drawing, scale);
  // Only the X part is kept as the scale; the vertex is a temporary that has to be disposed of
  // here.
  m_dDrawingScale = VertexGetX(scale);
  VertexDispose(&scale);

  TableRecord* variables = DrawingVariables(drawing);
  m_szFaceName[0] = '\0';
  if (TableGetStringVar(variables, kVarTextFont, m_szFaceName, sizeof m_szFaceName) <= 0) m_szFaceName[0] = '\0';
  if (!m_szFaceName[0]) {
    // With no face there are no sizes to offer, so painting is disarmed and the list stays empty.
    m_bPaintArmed = FALSE;
    ResetContent();
    return;
  }
  // The INI presets are looked up through the drawing's application, so the fill ends without one.
  if (!DrawingGetApp(drawing)) return;
  // Anything but 1 is folded to 0, the only other value the conversions work with. It must be set
  // before the fill, since they read it for each entry.
  m_nCoordSpace = DrawingGetCoordSpace(drawing) == 1 ? 1 : 0;
  m_szUnitName[0] = '\0';
  if (TableGetStringVar(variables, m_nCoordSpace == 1 ? kVarPaperUnit2 : kVarWorldUnit, m_szUnitName,
                        sizeof m_szUnitName) <= 0)
    m_szUnitName[0] = '\0';
  SizeRecord record{this, m_szFaceName};
  FillFontDropDown(m_hWnd, &record);
  // A size of 0 stands for none and selects nothing.
  if (ShowsValue(m_nCurrent) && request->value.number != 0.0f) {
    char text[256];
    // Formatted by the same routine as the converted entries, so an exact text search can find a
    // listed size; one that is not listed is added so that it still shows.
    ConvertFontSize(static_cast<double>(request->value.number), text);
    if (text[0]) {
      int index = FindStringExact(-1, text);
      if (index == CB_ERR) index = AddItem(text);
      SetCurSel(index);
    }
  }
}
