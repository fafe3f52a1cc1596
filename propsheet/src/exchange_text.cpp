// The exchange functions of edit texts: integers, strings and reals, and
// lengths and angles in the drawing's units; with the failure path and
// the unchanged-control skip every exchange function shares.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exchange_internal.h"
#include "mfc/afxmsg.h"
#include "mfc/prompts.h"
#include "modlx40.h"
#include "win/controls.h"

namespace attrsheet {

// Moves values between edit controls and members, in the direction m_bSaveAndValidate gives: set,
// the edit is read into the value; clear, the value is written to the edit. The typed functions
// prepare the control, fetch text through WindowText, convert it and end failures in
// ExchangeFailed. There a zero report returns 0 quietly, while a nonzero one shows the prompt and
// calls Fail, which in MFC throws, so nothing after it runs. A member must therefore hold its
// final value before a failure is reported. Callers mostly read 1 as exchanged and 0 as failed,
// skipped or nothing shown.
int ExchangeFailed(int report, CDataExchange* dx, UINT prompt) {
  if (!report) return 0;
  if (prompt) AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION, prompt);
  dx->Fail();
}

// Takes a finished text instead of a string id, so the help context has to come separately; both
// outcomes match ExchangeFailed.
int ExchangeFailedWith(int report, CDataExchange* dx, const CString& text, UINT help) {
  if (!report) return 0;
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, help);
  dx->Fail();
}

// The report test comes first so that a quiet failure formats nothing. AfxFormatString2 puts min
// at %1 and max at %2 of the prompt string, and the prompt's id doubles as the help context.
int RangeFailed(int report, CDataExchange* dx, UINT prompt, const char* min, const char* max) {
  if (!report) return 0;
  CString text;
  AfxFormatString2(text, prompt, min, max);
  return ExchangeFailedWith(report, dx, text, prompt);
}

// True means the caller should leave its value alone and return 0. It can happen only on a save,
// and only when the page's class is exactly CGraphicPropertyPage: the runtime classes are compared
// by address, so a derived class with its own runtime class is not matched and its controls are
// always read.
bool SkipUnchanged(CDataExchange* dx, int id) {
  if (!dx->m_bSaveAndValidate || !dx->m_pDlgWnd) return false;
  if (dx->m_pDlgWnd->GetRuntimeClass() != RUNTIME_CLASS(CGraphicPropertyPage)) return false;
  return !static_cast<CGraphicPropertyPage*>(dx->m_pDlgWnd)->GetControlStatus(id);
}

std::string WindowText(HWND window, int limit) {
  int n = GetWindowTextLength(window);
  if (n < 0) n = 0;
  // A negative limit means the whole text. With a limit of 31, a 40-character text is cut to its
  // first 31.
  if (limit >= 0 && n > limit) n = limit;
  std::string s(static_cast<size_t>(n) + 1, '\0');
  const int got = n ? GetWindowText(window, s.data(), n + 1) : 0;
  // GetWindowTextLength may report more than is then copied, so the string is cut to the real
  // count; otherwise it would end in NUL characters.
  s.resize(got < 0 ? 0 : std::min<size_t>(static_cast<size_t>(got), static_cast<size_t>(n)));
  return s;
}

