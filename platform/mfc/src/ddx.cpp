// The data exchange: CDataExchange and the DDX_/DDV_ functions, moving
// values between a dialog's controls and its members and checking them.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "mfc/afxmsg.h"
#include "mfc/dialog.h"
#include "mfc/prompts.h"

// Moves values between dialog controls and variables, in the direction m_bSaveAndValidate gives:
// TRUE reads the controls, FALSE fills them. The DDX_ functions find their control through
// PrepareCtrl or PrepareEditCtrl, which record it as the last one used, and the DDV_ functions
// check a value after it was read. That record is their only link, so a DDV_ call belongs right
// after the DDX_ call for its control. A failed check shows a message and calls Fail, which throws
// and so ends the rest of the exchange.
CDataExchange::CDataExchange(CWnd* dialog, BOOL save_and_validate)
    : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog), m_hWndLastControl(nullptr),
      m_bEditLastControl(FALSE) {}

HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  if (!h) AfxThrowNotSupportedException();
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  // Must come after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return h;
}

// Moves the focus to the control at fault and, for an edit control, selects its whole text so that
// typing replaces it. The exception then unwinds to CDialog::UpdateData, which returns FALSE.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

namespace {

std::string WindowText(HWND h) {
  int n = GetWindowTextLength(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowText(h, s.data(), n + 1);
  // The length asked for earlier may be larger than the text really copied, so the string is cut
  // to the returned count.
  s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return s;
}

bool OnlyBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '\0';
}

// Decimal integer with blanks around it; false on anything else or when it
// does not fit [min, max].
bool ParseInteger(const std::string& text, long long min, long long max, bool allow_sign, long long* out) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (!allow_sign && *p == '-') return false;
  // strtoll would skip other white space, such as a line feed, by itself; this test admits only a
  // sign or digit after the blanks.
  if (*p != '-' && *p != '+' && (*p < '0' || *p > '9')) return false;
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  // The limits catch what fits 64 bits but not the target: 2147483648 parses, yet is refused for
  // an int. Text after the number, as in "12x", is refused too.
  if (end == p || errno == ERANGE || !OnlyBlanks(end) || v < min || v > max) return false;
  *out = v;
  return true;
}

bool ParseReal(const std::string& text, double* out) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(p, &end);
  // Refuses "inf" and "nan", which strtod accepts, and "1e999", which overflows to infinity.
  if (end == p || !OnlyBlanks(end) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

[[noreturn]] void FailWith(CDataExchange* dx, UINT prompt) {
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  dx->Fail();
}

template <class T>
void TextInteger(CDataExchange* dx, int id, T& value, long long min, long long max, bool is_signed, UINT prompt,
                 const char* format) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    // FailWith does not return, so after a bad entry `value` keeps its old content.
    if (!ParseInteger(WindowText(h), min, max, is_signed, &v)) FailWith(dx, prompt);
    value = static_cast<T>(v);
  } else {
    char buffer[32];
    // `format` must match T, since `value` is passed on as a variable argument.
    std::snprintf(buffer, sizeof buffer, format, value);
    SetWindowText(h, buffer);
  }
}

template <class T>
void TextReal(CDataExchange* dx, int id, T& value, int digits) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    double v = 0;
    // The limit matters for float: 1e39 is a valid double but above the largest float, so it is
    // refused before the cast.
    if (!ParseReal(WindowText(h), &v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
      FailWith(dx, AFX_IDP_PARSE_REAL);
    value = static_cast<T>(v);
  } else {
    char buffer[64];
    // Showing only the digits the type can hold keeps a float 0.1 as "0.1" instead of
    // 0.100000001490116.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    SetWindowText(h, buffer);
  }
}

