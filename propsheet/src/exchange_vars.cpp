// The exchange functions bound to drawing-table variables: numbers,
// integers, strings, device inches, radio groups, check boxes, combo texts
// and indexes and the drawing scale.  A variable is written only after its
// value has passed every check.
#include "exchange_internal.h"
#include "mfc/prompts.h"
#include "modlx40.h"
#include "win/controls.h"

using namespace attrsheet;

// Couples controls to table variables by way of a local value. On a load the variable is fetched
// into the local and handed to the matching control exchange; on a save the control fills the
// local, which is range-checked where bounds apply and then written to the table. A 0 from the
// text exchange ends the save before the write, whether the text was bad or the edit was empty or
// unchanged. Bounds count only when max is greater than min, so passing equal bounds turns the
// check off.
ATTRSHEET_CLASS int DDX_TextVarNumeric(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable,
                                       double min, double max) {
  double value = 0.0;
  if (!dx->m_bSaveAndValidate) {
    TableGetNumericVar(table, variable, &value);
    return DDX_Text(report, dx, id, value);
  }
  if (!DDX_Text(report, dx, id, value)) return 0;
  if (max > min && !DDV_MinMaxDouble(report, dx, value, min, max)) return 0;
  TableSetNumericVar(table, variable, value);
  return 1;
}

ATTRSHEET_CLASS int DDX_TextVarInt(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable,
                                   int min, int max) {
  int32_t value = 0;
  if (!dx->m_bSaveAndValidate) {
    TableGetIntVar(table, variable, &value);
    return DDX_Text(report, dx, id, value);
  }
  // Also 0 for an edit SkipUnchanged passes over, so on such a page an untouched field leaves its
  // variable alone.
  if (!DDX_Text(report, dx, id, value)) return 0;
  // Equal or reversed bounds mean no limit, so 0 and 0 accept every integer.
  if (min < max && !DDV_MinMaxLong(report, dx, value, min, max)) return 0;
  TableSetIntVar(table, variable, value);
  return 1;
}

ATTRSHEET_CLASS int DDX_TextVarString(int report, CDataExchange* dx, int id, TableRecord* table,
                                      uint16_t variable) {
  CString text;
  if (dx->m_bSaveAndValidate) {
    if (!DDX_Text(report, dx, id, text)) return 0;
    // The string exchange returns 1 for an empty edit too, so clearing the field stores an empty
    // string.
    TableSetStringVar(table, variable, text);
    return 1;
  }
  // Starts empty, so the edit is cleared if the getter writes nothing.
  char buffer[128] = "";
  TableGetStringVar(table, variable, buffer, sizeof buffer);
  text = buffer;
  return DDX_Text(report, dx, id, text);
}

ATTRSHEET_CLASS int DDX_TextVarDeviceInches(int report, CDataExchange* dx, int id, TableRecord* units,
                                            TableRecord* variables, uint16_t variable, double min, double max,
                                            UINT prompt) {
  constexpr double kMmPerInch = 25.4;
  constexpr double kInchPerMm = 0.03937007874015748;
  HWND edit = dx->PrepareEditCtrl(id);
  if (!units) return ExchangeFailed(report, dx);
  if (!dx->m_bSaveAndValidate) {
    double inches = 0.025;
    // The variable is in inches but is shown in the paper unit, with millimetres in between. If it
    // cannot be read, 0.025 is used, which goes to the converter as 0.025 * 25.4 = 0.635 mm.
    if (!TableGetNumericVar(variables, variable, &inches)) inches = 0.025;
    char buffer[256] = "";
    if (UnitsNumericToTextEx(units, kMillimetres, kVarPaperUnit1, inches * kMmPerInch, buffer, sizeof buffer,
                             nullptr, 1) <= 0)
      return ExchangeFailed(report, dx);
    CString text(buffer);
    // The text is already formatted, so it goes through the string overload, which writes it as it
    // stands.
    return DDX_Text(report, dx, id, text);
  }
  if (SkipUnchanged(dx, id)) return 0;
  const std::string text = WindowText(edit, 255);
  double mm = 0;
  if (!UnitsTextToNumericEx(units, kVarPaperUnit1, kMillimetres, text.c_str(), &mm)) {
    if (!report) return 0;
    // With limits in force, an unreadable text gets the same range message as a number outside
    // them; the parse prompt is left for fields without limits.
    if (max > min) return RealRangeFailed(report, dx, min, max, 15, prompt);
    return ExchangeFailed(report, dx, AFX_IDP_PARSE_REAL);
  }
  const double inches = mm * kInchPerMm;
  // min and max are in inches, so the check has to follow the conversion: an entry of 25.4 mm is
  // compared as 1.
  if (max > min && !CheckRealRange(report, dx, inches, min, max, 15, prompt)) return 0;
  TableSetNumericVar(variables, variable, inches);
  return 1;
}

