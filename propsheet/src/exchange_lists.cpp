// The exchange functions of lists, combos and buttons: table-bound picker
// items by key, colour or name, the scale combo, the font size, style and
// effects, the framework-compatible members, and the fill helpers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exchange_internal.h"
#include "mfc/afxmsg.h"
#include "modlx40.h"
#include "propsheet/pickers.h"
#include "propsheet/text_pickers.h"
#include "win/controls.h"
#include "win/dialog.h"

using namespace attrsheet;

namespace {

// Moves values between controls and the caller's variables, in the direction m_bSaveAndValidate
// gives: a save reads the control, a load selects an item or sets its text. The DDX functions
// return 1 even when there was nothing to exchange; failures go through ExchangeFailed, and
// DDX_CBScale and DDX_CBFontSize also return 0 for an unchanged control. Items of the table
// pickers start with eight hex digits and a tab, which the index functions search for. The fill
// helpers at the end return how many items the control accepted.
constexpr int kNameChars = 127;

uint32_t LeadingHex(const std::string& text) {
  // Cutting to eight digits keeps the number within 32 bits. Reading stops at the first character
  // that is not a hex digit, and text without leading digits gives 0.
  return static_cast<uint32_t>(std::strtoul(text.substr(0, 8).c_str(), nullptr, 16));
}

// The table of the picker object of a window, or null.
TableRecord* PickerTable(HWND window) {
  // The permanent map holds only windows with an attached object, so a plain system combo has no
  // table here. The casts then tell the combo pickers from the list pickers.
  CWnd* object = window ? CWnd::FromHandlePermanent(window) : nullptr;
  if (!object) return nullptr;
  if (auto* combo = dynamic_cast<CComboControl*>(object)) return combo->GetTable();
  if (auto* list = dynamic_cast<CListControl*>(object)) return list->GetTable();
  return nullptr;
}

std::string EntryName(TableRecord* table, uint16_t id, int chars) {
  // The zeroed buffer has one byte more than the limit for the terminator; if no name is written,
  // the result is empty.
  std::string name(static_cast<size_t>(chars) + 1, '\0');
  TableEntryGetName(table, id, name.data(), chars + 1);
  name.resize(std::strlen(name.c_str()));
  return name;
}

}  // namespace

ATTRSHEET_API uint32_t LookupControlItem(HWND window, const char* name) {
  TableRecord* table = PickerTable(window);
  if (!table || !name) return 0;
  uintptr_t it = 0;
  // The mask keeps the 16 bits of an entry id.
  return TableEntryGetIDFirst(table, &it, name) & 0xFFFFu;
}

ATTRSHEET_CLASS int DDX_LBTableIndex(int, CDataExchange* dx, int id, UINT& value) {
  HWND list = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    char key[16];
    std::snprintf(key, sizeof key, "%08x\t", value);
    // List box searches ignore case and match the start of an item, so "0000002a\t" finds
    // "0000002A\tWalls". If no item matches, the key is left as the window's text.
    if (SendMessage(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(key)) < 0) SetWindowText(list, key);
    return 1;
  }
  const auto selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  // Without a selection the caller's value stays as it was.
  if (selected < 0) return 1;
  std::string text;
  // An item that cannot be read falls back to the window text, where a load may have left the key.
  if (!ItemText(list, false, selected, kNameChars, &text)) text = WindowText(list, 8);
  value = LeadingHex(text);
  return 1;
}

ATTRSHEET_CLASS int DDX_CBTableIndex(int, CDataExchange* dx, int id, UINT& value) {
  HWND combo = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    char key[16];
    std::snprintf(key, sizeof key, "%08x\t", value);
    // A start of -1 searches from the first item. If the key is missing it becomes the combo's
    // text, where the window allows it, and a save can read it back from there.
    if (SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(key)) < 0)
      SetWindowText(combo, key);
    return 1;
  }
  const std::string text = WindowText(combo, 8);
  // An empty combo leaves the value alone instead of turning it into 0.
  if (!text.empty()) value = LeadingHex(text);
  return 1;
}