[[noreturn]] void FailRange(CDataExchange* dx, UINT prompt, const char* min, const char* max) {
  CString text;
  AfxFormatString2(text, prompt, min, max);
  AfxMessageBox(text, MB_ICONEXCLAMATION, prompt);
  dx->Fail();
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
  TextInteger(dx, id, value, INT32_MIN, INT32_MAX, true, AFX_IDP_PARSE_INT, "%d");
}
void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  TextInteger(dx, id, value, 0, UINT32_MAX, false, AFX_IDP_PARSE_UINT, "%u");
}
// Keeps to the 32-bit range, which is that of a Windows long, even where long is wider.
void DDX_Text(CDataExchange* dx, int id, long& value) {
  TextInteger(dx, id, value, INT32_MIN, INT32_MAX, true, AFX_IDP_PARSE_INT, "%ld");
}
void DDX_Text(CDataExchange* dx, int id, double& value) { TextReal(dx, id, value, DBL_DIG); }
void DDX_Text(CDataExchange* dx, int id, float& value) { TextReal(dx, id, value, FLT_DIG); }

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = WindowText(h).c_str();
  } else {
    SetWindowText(h, value);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(SendMessage(h, BM_GETCHECK, 0, 0));
  } else {
    // A button has states 0 to 2 (unchecked, checked, indeterminate). Any other value becomes 0,
    // in the caller's variable as well.
    if (value < 0 || value > 2) value = 0;
    SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

// `id` names the first button of a group. The walk follows the sibling windows until the next one
// with WS_GROUP, and `value` is the position among the radio buttons alone: in radio, label,
// radio, the last has index 1. No checked button gives -1.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (GetWindowLongPtr(c, GWL_STYLE) & WS_GROUP)) break;
    // `continue` skips the increment below, so other controls in the group take no index.
    if (!(SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(SendMessage(h, CB_GETCURSEL, 0, 0));
  else
    SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0));
  else
    SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {

std::string ListText(HWND h, UINT len_message, UINT text_message, LRESULT index) {
  LRESULT n = SendMessage(h, len_message, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  LRESULT got = SendMessage(h, text_message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return s;
}

// The combo box kinds are values of the two low style bits, not separate flags, so they are masked
// and compared as a whole.
bool IsDropList(HWND h) { return (GetWindowLongPtr(h, GWL_STYLE) & 0x0003) == CBS_DROPDOWNLIST; }

void ComboString(CDataExchange* dx, int id, CString& value, UINT find_message) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    // A drop-down list has no edit field, so its text comes from the selected item; the other
    // kinds may hold typed text that is not in the list.
    if (IsDropList(h)) {
      LRESULT sel = SendMessage(h, CB_GETCURSEL, 0, 0);
      value = sel < 0 ? "" : ListText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel).c_str();
    } else {
      value = WindowText(h).c_str();
    }
    return;
  }
  // Starting at -1 searches the list from its first item. `find_message` decides whether a prefix
  // is enough or the whole item must match.
  LRESULT at = SendMessage(h, find_message, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
  if (at >= 0) {
    SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  } else if (IsDropList(h)) {
    SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  } else {
    SetWindowText(h, value);
  }
}

void ListString(CDataExchange* dx, int id, CString& value, UINT find_message) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    LRESULT sel = SendMessage(h, LB_GETCURSEL, 0, 0);
    value = sel < 0 ? "" : ListText(h, LB_GETTEXTLEN, LB_GETTEXT, sel).c_str();
    return;
  }
  LRESULT at = SendMessage(h, find_message, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
  // Without a match, -1 clears the selection.
  SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(at >= 0 ? at : -1), 0);
}

}  // namespace

void DDX_CBString(CDataExchange* dx, int id, CString& value) { ComboString(dx, id, value, CB_FINDSTRING); }
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) { ComboString(dx, id, value, CB_FINDSTRINGEXACT); }
void DDX_LBString(CDataExchange* dx, int id, CString& value) { ListString(dx, id, value, LB_FINDSTRING); }
void DDX_LBStringExact(CDataExchange* dx, int id, CString& value) { ListString(dx, id, value, LB_FINDSTRINGEXACT); }

void DDX_Scroll(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = GetScrollPos(h, SB_CTL);
  else
    SetScrollPos(h, SB_CTL, value, TRUE);
}

// Attaches in either direction, so the first exchange that reaches it binds the object to its
// control.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;  // subclassed by an earlier exchange
  HWND h = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(h)) AfxThrowNotSupportedException();
}

// The DDX_ call has already stored the value, so the variable keeps the out-of-range number after
// a failure.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  FailRange(dx, AFX_IDP_PARSE_INT_RANGE, std::to_string(min).c_str(), std::to_string(max).c_str());
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  FailRange(dx, AFX_IDP_PARSE_INT_RANGE, std::to_string(min).c_str(), std::to_string(max).c_str());
}
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  FailRange(dx, AFX_IDP_PARSE_INT_RANGE, std::to_string(min).c_str(), std::to_string(max).c_str());
}

namespace {
void RealRange(CDataExchange* dx, double value, double min, double max, int digits) {
  // A NaN fails both comparisons and so counts as out of range.
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
  char a[64], b[64];
  std::snprintf(a, sizeof a, "%.*g", digits, min);
  std::snprintf(b, sizeof b, "%.*g", digits, max);
  FailRange(dx, AFX_IDP_PARSE_REAL_RANGE, a, b);
}
}  // namespace

void DDV_MinMaxDouble(CDataExchange* dx, double const& value, double min, double max) {
  RealRange(dx, value, min, max, DBL_DIG);
}
void DDV_MinMaxFloat(CDataExchange* dx, float const& value, float min, float max) {
  RealRange(dx, value, min, max, FLT_DIG);
}

void DDV_MaxChars(CDataExchange* dx, CString const& value, int max_chars) {
  if (!dx->m_bSaveAndValidate) {
    // While filling, the limit goes to the edit control itself so that the user cannot type more.
    // The flag keeps the message from controls that were not prepared as edit controls.
    if (dx->m_hWndLastControl && dx->m_bEditLastControl)
      SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(max_chars), 0);
    return;
  }
  // Counts bytes: with a limit of 5, "abcdef" fails.
  if (value.GetLength() <= max_chars) return;
  CString text;
  std::string n = std::to_string(max_chars);
  AfxFormatString1(text, AFX_IDP_PARSE_STRING_SIZE, n.c_str());
  AfxMessageBox(text, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
  dx->Fail();
}