bool OnlyBlanks(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

bool ItemText(HWND control, bool combo, int index, int limit, std::string* text) {
  const LRESULT n = SendMessage(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return false;
  // The list messages take no buffer size, so the buffer must hold the full item and its
  // terminator; the limit can be applied only after the copy. On either failure *text keeps its
  // old content.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  const LRESULT got = SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(s.data()));
  if (got < 0) return false;
  s.resize(std::min<size_t>(static_cast<size_t>(got), static_cast<size_t>(n)));
  if (limit >= 0 && s.size() > static_cast<size_t>(limit)) s.resize(static_cast<size_t>(limit));
  *text = std::move(s);
  return true;
}

// A null drawing gives a null table, so callers need to test only the result.
TableRecord* DrawingVariables(DrawingRecord* drawing) {
  return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

std::string FloatText(double value) {
  char buffer[64] = "";
  const double magnitude = std::fabs(value);
  // The exponent flag is set outside 0.00001 to 100000. So 250000 and 0.000002 get 1, while 100000
  // itself and 0 get 0; without the test for 0, zero would count as a tiny number.
  const int exponent = (magnitude < 0.00001 && value != 0) || magnitude > 100000 ? 1 : 0;
  DoubleToString(0, value, 6, buffer, nullptr, exponent, 1);
  return buffer;
}

}  // namespace attrsheet

using namespace attrsheet;

namespace {

// How an integer member shows its marker on a load.
enum class MarkerShow { kLeave, kEmpty };

// Holds what differs between the integer types, so that IntegerText can serve them all. The format
// string is never passed to snprintf: its second character alone chooses signed or unsigned, for
// both printing and parsing.
struct IntegerRule {
  uint32_t marker;
  MarkerShow show;
  const char* format;  // the load format; 'd' parses signed
  UINT prompt;
};

constexpr IntegerRule kByteRule{0xFF, MarkerShow::kLeave, "%u", AFX_IDP_PARSE_BYTE};
constexpr IntegerRule kIntRule{0x80000000u, MarkerShow::kLeave, "%d", AFX_IDP_PARSE_INT};
// The one rule whose marker empties the edit; with the others a marker leaves the text already
// there.
constexpr IntegerRule kWordRule{0xFFFF, MarkerShow::kEmpty, "%d", AFX_IDP_PARSE_UINT};
constexpr IntegerRule kUIntRule{0xFFFFFFFFu, MarkerShow::kLeave, "%u", AFX_IDP_PARSE_UINT};

void SkipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
}

// Base-10 conversion as the 32-bit run time does it: past 32 bits the end
// of the range; unsigned texts with a '-' are negated modulo 2^32.
// False for a text that does not read: nothing converted to 0 from a text
// that does not start with '0', or characters after trailing blanks.
bool ParseInteger32(const char* text, bool is_signed, uint32_t* out) {
  const char* p = text;
  SkipBlanks(p);
  const char first = *p;
  const char* q = p;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  uint64_t magnitude = 0;
  bool any = false, overflow = false;
  while (*q >= '0' && *q <= '9') {
    any = true;
    // Tested before multiplying, so magnitude * 10 + 9 cannot wrap. After an overflow the digits
    // are still consumed, because the check for trailing characters must start behind the whole
    // number.
    if (magnitude > (UINT64_MAX - 9) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + static_cast<uint64_t>(*q - '0');
    ++q;
  }
  const char* end = any ? q : p;
  uint32_t value = 0;
  if (any) {
    if (is_signed) {
      // The negative side reaches one further: "-3000000000" becomes -2147483648 and "3000000000"
      // becomes 2147483647.
      const uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
      if (overflow || magnitude > limit) magnitude = limit;
      // Negating as unsigned avoids signed overflow for 0x80000000, which maps to itself; a typed
      // -5 gives 0xFFFFFFFB.
      value = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude))
                       : static_cast<uint32_t>(magnitude);
    } else if (overflow || magnitude > 0xFFFFFFFFull) {
      value = 0xFFFFFFFFu;
    } else {
      value = negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
    }
  }
  // `first` is taken before any sign, so "0" and "000" read as zero while "", "abc", "+0" and "-0"
  // all fail here.
  if (value == 0 && first != '0') return false;
  SkipBlanks(end);
  // "12 " passes, but "12 a" and "12.5" fail.
  if (*end) return false;
  *out = value;
  return true;
}

// Loads or saves one integer member; `store` takes the parsed 32 bits and
// answers false when they do not fit the member.
template <class T, class Store>
int IntegerText(int report, CDataExchange* dx, int id, T& value, const IntegerRule& rule, Store store) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    // Comparing as 32 unsigned bits lets one marker field serve every type: an int of -2147483648
    // matches 0x80000000 and a byte of 255 matches 0xFF. The 0 returned tells the caller that no
    // number was shown.
    if (static_cast<uint32_t>(value) == rule.marker) {
      if (rule.show == MarkerShow::kEmpty) SetWindowText(edit, "");
      return 0;
    }
    char buffer[32];
    if (rule.format[1] == 'd')
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(value));
    else
      std::snprintf(buffer, sizeof buffer, "%u", static_cast<uint32_t>(value));
    SetWindowText(edit, buffer);
    return 1;
  }
  // Comes after PrepareEditCtrl, which records the control MFC returns the focus to on a failure,
  // and before the text is read, so an unchanged edit is never validated.
  if (SkipUnchanged(dx, id)) return 0;
  const std::string text = WindowText(edit, 31);
  uint32_t parsed = 0;
  // The member is assigned only inside `store`, after the text has parsed, so it keeps its old
  // value on either failure.
  if (!ParseInteger32(text.c_str(), rule.format[1] == 'd', &parsed) || !store(parsed))
    return ExchangeFailed(report, dx, rule.prompt);
  return 1;
}

