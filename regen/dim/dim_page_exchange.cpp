// The exchanges the dimension pages add to the library's set (arrow
// combos by index, the on-line adjustment with its "Indeterminate" text,
// one box for two flags, reals shown mixed, the round-off edit) and the
// preview helpers the three pages share.  Sees the plug-in through
// dim_pages.h only (the tests build it in).
#include <cstdlib>
#include <cstring>
#include <string>

#include "dim_pages.h"

namespace qv::rulegen {

namespace {

// Both texts are compared character for character with the edit's content. The first is also
// written by DDX_TextOrIndeterminate, while the second is just recognised here.
constexpr char kIndeterminate[] = "Indeterminate";
constexpr char kMixed[] = "*****";
constexpr uint16_t kLinearPrecision = 20529;  // $LUPREC

// Longer text is cut to 255 characters; a failed read gives an empty string.
std::string ControlText(HWND control) {
  char text[256] = "";
  ::GetWindowText(control, text, sizeof text);
  return text;
}

// Change notification off and the linear precision at 10 while it lives.
class FullPrecision {
 public:
  // Without a drawing or its defaults table the object does nothing, and the destructor tests the
  // same pointer.
  explicit FullPrecision(DrawingRecord* drawing) : variables_(drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr) {
    if (!variables_) return;
    // Notification goes off, globally and for the table, before the precision changes, so the
    // temporary 10 is not announced as a change to the drawing.
    MODLXSetGlobalNotify(0);
    table_notify_ = TableGetIsNotifyChanges(variables_);
    TableSetIsNotifyChanges(variables_, 0);
    TableGetIntVar(variables_, kLinearPrecision, &precision_);
    TableSetIntVar(variables_, kLinearPrecision, 10);
  }
  // Undoes the steps in reverse, so the old precision is back before notification returns. It also
  // runs when an exchange leaves by an exception.
  ~FullPrecision() {
    if (!variables_) return;
    TableSetIntVar(variables_, kLinearPrecision, precision_);
    TableSetIsNotifyChanges(variables_, table_notify_);
    // Notification is on whenever no exchange of this kind runs.
    MODLXSetGlobalNotify(1);
  }
  // A copy would restore the settings a second time.
  FullPrecision(const FullPrecision&) = delete;
  FullPrecision& operator=(const FullPrecision&) = delete;

 private:
  TableRecord* variables_;
  int32_t table_notify_ = 1;
  int32_t precision_ = 0;
};


}  // namespace

// With nothing selected CB_GETCURSEL gives -1, which the cast turns into 0xFFFF, the mark for
// mixed words. Going the other way, 0xFFFF lies past the last entry and clears the selection.
int DDX_CBIndex16(int, CDataExchange* dx, int id, uint16_t& value) {
  HWND combo = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<uint16_t>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    return 1;
  }
  ::SendMessage(combo, CB_SETCURSEL, value, 0);
  return 1;
}

// HUGE_VAL and the text "Indeterminate" stand for each other in both directions; any other value
// goes through DDX_Text.
int DDX_TextOrIndeterminate(int report, CDataExchange* dx, int id, double& value) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    if (value == HUGE_VAL) {
      ::SetWindowText(edit, kIndeterminate);
      return 1;
    }
    return DDX_Text(report, dx, id, value);
  }
  if (ControlText(edit) == kIndeterminate) {
    value = HUGE_VAL;
    return 1;
  }
  return DDX_Text(report, dx, id, value);
}

// Shows two flags in one box: 0xFFFF in either gives the third state, otherwise one set flag is
// enough for a check. Flags 0 and 1 appear checked, and saving then stores 1 in both.
int DDX_CheckPair(int report, CDataExchange* dx, int id, uint16_t& first, uint16_t& second) {
  if (dx->m_bSaveAndValidate) {
    const int result = DDX_Check(report, dx, id, first);
    second = first;
    return result;
  }
  uint16_t shown = first == 0xFFFF || second == 0xFFFF ? 0xFFFF : (first || second) ? 1 : 0;
  return DDX_Check(report, dx, id, shown);
}

// A 0 from DDX_CBFontSize can mean a typed zero or text it could not read, so the text is examined
// again. "0" stays 0 and is left to the range check; text without a leading number becomes
// HUGE_VAL.
int DDX_CBFontSizeOrIndeterminate(int report, CDataExchange* dx, int id, double& value) {
  const int result = DDX_CBFontSize(report, dx, id, value);
  if (!dx->m_bSaveAndValidate || result != 1 || value != 0.0) return result;
  HWND combo = dx->PrepareCtrl(id);
  std::string text;
  const auto selected = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
  // While a selection change is being handled, the edit part may still hold the old text, so a
  // selected entry is read from the list.
  if (selected >= 0) {
    char item[256] = "";
    // The length excludes the terminating null, so at most 255 characters fit into the buffer.
    if (::SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) < static_cast<LRESULT>(sizeof item))
      ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(item));
    text = item;
  } else {
    text = ControlText(combo);
  }
  char* end = nullptr;
  const double leading = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || leading != 0.0) value = HUGE_VAL;
  return result;
}