ATTRSHEET_CLASS int DDX_CBTableColor(int, CDataExchange* dx, int id, UINT& value) {
  HWND combo = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    std::string text = WindowText(combo, kPickerItemChars);
    if (!text.empty()) value = ParseControlItem(text.data());
    return 1;
  }
  int found = -1;
  // Compares parsed keys instead of the item's beginning, so the way the digits are written does
  // not matter. The walk runs from the last item up, so among equal keys the lowest one in the
  // list is selected. If none matches, found stays -1 and the selection is cleared.
  for (auto i = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)) - 1; i >= 0 && found < 0; --i) {
    std::string text;
    if (!ItemText(combo, true, i, kPickerItemChars, &text)) continue;
    // ParseControlItem removes the key from the text it is given, so it works on this local copy.
    // An item without a tab parses as 0.
    if (ParseControlItem(text.data()) == value) found = i;
  }
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  return 1;
}

ATTRSHEET_CLASS int DDX_CBTableLookupIndex(int, CDataExchange* dx, int id, UINT& value) {
  HWND combo = dx->PrepareCtrl(id);
  TableRecord* table = PickerTable(combo);
  // This exchange works by name and needs the picker's table; for a window without one nothing is
  // read or changed.
  if (!table) return 1;
  if (dx->m_bSaveAndValidate) {
    const std::string text = WindowText(combo, kNameChars);
    uintptr_t it = 0;
    if (!text.empty()) value = TableEntryGetIDFirst(table, &it, text.c_str()) & 0xFFFFu;
    return 1;
  }
  const uint16_t entry = static_cast<uint16_t>(value);
  // Neither id is looked up as an entry; both are shown as no selection. The test sees the low 16
  // bits of the value.
  if (entry == 0 || entry == 0xFFFF) {
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return 1;
  }
  const std::string name = EntryName(table, entry, kNameChars);
  const LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(name.c_str()));
  if (at >= 0)
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  else
    SetWindowText(combo, name.c_str());
  return 1;
}

ATTRSHEET_CLASS int DDX_CBScale(int report, CDataExchange* dx, int id, CString& text, TableRecord* table,
                                double* scale) {
  HWND combo = dx->PrepareCtrl(id);
  double value = 0;
  if (dx->m_bSaveAndValidate) {
    if (SkipUnchanged(dx, id)) return 0;
    text = WindowText(combo, 255).c_str();
    value = UnitsGetScaleValue(table, text);
    // A scale of 0 stands for text that could not be read as one. *scale keeps its old value, but
    // text has already taken the typed string.
    if (value == 0) return ExchangeFailed(report, dx, IDS_ATTR_BAD_SCALE);
    if (scale) *scale = value;
  } else {
    if (text.IsEmpty()) {
      if (!scale) return ExchangeFailed(report, dx);
      // Built at four places at least, without telling the table's
      // listeners of the passing change.
      TableSetIsNotifyChanges(table, 0);
      int32_t precision = 0;
      const bool had = TableGetIntVar(table, kVarLinearPrecision, &precision) != 0;
      if (had && precision < 4) TableSetIntVar(table, kVarLinearPrecision, 4);
      char buffer[256] = "";
      UnitsMakeScaleString(table, *scale, buffer, sizeof buffer);
      // The precision is put back before notifications are switched on again, so listeners hear of
      // neither change. A precision of 4 or more is not touched.
      if (had && precision < 4) TableSetIntVar(table, kVarLinearPrecision, precision);
      TableSetIsNotifyChanges(table, 1);
      text = buffer;
    }
    // The scale is read back from its text, so the caller's number agrees with what the combo
    // shows, even if the text was rounded.
    value = UnitsGetScaleValue(table, text);
    if (scale) *scale = value;
  }
  const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  int at = count;
  for (int i = 0; i < count; ++i) {
    std::string item;
    if (!ItemText(combo, true, i, -1, &item)) continue;
    double item_value = UnitsGetScaleValue(table, item.c_str());
    // The list runs from large to small, and this loop finds either the equal item or the place
    // for a new one. With 100, 10 and 1 in the list and a value of 5, the first two are passed and
    // 1 compares below, so the new item goes in at index 2.
    const int32_t order = DoubleVsDouble(&item_value, &value);
    if (order == 0) {
      SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      // An equal scale takes over the wording of the list item, and no second item is added for
      // it.
      text = item.c_str();
      return 1;
    }
    if (order < 0) {
      at = i;
      break;
    }
  }
  // An index of -1 appends the item. CB_INSERTSTRING does not sort even in a sorted combo, so the
  // place found above is kept.
  const LRESULT inserted = SendMessage(combo, CB_INSERTSTRING, static_cast<WPARAM>(at == count ? -1 : at),
                                       reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)));
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(inserted), 0);
  return 1;
}