// The float member's reading of an edit text: the locale's decimal
// character, range errors that give 0 or an infinity failing.
bool ParseReal(const std::string& text, double* out) {
  const char* p = text.c_str();
  SkipBlanks(p);
  char* end = nullptr;
  // Cleared so that an ERANGE left by an earlier call is not taken for an error of this
  // conversion.
  errno = 0;
  const double v = StringToDouble(0, p, &end);
  // A range error with a finite, nonzero result, such as a very small number read with less
  // precision, is still accepted.
  if (errno == ERANGE && (v == 0 || std::fabs(v) == HUGE_VAL)) return false;
  const char* rest = end ? end : p;
  SkipBlanks(rest);
  // A blank text passes, since nothing is left over after it; callers that treat blanks
  // differently must test for them first.
  if (*rest) return false;
  *out = v;
  return true;
}

// Converting a double beyond the range of float is undefined in C++, so 1e39 is held at FLT_MAX.
// The double overload of DDX_Text relies on getting exactly that value.
float HeldToFloat(double v) {
  if (std::fabs(v) >= static_cast<double>(FLT_MAX)) return FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace

ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, uint8_t& value) {
  // Read as a signed 32-bit number: 256 or more fails, -1 stores 255.
  return IntegerText(report, dx, id, value, kByteRule, [&](uint32_t v) {
    if (static_cast<int32_t>(v) >= 256) return false;
    value = static_cast<uint8_t>(v);
    return true;
  });
}

// Every parsed 32-bit value fits, so only the parsing can fail. A stored -2147483648 is the
// marker, and loading it leaves the edit as it is.
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, int& value) {
  return IntegerText(report, dx, id, value, kIntRule, [&](uint32_t v) {
    value = static_cast<int32_t>(v);
    return true;
  });
}

ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, uint16_t& value) {
  // Only 0 to 65535 fit; a wider number is refused rather than cut.
  return IntegerText(report, dx, id, value, kWordRule, [&](uint32_t v) {
    if (static_cast<int32_t>(v) < 0 || v > 0xFFFF) return false;
    value = static_cast<uint16_t>(v);
    return true;
  });
}

ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, UINT& value) {
  return IntegerText(report, dx, id, value, kUIntRule, [&](uint32_t v) {
    // Takes the bits as parsed, so a typed -1 is stored as 4294967295, which is this rule's marker
    // on the next load.
    value = v;
    return true;
  });
}

// Has no failure path, which is why report is unnamed, and does not ask SkipUnchanged: each save
// overwrites the value, with an empty text too.
ATTRSHEET_CLASS int DDX_Text(int, CDataExchange* dx, int id, CString& value) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = WindowText(edit).c_str();
  else
    SetWindowText(edit, value);
  return 1;
}

namespace {
// A blank edit saves 0, a disabled one loads empty; otherwise the text
// member of the value's type.
template <class T>
int TextOrBlank(int report, CDataExchange* dx, int id, T& value) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    // Has to come before DDX_Text: the integer parser refuses a blank text, and the double
    // overload returns 0 for an empty one without touching the value.
    if (OnlyBlanks(WindowText(edit, 63))) {
      value = 0;
      return 1;
    }
  } else if (!IsWindowEnabled(edit)) {
    // Counts as a successful load. If the edit is still empty at the next save, the blank rule
    // above stores 0.
    SetWindowText(edit, "");
    return 1;
  }
  return DDX_Text(report, dx, id, value);
}
}  // namespace

ATTRSHEET_CLASS int DDX_TextBlank(int report, CDataExchange* dx, int id, UINT& value) {
  return TextOrBlank(report, dx, id, value);
}

ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, float& value) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    SetWindowText(edit, FloatText(value).c_str());
    return 1;
  }
  double v = 0;
  // Parsing into a local keeps the member unchanged when the text does not read.
  if (!ParseReal(WindowText(edit, 31), &v)) return ExchangeFailed(report, dx, AFX_IDP_PARSE_REAL);
  value = HeldToFloat(v);
  return 1;
}

ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, double& value) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    if (value == HUGE_VAL) {
      SetWindowText(edit, "*****");
      return 1;
    }
    // Narrowed to float so the text shows the precision a save keeps, since saving also passes
    // through a float.
    SetWindowText(edit, FloatText(static_cast<float>(value)).c_str());
    return 1;
  }
  const std::string text = WindowText(edit);
  // An empty edit is no error: the value stays, no prompt appears, and the 0 tells callers such as
  // DDX_TextVarNumeric to store nothing.
  if (text.empty()) return 0;
  float f = 0;
  double v = 0;
  int result = 1;
  if (ParseReal(text.substr(0, 31), &v))
    f = HeldToFloat(v);
  else
    result = ExchangeFailed(report, dx, AFX_IDP_PARSE_REAL);
  // FLT_MAX stands for out of range here, so a typed 1e39 is saved as HUGE_VAL and loads as
  // asterisks. With a zero report, a text that does not read arrives here with f at 0, so the
  // value becomes 0 and the result is 0.
  value = f == FLT_MAX ? HUGE_VAL : static_cast<double>(f);
  return result;
}