ATTRSHEET_CLASS int DDX_RadioVarInt(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable) {
  int32_t value = 0;
  if (dx->m_bSaveAndValidate) {
    DDX_Radio(report, dx, id, value);
    TableSetIntVar(table, variable, value);
    return 1;
  }
  // A failed read is set back to 0, so the group never shows a value the getter may have left half
  // done.
  if (!TableGetIntVar(table, variable, &value)) value = 0;
  return DDX_Radio(report, dx, id, value);
}

ATTRSHEET_CLASS int DDX_RadioVarIntMap(int report, CDataExchange* dx, int id, TableRecord* table,
                                       uint16_t variable, const int* values, int count) {
  int32_t value = 0;
  // A save skips the read and enters the map with 0; the stored variable plays no part in it.
  if (!dx->m_bSaveAndValidate && !TableGetIntVar(table, variable, &value)) value = 0;
  // Stops a save whose selection could not be mapped before the variable is touched.
  if (!DDX_RadioMap(report, dx, id, value, values, count)) return 0;
  if (dx->m_bSaveAndValidate) TableSetIntVar(table, variable, value);
  return 1;
}

ATTRSHEET_CLASS int DDX_CheckVarInt(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable) {
  int32_t value = 0;
  if (dx->m_bSaveAndValidate) {
    DDX_Check(report, dx, id, value);
    TableSetIntVar(table, variable, value);
    return 1;
  }
  if (!TableGetIntVar(table, variable, &value)) value = 0;
  return DDX_Check(report, dx, id, value);
}

ATTRSHEET_CLASS int DDX_CBVarString(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable) {
  CString text;
  if (dx->m_bSaveAndValidate) {
    // Tested before the combo is read, so an unchanged control rewrites nothing.
    if (SkipUnchanged(dx, id)) return 0;
    DDX_CBString(report, dx, id, text);
    TableSetStringVar(table, variable, text);
    return 1;
  }
  char buffer[256] = "";
  TableGetStringVar(table, variable, buffer, sizeof buffer);
  text = buffer;
  return DDX_CBString(report, dx, id, text);
}

ATTRSHEET_CLASS int DDX_CBVarIndex(int, CDataExchange* dx, int id, TableRecord* table, uint16_t variable, int first,
                                   int last, int fallback) {
  HWND combo = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    int32_t value = fallback;
    if (!TableGetIntVar(table, variable, &value)) value = fallback;
    // Item 0 stands for `first`: with first 1, a value of 3 selects item 2. The value is not
    // checked against the list; an index the combo does not have, such as -1 for a value of 0,
    // clears the selection.
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(value - first), 0);
    return 1;
  }
  const auto index = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
  int value = fallback;
  // With first 1 and last 5, item 4 stores 5, while item 5 would give 6 and stores the fallback
  // instead. No selection comes back as -1 and stores the fallback too.
  if (index >= 0 && first + index >= first && first + index <= last) value = first + index;
  TableSetIntVar(table, variable, value);
  return 1;
}

ATTRSHEET_CLASS int DDX_CBVarScale(int report, CDataExchange* dx, int id, DrawingRecord* drawing) {
  dx->PrepareCtrl(id);
  TableRecord* table = DrawingVariables(drawing);
  // Both directions need the variables table for DDX_CBScale, so a missing one fails before
  // anything is read or shown.
  if (!table) return ExchangeFailed(report, dx);
  CString text;
  if (dx->m_bSaveAndValidate) {
    if (SkipUnchanged(dx, id)) return 0;
    // Only a text that gives a scale is stored.
    if (DDX_CBScale(report, dx, id, text, table, nullptr)) DrawingSetScaleString(drawing, text);
    // Returns 1 even when the text gave no scale and the drawing kept its old one.
    return 1;
  }
  char buffer[256] = "";
  DrawingGetScaleString(drawing, buffer, sizeof buffer);
  text = buffer;
  DDX_CBScale(report, dx, id, text, table, nullptr);
  return 1;
}