ATTRSHEET_CLASS int DDX_CBFontSize(int report, CDataExchange* dx, int id, double& value) {
  HWND combo = dx->PrepareCtrl(id);
  auto* picker = dynamic_cast<CFontSizeControl*>(CWnd::FromHandlePermanent(combo));
  // The conversion between text and size belongs to the picker object, so a plain combo fails in
  // both directions.
  if (!picker) return ExchangeFailed(report, dx);
  if (dx->m_bSaveAndValidate) {
    if (SkipUnchanged(dx, id)) return 0;
    // Text that is empty leaves the size at HUGE_VAL, the indeterminate value, and the save still
    // returns 1.
    double size = HUGE_VAL;
    const auto selected = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    std::string text;
    if (selected >= 0)
      ItemText(combo, true, selected, 255, &text);
    else
      text = WindowText(combo, 255);
    if (!text.empty()) picker->ReConvertFontSize(text.c_str(), &size);
    value = size;
    return 1;
  }
  const double indeterminate = HUGE_VAL;
  // An indeterminate size has no text, so the combo is left as it is.
  if (DoubleVsDouble(&value, &indeterminate) == 0) return 1;
  char buffer[256] = "";
  if (!DrawingStdNumericToText(picker->GetDrawing(), value, buffer, sizeof buffer, 1))
    return ExchangeFailed(report, dx);
  LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buffer));
  // The index returned by CB_ADDSTRING is where the item ended up, so the selection is right in a
  // sorted combo too.
  if (at < 0) at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buffer));
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  return 1;
}

ATTRSHEET_CLASS int DDX_CBFontStyle(int, CDataExchange* dx, int id, DDP_BitField* pair) {
  HWND combo = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    FillFontDropDown(combo, nullptr);
    // The low two bits of value are the item index. If either of them is set in mask, the style is
    // mixed and nothing is selected.
    const int index = (pair->mask & 3) ? -1 : (pair->value & 3);
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return 1;
  }
  const auto selected = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
  if (selected < 0) return 1;
  pair->mask = static_cast<uint16_t>(pair->mask & ~3u);
  // Only the two style bits are replaced: value 0x0045 with item 2 selected becomes 0x0046. Their
  // mask bits were cleared just above because the choice is now definite. Without a selection the
  // pair stays unchanged.
  pair->value = static_cast<uint16_t>((pair->value & ~3u) | (static_cast<unsigned>(selected) & 3u));
  return 1;
}