// Differs from the plain overload on an empty text: this stores 0 and returns 1, where that one
// keeps the value and returns 0.
ATTRSHEET_CLASS int DDX_TextBlank(int report, CDataExchange* dx, int id, double& value) {
  return TextOrBlank(report, dx, id, value);
}

ATTRSHEET_CLASS int DDX_TextLinear(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                   double fallback, int unit_flag, int blank_allowed) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (!drawing) return ExchangeFailed(report, dx);
  if (dx->m_bSaveAndValidate) {
    if (SkipUnchanged(dx, id)) return 0;
    const std::string text = WindowText(edit, 255);
    if (blank_allowed && OnlyBlanks(text)) {
      value = 0.0;
      return 1;
    }
    value = fallback;
    if (!DrawingStdTextToNumeric(drawing, text.c_str(), &value, unit_flag)) {
      // Replaces whatever the failed conversion left in value. It must precede ExchangeFailed,
      // which does not return when report is set.
      value = fallback;
      return ExchangeFailed(report, dx);
    }
    return 1;
  }
  if (blank_allowed && !IsWindowEnabled(edit)) {
    SetWindowText(edit, "");
    return 1;
  }
  // HUGE_VAL marks a length with no value to show, so it never reaches the formatter.
  if (value == HUGE_VAL) {
    SetWindowText(edit, "");
    return 1;
  }
  char buffer[256] = "";
  if (!DrawingStdNumericToText(drawing, value, buffer, sizeof buffer, unit_flag)) return ExchangeFailed(report, dx);
  SetWindowText(edit, buffer);
  return 1;
}

namespace {

// A blank-allowed edit of a real: a blank text saves 0 and a disabled edit
// loads empty; otherwise `parse` (text, value) and `format` (value,
// buffer, size) convert, their failures the exchange's.
template <class Parse, class Format>
int BlankAllowedReal(int report, CDataExchange* dx, HWND edit, double& value, int blank_allowed, Parse parse,
                     Format format) {
  if (dx->m_bSaveAndValidate) {
    const std::string text = WindowText(edit, 255);
    if (blank_allowed && OnlyBlanks(text)) {
      value = 0.0;
      return 1;
    }
    // The converter works on a copy that starts from the current value, so a failure leaves the
    // member as it was, unlike DDX_TextLinear, which sets its fallback.
    double v = value;
    if (!parse(text.c_str(), &v)) return ExchangeFailed(report, dx);
    value = v;
    return 1;
  }
  if (blank_allowed && !IsWindowEnabled(edit)) {
    SetWindowText(edit, "");
    return 1;
  }
  char buffer[256] = "";
  if (!format(value, buffer, static_cast<int32_t>(sizeof buffer))) return ExchangeFailed(report, dx);
  SetWindowText(edit, buffer);
  return 1;
}

// The paper members: a length kept in `unit` (the $LUPAPER1 unit or
// millimetres) shown in the $LUPAPER1 unit with its name.
int PaperText(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing, uint16_t unit,
              int blank_allowed) {
  HWND edit = dx->PrepareEditCtrl(id);
  TableRecord* table = DrawingVariables(drawing);
  if (!table) return ExchangeFailed(report, dx);
  return BlankAllowedReal(
      report, dx, edit, value, blank_allowed,
      [&](const char* text, double* v) { return UnitsTextToNumericEx(table, kVarPaperUnit1, unit, text, v) != 0; },
      [&](double v, char* buffer, int32_t size) {
        // A result of 0 is a failure here as well as a negative one, so an empty conversion never
        // reaches the edit.
        return UnitsNumericToTextEx(table, unit, kVarPaperUnit1, v, buffer, size, nullptr, 1) > 0;
      });
}

}  // namespace

ATTRSHEET_CLASS int DDX_TextPaper(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                  int blank_allowed) {
  return PaperText(report, dx, id, value, drawing, kVarPaperUnit1, blank_allowed);
}

