// The library's dialog-data exchange (DDX_) and validation (DDV_)
// functions: the framework's set with a leading report flag and an int
// result, plus lengths and angles in the drawing's units, paper lengths,
// drawing-variable bound controls, table-bound pickers, the drawing scale,
// font size, font style and text effects; and the item helpers the pickers
// and pages share.
//
// Every exchange and check takes the report flag first: nonzero, a bad
// value shows its prompt (where it has one) and fails the exchange (focus
// back on the control, the rest of DoDataExchange aborted); 0, nothing is
// shown and the result is 0.  1 means the exchange was done.  On a plug-in
// page (run-time class exactly CGraphicPropertyPage) the members marked
// "skip" read nothing from a control the user has not changed (result 0).
#pragma once

#include <cstdint>

#include "mfc/dialog.h"
#include "propsheet/graphic_sheet.h"
#include "propsheet/propsheet.h"

struct TableRecord;
struct DrawingRecord;

// The library's own prompts.
#define IDS_ATTR_BAD_ANGLE 120
#define IDS_ATTR_BAD_FONT_SIZE 121
#define IDS_ATTR_NOT_POSITIVE 122
#define IDS_ATTR_BAD_SCALE 123
#define IDS_ATTR_STYLE_USED 124

// ---- integer and string text (skip: every integer member) ----
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, uint8_t& value);
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, int& value);
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, uint16_t& value);
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, UINT& value);
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, CString& value);
// An edit of blanks saves 0; a disabled edit is emptied on load.
ATTRSHEET_CLASS int DDX_TextBlank(int report, CDataExchange* dx, int id, UINT& value);

// ---- real text ----
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, float& value);
// HUGE_VAL shows "*****"; an empty edit leaves the value (result 0).
ATTRSHEET_CLASS int DDX_Text(int report, CDataExchange* dx, int id, double& value);
ATTRSHEET_CLASS int DDX_TextBlank(int report, CDataExchange* dx, int id, double& value);
// A length in the unit of the drawing's coordinate space (skip).
ATTRSHEET_CLASS int DDX_TextLinear(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                   double fallback, int unit_flag, int blank_allowed);
ATTRSHEET_CLASS int DDX_TextPaper(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                  int blank_allowed);
ATTRSHEET_CLASS int DDX_TextPaperMM(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                    int blank_allowed);
ATTRSHEET_CLASS int DDX_TextPaperWorld(int report, CDataExchange* dx, int id, double& value,
                                       DrawingRecord* drawing, double scale, int blank_allowed);
ATTRSHEET_CLASS int DDX_TextAngular(int report, CDataExchange* dx, int id, double& value, DrawingRecord* drawing,
                                    int blank_allowed);
ATTRSHEET_CLASS int DDX_TextRadians(int report, CDataExchange* dx, int id, double& value);

// ---- drawing-table variables ----
ATTRSHEET_CLASS int DDX_TextVarNumeric(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable,
                                       double min, double max);
ATTRSHEET_CLASS int DDX_TextVarInt(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable,
                                   int min, int max);
ATTRSHEET_CLASS int DDX_TextVarString(int report, CDataExchange* dx, int id, TableRecord* table,
                                      uint16_t variable);
ATTRSHEET_CLASS int DDX_TextVarDeviceInches(int report, CDataExchange* dx, int id, TableRecord* units,
                                            TableRecord* variables, uint16_t variable, double min, double max,
                                            UINT prompt);
ATTRSHEET_CLASS int DDX_RadioVarInt(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable);
ATTRSHEET_CLASS int DDX_RadioVarIntMap(int report, CDataExchange* dx, int id, TableRecord* table,
                                       uint16_t variable, const int* values, int count);
ATTRSHEET_CLASS int DDX_CheckVarInt(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable);
ATTRSHEET_CLASS int DDX_CBVarString(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable);
ATTRSHEET_CLASS int DDX_CBVarIndex(int report, CDataExchange* dx, int id, TableRecord* table, uint16_t variable,
                                   int first, int last, int fallback);
ATTRSHEET_CLASS int DDX_CBVarScale(int report, CDataExchange* dx, int id, DrawingRecord* drawing);

// ---- table-bound pickers and lists ----
ATTRSHEET_CLASS int DDX_LBTableIndex(int report, CDataExchange* dx, int id, UINT& value);
ATTRSHEET_CLASS int DDX_CBTableIndex(int report, CDataExchange* dx, int id, UINT& value);
ATTRSHEET_CLASS int DDX_CBTableColor(int report, CDataExchange* dx, int id, UINT& value);
ATTRSHEET_CLASS int DDX_CBTableLookupIndex(int report, CDataExchange* dx, int id, UINT& value);
// A combo of scale texts in descending order of value (skip).
ATTRSHEET_CLASS int DDX_CBScale(int report, CDataExchange* dx, int id, CString& text, TableRecord* table,
                                double* scale);