ATTRSHEET_CLASS int DDX_ChkBoxEffects(int report, CDataExchange* dx, DDP_BitField* pair) {
  // Pairs each check box id with its bit, which has the same position in mask and value. A set
  // mask bit means the effect is mixed, whatever value holds.
  static constexpr struct {
    int box;
    uint16_t bit;
  } kEffects[] = {{103, 0x0004}, {104, 0x0008}, {105, 0x0040}, {106, 0x0100}, {107, 0x1000}};
  for (const auto& effect : kEffects) {
    HWND box = dx->PrepareCtrl(effect.box);
    if (!dx->m_bSaveAndValidate) {
      const WPARAM state = (pair->mask & effect.bit)    ? BST_INDETERMINATE
                           : (pair->value & effect.bit) ? BST_CHECKED
                                                        : BST_UNCHECKED;
      SendMessage(box, BM_SETCHECK, state, 0);
      continue;
    }
    uint16_t state = 0;
    DDX_Check(report, dx, effect.box, state);
    const bool third = state == 0xFFFF;
    // A definite state ends the mixed one. With mask 0x000C, checking box 104 leaves mask 0x0004
    // and sets 0x0008 in value. A box still in its third state with its mask bit set changes
    // neither field.
    if ((pair->mask & effect.bit) && !third) pair->mask = static_cast<uint16_t>(pair->mask & ~effect.bit);
    if (third && !(pair->mask & effect.bit)) {
      // A definite box clicked into its third state: taken as unchecked.
      SendMessage(box, BM_SETCHECK, BST_UNCHECKED, 0);
      state = 0;
    }
    if (state == 1)
      pair->value = static_cast<uint16_t>(pair->value | effect.bit);
    else if (state == 0)
      pair->value = static_cast<uint16_t>(pair->value & ~effect.bit);
  }
  return 1;
}

// ---- framework-compatible members ----

ATTRSHEET_CLASS int DDX_Check(int, CDataExchange* dx, int id, int& value) {
  // The call has no report argument, so it goes to the framework's own function of the same name.
  // Its failures leave by exception, which is why 1 can follow unconditionally; the other thin
  // wrappers work the same way.
  DDX_Check(dx, id, value);
  return 1;
}

ATTRSHEET_CLASS int DDX_Check(int, CDataExchange* dx, int id, uint16_t& value) {
  HWND box = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    const LRESULT state = SendMessage(box, BM_GETCHECK, 0, 0);
    value = state == BST_INDETERMINATE ? 0xFFFF : static_cast<uint16_t>(state);
    return 1;
  }
  // 0xFFFF stands for the third state; other values above 1 are loaded as unchecked, and the
  // caller's variable is changed to 0 too.
  if (value != 0xFFFF && value > 1) value = 0;
  SendMessage(box, BM_SETCHECK, value == 0xFFFF ? BST_INDETERMINATE : value, 0);
  return 1;
}

ATTRSHEET_CLASS int DDX_Radio(int, CDataExchange* dx, int id, int& value) {
  DDX_Radio(dx, id, value);
  return 1;
}

ATTRSHEET_CLASS int DDX_Radio(int, CDataExchange* dx, int id, uint16_t& value) {
  // The framework uses -1 for no button selected. 0xFFFF is turned into -1 here, and the cast
  // after a save turns it back.
  int index = value == 0xFFFF ? -1 : value;
  DDX_Radio(dx, id, index);
  if (dx->m_bSaveAndValidate) value = static_cast<uint16_t>(index);
  return 1;
}

// Here values[0] stands for no button selected, and button i has values[i + 1]; count includes
// that first entry. With {0, 10, 20} and count 3, loading 20 selects button 1, and a save without
// a selection gives 0. A value not in the table loads as no selection.
ATTRSHEET_CLASS int DDX_RadioMap(int report, CDataExchange* dx, int id, int& value, const int* values, int count) {
  if (!dx->m_bSaveAndValidate) {
    int index = -1;
    // Starts at the last button, so of two equal values the later button is selected.
    for (int i = count - 2; i >= 0 && index < 0; --i)
      if (values[1 + i] == value) index = i;
    DDX_Radio(dx, id, index);
    return 1;
  }
  int index = -1;
  DDX_Radio(dx, id, index);
  // Guards the table access below: a group with more buttons than the table covers would read past
  // its end.
  if (index < -1 || index > count - 2) return ExchangeFailed(report, dx);
  value = values[index + 1];
  return 1;
}