ATTRSHEET_CLASS int DDX_TextPaperMM(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                    int blank_allowed) {
  return PaperText(report, dx, id, value, drawing, kMillimetres, blank_allowed);
}

ATTRSHEET_CLASS int DDX_TextPaperWorld(int report, CDataExchange* dx, int id, double& value,
                                       DrawingRecord* drawing, double scale, int blank_allowed) {
  dx->PrepareEditCtrl(id);
  TableRecord* table = DrawingVariables(drawing);
  // The save divides by scale, so a scale of practically zero is refused in both directions.
  if (!table || std::fabs(scale) <= 1e-7) return ExchangeFailed(report, dx);
  // The result of the call below is not tested; 1.0 stays in force if it writes nothing.
  double factor = 1.0;
  UnitsGetLUnitValue(table, kVarWorldUnit, &factor);
  // With a value of 2000, a scale of 0.01 and a factor of 1, the edit gets 20 mm; typing 25 mm
  // then saves 25 / 0.01 / 1 = 2500.
  double paper = value * scale * factor;
  const int result = DDX_TextPaperMM(report, dx, id, paper, drawing, blank_allowed);
  // Written back only after a successful save, so a load cannot shift the member through rounding.
  if (dx->m_bSaveAndValidate && result) value = paper / scale / factor;
  return result;
}

ATTRSHEET_CLASS int DDX_TextAngular(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                    int blank_allowed) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (!drawing) return ExchangeFailed(report, dx);
  return BlankAllowedReal(
      report, dx, edit, value, blank_allowed,
      [&](const char* text, double* v) { return DrawingStdTextToAngle(drawing, text, v, 0) != 0; },
      [&](double v, char* buffer, int32_t size) { return DrawingStdAngleToText(drawing, v, buffer, size, 0) != 0; });
}

ATTRSHEET_CLASS int DDX_TextRadians(int report, CDataExchange* dx, int id, double& value) {
  constexpr double kDegreesPerRadian = 57.29577951308232;
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  // The edit works in degrees: 1.5708 shows as about 90. HUGE_VAL stays infinite through both
  // factors, so the double overload still recognizes it.
  double degrees = value * kDegreesPerRadian;
  const int result = DDX_TextBlank(report, dx, id, degrees);
  if (dx->m_bSaveAndValidate && result) value = degrees * kRadiansPerDegree;
  return result;
}

namespace attrsheet {

int DDX_TextMixed(int report, CDataExchange* dx, int id, double& value) {
  if (dx->m_bSaveAndValidate) {
    HWND edit = dx->PrepareEditCtrl(id);
    value = 0.0;
    // An empty edit has to be caught here, because the double overload would return 0 and leave
    // value at 0.0. The marker is stored even when report, and so the result, is 0.
    if (WindowText(edit).empty()) {
      value = HUGE_VAL;
      return report;
    }
    return DDX_Text(report, dx, id, value);
  }
  if (value == HUGE_VAL) {
    CString empty;
    return DDX_Text(report, dx, id, empty);
  }
  // The limits are the smallest normal and the largest float, so the cast in the double overload
  // stays in range; 1e300 is shown as about 3.4e38. The held value is also written back to the
  // caller's variable.
  constexpr double kSmallest = 1.1754943508222875e-38;
  constexpr double kLargest = 3.4028234663852886e38;
  const double magnitude = std::fabs(value);
  if (magnitude < kSmallest)
    value = std::signbit(value) && value != 0 ? -kSmallest : kSmallest;
  else if (magnitude > kLargest)
    value = std::signbit(value) ? -kLargest : kLargest;
  return DDX_Text(report, dx, id, value);
}

int DDX_TextAngularMixed(int report, CDataExchange* dx, int id, double& angle, DrawingRecord* drawing) {
  HWND edit = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    const std::string text = WindowText(edit);
    if (text.empty()) {
      angle = HUGE_VAL;
      return report;
    }
    // A copy, so a text that does not read leaves the angle unchanged.
    double v = angle;
    if (!DrawingStdTextToAngle(drawing, text.c_str(), &v, 0)) return ExchangeFailed(report, dx);
    angle = v;
    return 1;
  }
  if (angle == HUGE_VAL) {
    SetWindowText(edit, "");
    return 0;
  }
  char buffer[64] = "";
  // A failed load is quiet whatever report says: the edit keeps its text and no prompt appears.
  if (!DrawingStdAngleToText(drawing, angle, buffer, sizeof buffer, 0)) return 0;
  SetWindowText(edit, buffer);
  return report ? 1 : 0;
}

}  // namespace attrsheet
