// The validation functions (DDV_): integer, real and text limits, angles
// in radians, font sizes and positive values; each checks on a save only.
#include <cstdio>
#include <string>

#include "exchange_internal.h"
#include "mfc/prompts.h"
#include "modlx40.h"

using namespace attrsheet;

namespace {

// Checks values against limits and reports a failure in the way the caller's report flag asks. On
// a load, or with a value inside its limits, the result is 1; otherwise the failure helpers get
// the prompt, or 0 is returned without one. Integers go through IntegerRange, which formats the
// limits with the given printf format, so that format must suit T. Reals go through
// CheckRealRange, which turns its limits into text at a fixed number of decimals. Both ends of a
// range are allowed.
template <class T>
int IntegerRange(int report, CDataExchange* dx, T value, T min, T max, const char* format) {
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return 1;
  char low[32], high[32];
  std::snprintf(low, sizeof low, format, min);
  std::snprintf(high, sizeof high, format, max);
  return RangeFailed(report, dx, AFX_IDP_PARSE_INT_RANGE, low, high);
}

std::string Limit(double value, int decimals) {
  char buffer[64] = "";
  DoubleToString(0, value, decimals, buffer, nullptr, 0, 1);
  return buffer;
}

}  // namespace

namespace attrsheet {
int RealRangeFailed(int report, CDataExchange* dx, double min, double max, int decimals, UINT prompt) {
  // Without the report flag nobody sees the limits, so they are not turned into text.
  if (!report) return 0;
  return RangeFailed(report, dx, prompt, Limit(min, decimals).c_str(), Limit(max, decimals).c_str());
}
int CheckRealRange(int report, CDataExchange* dx, double value, double min, double max, int decimals,
                   UINT prompt) {
  // A NaN fails both comparisons and is therefore refused on a save.
  if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return 1;
  return RealRangeFailed(report, dx, min, max, decimals, prompt);
}
}  // namespace attrsheet

namespace {
int RealRange(int report, CDataExchange* dx, double value, double min, double max, int decimals, UINT prompt) {
  return CheckRealRange(report, dx, value, min, max, decimals, prompt);
}
}  // namespace

ATTRSHEET_CLASS int DDV_MinMaxByte(int report, CDataExchange* dx, uint8_t value, uint8_t min, uint8_t max) {
  // The bytes are widened to unsigned, which is what "%u" expects.
  return IntegerRange<unsigned>(report, dx, value, min, max, "%u");
}
ATTRSHEET_CLASS int DDV_MinMaxInt(int report, CDataExchange* dx, int value, int min, int max) {
  return IntegerRange<int>(report, dx, value, min, max, "%d");
}
ATTRSHEET_CLASS int DDV_MinMaxUI2(int report, CDataExchange* dx, uint16_t value, uint16_t min, uint16_t max) {
  // A 16-bit unsigned value fits in an int, so 65535 is still shown as a positive number.
  return IntegerRange<int>(report, dx, value, min, max, "%d");
}
ATTRSHEET_CLASS int DDV_MinMaxLong(int report, CDataExchange* dx, LONG value, LONG min, LONG max) {
  return IntegerRange<int>(report, dx, value, min, max, "%d");
}
ATTRSHEET_CLASS int DDV_MinMaxUInt(int report, CDataExchange* dx, UINT value, UINT min, UINT max) {
  return IntegerRange<unsigned>(report, dx, value, min, max, "%u");
}
ATTRSHEET_CLASS int DDV_MinMaxDWord(int report, CDataExchange* dx, DWORD value, DWORD min, DWORD max) {
  return IntegerRange<unsigned>(report, dx, value, min, max, "%u");
}

ATTRSHEET_CLASS int DDV_MinMaxFloat(int report, CDataExchange* dx, float& value, float min, float max) {
  return RealRange(report, dx, value, min, max, 6, AFX_IDP_PARSE_REAL_RANGE);
}
ATTRSHEET_CLASS int DDV_MinMaxDouble(int report, CDataExchange* dx, double& value, double min, double max) {
  return RealRange(report, dx, value, min, max, 10, AFX_IDP_PARSE_REAL_RANGE);
}
ATTRSHEET_CLASS int DDV_Radians(int report, CDataExchange* dx, double& value) {
  // The bounds let ordinary angles of either sign through but refuse infinity. HUGE_VAL, which
  // marks an indeterminate value, thus fails this check on a save.
  return RealRange(report, dx, value, -1e38, 1e38, 10, IDS_ATTR_BAD_ANGLE);
}
ATTRSHEET_CLASS int DDV_FontSize(int report, CDataExchange* dx, double& value) {
  // The lower limit keeps out zero and negative sizes. It needs the ten decimals: at six, 1e-7
  // would be shown as zero.
  return RealRange(report, dx, value, 1e-7, 1e38, 10, IDS_ATTR_BAD_FONT_SIZE);
}

ATTRSHEET_CLASS int DDV_MaxChars(int report, CDataExchange* dx, CString& value, int count) {
  // A text of exactly count characters passes.
  if (!dx->m_bSaveAndValidate || value.GetLength() <= count) return 1;
  if (!report) return 0;
  CString text;
  const std::string n = std::to_string(count);
  AfxFormatString1(text, AFX_IDP_PARSE_STRING_SIZE, n.c_str());
  // The prompt contains the limit, so the finished text is passed on and the prompt id serves as
  // help id.
  return ExchangeFailedWith(report, dx, text, AFX_IDP_PARSE_STRING_SIZE);
}

ATTRSHEET_CLASS int DDV_PositiveValue(int report, CDataExchange* dx, double& value) {
  // Zero fails, as does NaN.
  if (!dx->m_bSaveAndValidate || value > 0) return 1;
  return ExchangeFailed(report, dx, IDS_ATTR_NOT_POSITIVE);
}
