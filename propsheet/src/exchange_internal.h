// What the library's exchange functions share: the failure path of the
// report flag, the unchanged-control skip, bounded control texts, and the
// two exchanges of the stock pages that are not exported.
#pragma once

#include <string>

#include "propsheet/exchange.h"

namespace attrsheet {

// With the report flag: the prompt (when there is one) in the framework's
// message box and the exchange failed; without it 0.
int ExchangeFailed(int report, CDataExchange* dx, UINT prompt = 0);
// A prepared text shown in an exclamation box with the prompt as help id,
// then the exchange failed (report flag) or 0.
int ExchangeFailedWith(int report, CDataExchange* dx, const CString& text, UINT help);
// The range prompt with the two limits put in.
int RangeFailed(int report, CDataExchange* dx, UINT prompt, const char* min, const char* max);
// The real range prompt with its limits at `decimals` places, the exchange
// failed (report flag); else 0.
int RealRangeFailed(int report, CDataExchange* dx, double min, double max, int decimals, UINT prompt);
// The real range check on a save, its limits shown at `decimals` places: 1
// inside, else the prompt (report flag) or 0.
int CheckRealRange(int report, CDataExchange* dx, double value, double min, double max, int decimals,
                    UINT prompt);
// True on a save of a plug-in page's control the user has not changed.
bool SkipUnchanged(CDataExchange* dx, int id);
// At most `limit` characters of a window's text (all with limit < 0).
std::string WindowText(HWND window, int limit = -1);
// True when the text holds only blanks and tabs.
bool OnlyBlanks(const std::string& text);
// A real shown as the float member shows it (six decimals).
std::string FloatText(double value);
// The text of a combo or list item read at its own length, cut to `limit`;
// false when the item cannot be read.
bool ItemText(HWND control, bool combo, int index, int limit, std::string* text);
// The drawing's variable table, or null.
TableRecord* DrawingVariables(DrawingRecord* drawing);

// A scale or similar real of a stock page: an empty edit is the
// indeterminate value (HUGE_VAL, result the report flag); loading holds
// the value to the float range by its magnitude first.
int DDX_TextMixed(int report, CDataExchange* dx, int id, double& value);
// An angle in the drawing's angular system, empty for HUGE_VAL.
int DDX_TextAngularMixed(int report, CDataExchange* dx, int id, double& angle, DrawingRecord* drawing);

constexpr uint16_t kVarPaperUnit1 = 20532;  // $LUPAPER1
constexpr uint16_t kVarWorldUnit = 20531;   // $LUNAME
constexpr uint16_t kVarLinearPrecision = 20529;  // $LUPREC
constexpr uint16_t kMillimetres = 0;

}  // namespace attrsheet