ATTRSHEET_CLASS int DDX_LBString(int, CDataExchange* dx, int id, CString& value) {
  DDX_LBString(dx, id, value);
  return 1;
}
ATTRSHEET_CLASS int DDX_LBStringExact(int, CDataExchange* dx, int id, CString& value) {
  DDX_LBStringExact(dx, id, value);
  return 1;
}
ATTRSHEET_CLASS int DDX_CBString(int, CDataExchange* dx, int id, CString& value) {
  HWND combo = dx->PrepareCtrl(id);
  // The low two style bits tell the combo's kind. Unless it is a drop-down list, it has an edit
  // field, and its text is read directly, up to 255 characters.
  if (dx->m_bSaveAndValidate && (GetWindowLongPtr(combo, GWL_STYLE) & 0x0003) != CBS_DROPDOWNLIST) {
    value = WindowText(combo, 255).c_str();
    return 1;
  }
  DDX_CBStringExact(dx, id, value);
  return 1;
}
ATTRSHEET_CLASS int DDX_CBStringExact(int, CDataExchange* dx, int id, CString& value) {
  HWND combo = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    DDX_CBStringExact(dx, id, value);
    return 1;
  }
  // An item that is not there leaves the selection as it is.
  const LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
  if (at >= 0) SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  return 1;
}
ATTRSHEET_CLASS int DDX_LBIndex(int, CDataExchange* dx, int id, int& value) {
  DDX_LBIndex(dx, id, value);
  return 1;
}
ATTRSHEET_CLASS int DDX_CBIndex(int, CDataExchange* dx, int id, int& value) {
  DDX_CBIndex(dx, id, value);
  return 1;
}
ATTRSHEET_CLASS int DDX_Scroll(int, CDataExchange* dx, int id, int& value) {
  DDX_Scroll(dx, id, value);
  return 1;
}
ATTRSHEET_CLASS int DDX_Control(int, CDataExchange* dx, int id, CWnd& control) {
  DDX_Control(dx, id, control);
  return 1;
}

// ---- fill helpers ----

ATTRSHEET_API int32_t FillComboTable(HWND combo, TableRecord* table, int32_t data_flag) {
  if (!combo || !table) return 0;
  int32_t added = 0;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    std::string text;
    // With the flag set, each entry's data is read as zero-terminated text, so the table's data
    // must begin with a string. Otherwise the name is used, up to 63 characters.
    if (data_flag) {
      const auto* data = reinterpret_cast<const char*>(TableEntryGetData(table, id));
      if (!data) continue;
      text = data;
    } else {
      text = EntryName(table, id, 63);
    }
    if (text.empty()) continue;
    if (SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())) >= 0) ++added;
  }
  return added;
}

ATTRSHEET_API int32_t FillComboStringTable(HWND combo, UINT string_id, int32_t count) {
  CString list;
  if (!combo || !list.LoadString(string_id)) return 0;
  const std::string all(static_cast<LPCSTR>(list));
  int32_t added = 0;
  size_t start = 0;
  // The count limits the pieces looked at, not the items added, so empty pieces use it up.
  // "A\n\nB" with count 3 adds A and B and returns 2; with count 2 only A is added. After the last
  // piece start lies beyond the text and ends the loop.
  for (int32_t i = 0; i < count && start <= all.size(); ++i) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(start, end - start);
    if (!item.empty() && SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())) >= 0) ++added;
    start = end + 1;
  }
  return added;
}

ATTRSHEET_API int32_t FillListBoxTable(HWND list, TableRecord* table, int32_t flags) {
  if (!list || !table) return 0;
  int32_t added = 0;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    std::string text;
    if (flags & 1) text = EntryName(table, id, kNameChars);
    const auto* data = reinterpret_cast<const char*>(TableEntryGetData(table, id));
    // Bit 1 asks for the name and bit 2 for the data; with both, the item reads name, tab, data.
    // The tab is left out when there is no name, and an entry giving no text at all is skipped, so
    // flags without these bits add nothing.
    if ((flags & 2) && data && *data) {
      if (!text.empty()) text += '\t';
      text += data;
    }
    if (text.empty()) continue;
    if (SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())) >= 0) ++added;
  }
  return added;
}