ATTRSHEET_CLASS int DDX_CBFontSize(int report, CDataExchange* dx, int id, double& value);
// Bits 0 (italic) and 1 (bold) of the pair.
ATTRSHEET_CLASS int DDX_CBFontStyle(int report, CDataExchange* dx, int id, DDP_BitField* pair);
// The five effect boxes 103 to 107 (strikethrough, hidden, all caps,
// underline, text box); a box in its third state keeps its mask bit.
ATTRSHEET_CLASS int DDX_ChkBoxEffects(int report, CDataExchange* dx, DDP_BitField* pair);

// ---- framework-compatible members ----
ATTRSHEET_CLASS int DDX_Check(int report, CDataExchange* dx, int id, int& value);
// The third state is 0xFFFF.
ATTRSHEET_CLASS int DDX_Check(int report, CDataExchange* dx, int id, uint16_t& value);
ATTRSHEET_CLASS int DDX_Radio(int report, CDataExchange* dx, int id, int& value);
ATTRSHEET_CLASS int DDX_Radio(int report, CDataExchange* dx, int id, uint16_t& value);
// values[0]: no button checked; values[1 + i]: button i; count includes values[0].
ATTRSHEET_CLASS int DDX_RadioMap(int report, CDataExchange* dx, int id, int& value, const int* values, int count);
ATTRSHEET_CLASS int DDX_LBString(int report, CDataExchange* dx, int id, CString& value);
ATTRSHEET_CLASS int DDX_LBStringExact(int report, CDataExchange* dx, int id, CString& value);
ATTRSHEET_CLASS int DDX_CBString(int report, CDataExchange* dx, int id, CString& value);
ATTRSHEET_CLASS int DDX_CBStringExact(int report, CDataExchange* dx, int id, CString& value);
ATTRSHEET_CLASS int DDX_LBIndex(int report, CDataExchange* dx, int id, int& value);
ATTRSHEET_CLASS int DDX_CBIndex(int report, CDataExchange* dx, int id, int& value);
ATTRSHEET_CLASS int DDX_Scroll(int report, CDataExchange* dx, int id, int& value);
ATTRSHEET_CLASS int DDX_Control(int report, CDataExchange* dx, int id, CWnd& control);

// ---- validation (checks on a save only) ----
ATTRSHEET_CLASS int DDV_MinMaxByte(int report, CDataExchange* dx, uint8_t value, uint8_t min, uint8_t max);
ATTRSHEET_CLASS int DDV_MinMaxInt(int report, CDataExchange* dx, int value, int min, int max);
ATTRSHEET_CLASS int DDV_MinMaxUI2(int report, CDataExchange* dx, uint16_t value, uint16_t min, uint16_t max);
ATTRSHEET_CLASS int DDV_MinMaxLong(int report, CDataExchange* dx, LONG value, LONG min, LONG max);
ATTRSHEET_CLASS int DDV_MinMaxUInt(int report, CDataExchange* dx, UINT value, UINT min, UINT max);
ATTRSHEET_CLASS int DDV_MinMaxDWord(int report, CDataExchange* dx, DWORD value, DWORD min, DWORD max);
ATTRSHEET_CLASS int DDV_MinMaxFloat(int report, CDataExchange* dx, float& value, float min, float max);
ATTRSHEET_CLASS int DDV_MinMaxDouble(int report, CDataExchange* dx, double& value, double min, double max);
ATTRSHEET_CLASS int DDV_MaxChars(int report, CDataExchange* dx, CString& value, int count);
ATTRSHEET_CLASS int DDV_Radians(int report, CDataExchange* dx, double& value);
ATTRSHEET_CLASS int DDV_FontSize(int report, CDataExchange* dx, double& value);
ATTRSHEET_CLASS int DDV_PositiveValue(int report, CDataExchange* dx, double& value);

// ---- item helpers ----
// The id of the first entry of that name in the table of the window's
// picker; 0 without a picker, a table or such an entry.
ATTRSHEET_API uint32_t LookupControlItem(HWND window, const char* name);
// Adds each entry's name (or, with the data flag, its data text) in id
// order, empty ones skipped; the number of items added.
ATTRSHEET_API int32_t FillComboTable(HWND combo, TableRecord* table, int32_t data_flag);
// Adds the first `count` '\n'-separated items of a string resource, empty
// ones skipped; the number added.
ATTRSHEET_API int32_t FillComboStringTable(HWND combo, UINT string_id, int32_t count);
// Adds per entry its name (flags bit 0) and its data text after a tab
// (bit 1); empty texts skipped; the number added.
ATTRSHEET_API int32_t FillListBoxTable(HWND list, TableRecord* table, int32_t flags);