// Only reading needs the special case; when the control is filled, HUGE_VAL goes to DDX_Text like
// any other value.
int DDX_TextOrMixed(int report, CDataExchange* dx, int id, double& value) {
  if (dx->m_bSaveAndValidate && ControlText(dx->PrepareEditCtrl(id)) == kMixed) {
    value = HUGE_VAL;
    return 1;
  }
  return DDX_Text(report, dx, id, value);
}

int DDX_TextRoundOff(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing) {
  // Raises the precision for the duration of the exchange, so that a step as small as 1e-7 keeps
  // its digits.
  FullPrecision full(drawing);
  return DDX_TextLinear(report, dx, id, value, drawing, HUGE_VAL, 0, 0);
}

// HUGE_VAL marks a mixed value and passes, as it would otherwise exceed every maximum used by the
// pages.
int CheckRange(int report, CDataExchange* dx, double& value, double min, double max) {
  const double huge = HUGE_VAL;
  if (DoubleVsDouble(&value, &huge) == 0) return 1;
  return DDV_MinMaxDouble(report, dx, value, min, max);
}

// Maps min..max linearly onto -2..2: with -1..1 a value of 0.5 gives the ratio 0.75 and the result
// 1. Without `limited`, values outside the range land beyond -2 or 2.
double MapVerticalPosition(double v, double min, double max, bool limited) {
  if (limited && v < min) return -2;
  if (limited && v > max) return 2;
  const double ratio = (v - min) / (max - min);
  // An empty range would give infinity or NaN above; both end as 2. The negated comparison also
  // catches a NaN limit.
  if (!(max > min) || !std::isfinite(ratio)) return 2;
  return ratio * 4 - 2;
}

// Returns 0 or 1, or -1 for a third-state box in a full refresh. In a single refresh a third-state
// box is moved on to a definite state.
int PreviewCheck(CWnd* page, int id, BOOL all, int* last_shown, bool to_unchecked) {
  const auto state = static_cast<int>(::SendDlgItemMessage(page->m_hWnd, id, BM_GETCHECK, 0, 0));
  if (state == BST_UNCHECKED || state == BST_CHECKED) {
    *last_shown = state;
    return state;
  }
  if (all) return -1;
  // Unless the box must go to unchecked, it takes the opposite of the last definite state: 1
  // becomes 0, and 0 becomes 1.
  const int definite = to_unchecked ? 0 : (*last_shown ? 0 : 1);
  *last_shown = definite;
  ::SendDlgItemMessage(page->m_hWnd, id, BM_SETCHECK, static_cast<WPARAM>(definite), 0);
  return definite;
}

void EnableControls(CWnd* page, const int* ids, int count, bool enable) {
  // Ids without a control on the page are skipped.
  for (int i = 0; i < count; ++i)
    if (HWND control = ::GetDlgItem(page->m_hWnd, ids[i])) ::EnableWindow(control, enable ? TRUE : FALSE);
}

bool PreviewLength(CGraphicPropertyPage* page, CDataExchange* dx, int id, double member, DrawingRecord* drawing,
                   double min, double max, double* out) {
  // The exchange works on a copy, so neither the member nor `out` changes when the text is
  // unreadable, mixed or out of range.
  double v = member;
  if (page->GetControlStatus(id) && !DDX_TextLinear(0, dx, id, v, drawing, HUGE_VAL, 0, 0)) return false;
  if (v == HUGE_VAL || !DDV_MinMaxDouble(0, dx, v, min, max)) return false;
  *out = v;
  return true;
}

// Unlike PreviewLength it has no member to fall back on; `read` decides which text counts as
// mixed.
bool PreviewReal(CDataExchange* dx, int id, int (*read)(int, CDataExchange*, int, double&), double min,
                 double max, double* out) {
  // Starting at HUGE_VAL makes a reader that stores nothing count as mixed.
  double v = HUGE_VAL;
  if (!read(0, dx, id, v) || v == HUGE_VAL || !DDV_MinMaxDouble(0, dx, v, min, max)) return false;
  *out = v;
  return true;
}

// The member's type selects the overload and with it the mark that is skipped: HUGE_VAL, 0xFFFF or
// 0xFFFFFFFF. Without a scale the value is sent unchanged.
void CopyToPreview(CGraphicPropertyPage* page, const char* name, double v, const PreviewScale* scale, double max) {
  if (v != HUGE_VAL) page->SetPropText(name, scale ? scale->Map(v, max, false) : v, 1);
}
void CopyToPreview(CGraphicPropertyPage* page, const char* name, uint16_t v) {
  if (v != 0xFFFF) page->SetPropText(name, v, 1);
}
void CopyToPreview(CGraphicPropertyPage* page, const char* name, UINT v) {
  if (v != 0xFFFFFFFFu) page->SetPropText(name, v, 1);
}
void CopyFaceToPreview(CGraphicPropertyPage* page) {
  CString face;
  if (page->GetPropText("TextFont", &face) && !face.IsEmpty() && face != "\xFF") page->SetPropText("TextFont", face, 1);
}

// Tells whether a range can be derived: a multiple of HUGE_VAL would be infinite, and a multiple
// of 0 would be an empty range.
bool Usable(double v) {
  const double huge = HUGE_VAL, zero = 0.0;
  return DoubleVsDouble(&v, &huge) != 0 && DoubleVsDouble(&v, &zero) != 0;
}

}  // namespace qv::rulegen
