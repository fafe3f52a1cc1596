// The DXF import and export option dialogs and DXFSETUP.  Each dialog works
// on a module record loaded when DXFSETUP runs; OK saves it to the host's
// INI file.  Typed colour components are clamped with a beep and the edit
// put right; the put-back text's own change notice is valid and changes
// nothing further.
#include "dxf_dialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comctl/common.h"
#include "comctl/updown.h"
#include "dxf_exports.h"
#include "filters/descriptor.h"
#include "filters/dialog_help.h"
#include "filters/rgb.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/ui.h"

namespace dxf {

namespace {

// Runs the two modal option dialogs over the shared records g_import and g_export. RunDxfSetup
// notes the application and INI path, loads one record and opens its dialog; the dialog procedures
// then pass messages to helpers that move values between controls and record. Colours, decimals
// and the block choice are written to the record as they change, while check boxes and units are
// gathered on OK, just before saving. Cancel skips the save but does not undo changes already made
// in memory.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

// The dialog procedures get no application argument, so RunDxfSetup leaves it here for the buttons
// that restore defaults.
AppRecord* g_app = nullptr;
char g_ini[260] = {};
DxfImportOptions g_import;
DxfExportOptions g_export;

// Import dialog controls.
constexpr int kColourList = 1006, kFirstSwatch = 1008, kLastSwatch = 1023;
constexpr int kEdits[3] = {1024, 1025, 1026}, kBars[3] = {1027, 1028, 1029};
constexpr int kCurrentSwatch = 1031, kImportDefaults = 1030, kImportOk = 1032, kUnits = 1038;
struct FlagBox {
  int id;
  int16_t bit;
};
constexpr FlagBox kImportBoxes[] = {{1033, 0x1},  {1034, 0x2},  {1035, 0x4},
                                    {1036, 0x8},  {1037, 0x10}, {1044, static_cast<int16_t>(0x8000)}};
// Export dialog controls.
constexpr int kDecimals = 1000, kDecimalsSpin = 1049, kBlockList = 1004, kExportDefaults = 1005;
constexpr FlagBox kExportBoxes[] = {{1045, 0x1}, {1039, 0x2}, {1040, 0x4}, {1041, 0x8},
                                    {1042, 0x10}, {1043, 0x20}, {1046, 0x40}};
constexpr int kHelp = 9;

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

// A typed number: false when the text is not one (blanks around it and a
// sign allowed); values beyond 32 bits are held at the nearest bound.
bool ParseNumber(const char* text, int32_t* out) {
  // strtoll leaves errno alone on success, so an old ERANGE would otherwise be taken for this
  // call's result.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  if (errno == ERANGE || v > INT32_MAX) *out = INT32_MAX;
  else if (v < INT32_MIN) *out = INT32_MIN;
  else *out = static_cast<int32_t>(v);
  return true;
}

// With no selection the list answers a negative value, and row 0 is used, so callers can index the
// map without a check. Row i stands for DXF colour i + 1.
int SelectedColour(HWND d) {
  const LRESULT i = SendDlgItemMessage(d, kColourList, LB_GETCURSEL, 0, 0);
  return i >= 0 && i < 255 ? static_cast<int>(i) : 0;
}

void Redraw(HWND d, int id) {
  if (HWND w = GetDlgItem(d, id)) InvalidateRect(w, nullptr, TRUE);
}

// The selected DXF colour in the scroll bars, edits and swatch.
void ShowColour(HWND d) {
  const qv::filters::RgbParts c = qv::filters::SplitRGB(g_import.colours.map[SelectedColour(d)]);
  const int32_t parts[3] = {c.red, c.green, c.blue};
  for (int i = 0; i < 3; ++i) {
    SetScrollPos(GetDlgItem(d, kBars[i]), SB_CTL, parts[i], TRUE);
    // Setting the text makes the edit send EN_CHANGE, which leads to EditChanged; it finds the
    // number already in the map and stores nothing.
    SetDlgItemInt(d, kEdits[i], static_cast<UINT>(parts[i]), FALSE);
  }
  Redraw(d, kCurrentSwatch);
}

void StoreComponent(HWND d, int which, int32_t value) {
  // The colour is split afresh from the map so that the other two components survive the
  // repacking.
  qv::filters::RgbParts c = qv::filters::SplitRGB(g_import.colours.map[SelectedColour(d)]);
  int32_t* parts[3] = {&c.red, &c.green, &c.blue};
  *parts[which] = value;
  g_import.colours.map[SelectedColour(d)] = qv::filters::PackRGB(c.red, c.green, c.blue);
  Redraw(d, kCurrentSwatch);
}

void ShowImport(HWND d) {
  for (const FlagBox& b : kImportBoxes) Check(d, b.id, (g_import.flags & b.bit) != 0);
  SendDlgItemMessage(d, kUnits, CB_SETCURSEL, static_cast<WPARAM>(g_import.units), 0);
  ShowColour(d);
}

void InitImport(HWND d) {
  // Row order matters: number n must sit at row n - 1, because SelectedColour uses the row as the
  // map index.
  for (int n = 1; n <= 255; ++n) {
    char text[16];
    std::snprintf(text, sizeof text, "  %d", n);
    SendDlgItemMessage(d, kColourList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // A row must be selected before ShowImport, which shows the colour of the selected row.
  SendDlgItemMessage(d, kColourList, LB_SETCURSEL, 0, 0);
  for (int i = 0; i < 3; ++i) SetScrollRange(GetDlgItem(d, kBars[i]), SB_CTL, 0, 255, FALSE);
  // The combo box is filled before ShowImport, since a unit can be selected only once its row
  // exists.
  for (const std::string& unit : g_import.unit_list)
    SendDlgItemMessage(d, kUnits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit.c_str()));
  ShowImport(d);
}

// A change in one of the component edits.
void EditChanged(HWND d, int which) {
  char text[64] = {};
  GetDlgItemText(d, kEdits[which], text, sizeof text);
  const qv::filters::RgbParts c = qv::filters::SplitRGB(g_import.colours.map[SelectedColour(d)]);
  const int32_t current[3] = {c.red, c.green, c.blue};
  int32_t typed = 0;
  // An emptied edit also counts as no number, so deleting the last digit brings the stored
  // component back.
  if (!ParseNumber(text, &typed)) {
    SetDlgItemInt(d, kEdits[which], static_cast<UINT>(current[which]), FALSE);
    return;
  }
  int32_t parts[3] = {current[0], current[1], current[2]};
  parts[which] = typed;
  const bool clamped = qv::filters::ClampRGB(&parts[0], &parts[1], &parts[2]) > 0;
  // The put-back text sends EN_CHANGE at once, so a nested call handles the clamped value first;
  // this call then goes on with that same value.
  if (clamped) SetDlgItemInt(d, kEdits[which], static_cast<UINT>(parts[which]), FALSE);
  SetScrollPos(GetDlgItem(d, kBars[which]), SB_CTL, parts[which], TRUE);
  if (parts[which] != current[which]) StoreComponent(d, which, parts[which]);
}

void Scrolled(HWND d, HWND bar, int code, int position) {
  int which = -1;
  // The bar is recognised by its window handle, and scroll messages from any other control are
  // ignored.
  for (int i = 0; i < 3; ++i)
    if (GetDlgItem(d, kBars[i]) == bar) which = i;
  if (which < 0) return;
  // A scroll bar control does not move its own thumb, so the new place is worked out from the old
  // one and set below.
  int v = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINELEFT: v -= 1; break;
    case SB_LINERIGHT: v += 1; break;
    case SB_PAGELEFT: v -= 10; break;
    case SB_PAGERIGHT: v += 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = position; break;
    case SB_LEFT: v = 0; break;
    case SB_RIGHT: v = 255; break;
    default: return;
  }
  // Steps near an end are held in range: a page right from 250 gives 260, which becomes 255.
  v = v < 0 ? 0 : v > 255 ? 255 : v;
  SetScrollPos(bar, SB_CTL, v, TRUE);
  // The map is updated before the edit text, so the change notice that the text causes finds
  // nothing new to store.
  StoreComponent(d, which, v);
  SetDlgItemInt(d, kEdits[which], static_cast<UINT>(v), FALSE);
}

void ImportOk(HWND d) {
  // The mask keeps bits 6 to 14, which have no box here, and clears the rest for the loop to set
  // again. Bit 0x20 has no box either, so it ends up off: the default 0x803E with its boxes
  // untouched is saved as 0x801E.
  int16_t flags = static_cast<int16_t>(g_import.flags & ~static_cast<int16_t>(0x803F));
  for (const FlagBox& b : kImportBoxes)
    if (Checked(d, b.id)) flags = static_cast<int16_t>(flags | b.bit);
  g_import.flags = static_cast<int16_t>(flags & ~0x20);
  const LRESULT unit = SendDlgItemMessage(d, kUnits, CB_GETCURSEL, 0, 0);
  // No chosen unit is saved as row 0.
  g_import.units = unit >= 0 ? static_cast<int32_t>(unit) : 0;
  SaveDxfImportOptions(g_ini, g_import);
}

void ShowExport(HWND d) {
  for (const FlagBox& b : kExportBoxes) Check(d, b.id, (g_export.flags & b.bit) != 0);
  SendDlgItemMessage(d, kDecimalsSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(g_export.decimals));
  SetDlgItemInt(d, kDecimals, static_cast<UINT>(g_export.decimals), FALSE);
  SendDlgItemMessage(d, kBlockList, LB_SETCURSEL, static_cast<WPARAM>(g_export.block), 0);
}

void InitExport(HWND d) {
  // Boxes 1039 to 1043 are shown but cannot be changed. They keep their check marks, so ExportOk
  // reads back the bits 0x2 to 0x20 as they were loaded.
  for (int id = 1039; id <= 1043; ++id)
    if (HWND w = GetDlgItem(d, id)) EnableWindow(w, FALSE);
  // The spin range matches the 1 to 16 that DecimalsChanged accepts for typed text.
  SendDlgItemMessage(d, kDecimalsSpin, UDM_SETRANGE32, 1, 16);
  for (const std::string& name : g_export.block_list)
    SendDlgItemMessage(d, kBlockList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  ShowExport(d);
}

void DecimalsChanged(HWND d) {
  char text[64] = {};
  GetDlgItemText(d, kDecimals, text, sizeof text);
  int32_t v = 0;
  // Each keystroke is judged by itself: a value in range is stored at once, while 0, 17 or an
  // emptied edit is replaced by the last accepted number.
  if (ParseNumber(text, &v) && v >= 1 && v <= 16) {
    g_export.decimals = v;
    return;
  }
  SetDlgItemInt(d, kDecimals, static_cast<UINT>(g_export.decimals), FALSE);
}

void ExportOk(HWND d) {
  // 0x7F covers the seven boxes; higher bits pass through unchanged.
  int16_t flags = static_cast<int16_t>(g_export.flags & ~0x7F);
  for (const FlagBox& b : kExportBoxes)
    if (Checked(d, b.id)) flags = static_cast<int16_t>(flags | b.bit);
  g_export.flags = flags;
  SaveDxfExportOptions(g_ini, g_export);
}

// OK (saving first), Cancel and Help, alike in both dialogs; false for any
// other command.
bool EndOrHelp(HWND d, int id, int ok_id, void (*save)(HWND), uint32_t help) {
  if (id == ok_id) {
    // Saving comes before EndDialog because the save routines still read the controls. The 1 given
    // to EndDialog is what RunDxfSetup reports as success.
    save(d);
    EndDialog(d, 1);
  } else if (id == IDCANCEL) {
    EndDialog(d, 0);
  } else if (id == kHelp) {
    qv::filters::SendHelpRequest(d, help);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// This refers to the live record, so after a Cancel it can still show colours that were never
// saved.
const DxfImportOptions& ImportDialogOptions() { return g_import; }
const DxfExportOptions& ExportDialogOptions() { return g_export; }

int32_t RunDxfSetup(AppRecord* app, int32_t import) {
  g_app = app;
  g_ini[0] = 0;
  // The path buffer is offered one byte short, so its last byte stays zero and ends the text.
  if (!app || !AppGetINIFileName(app, g_ini, sizeof g_ini - 1) || !g_ini[0]) return 0;
  // The common control classes must be registered before a dialog whose template uses one, such as
  // the decimals spin, can be created.
  InitCommonControls();
  INT_PTR r;
  if (import) {
    LoadDxfImportOptions(app, g_import, false);
    r = DialogBoxParam(Module(), "IDD_DLGIMPORT", GetActiveWindow(), &ImpDlgP, 0);
  } else {
    LoadDxfExportOptions(app, g_export, false);
    r = DialogBoxParam(Module(), "IDD_DIALOG1", GetActiveWindow(), &ExpDlgP, 0);
  }
  // A dialog that could not be created answers 0 or -1, and both are reported like a Cancel.
  return r == 1 ? 1 : 0;
}

}  // namespace dxf

using namespace dxf;

DXF_EXPORT INT_PTR ImpDlgP(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      InitImport(d);
      return 1;
    case WM_HELP:
      qv::filters::SendHelpRequest(d, kImportHelpContext);
      return 1;
    case WM_HSCROLL:
      Scrolled(d, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<int16_t>(HIWORD(wparam)));
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item) return 0;
      const int id = static_cast<int>(item->CtlID);
      if (id >= kFirstSwatch && id <= kLastSwatch) {
        // The swatch ids run in palette order, so 1008 paints entry 0 and 1023 entry 15.
        qv::filters::PaintColorSwatch(item->hwndItem, item->hDC, g_import.colours.palette[id - kFirstSwatch]);
        return 1;
      }
      if (id == kCurrentSwatch) {
        qv::filters::PaintColorSwatch(item->hwndItem, item->hDC, g_import.colours.map[SelectedColour(d)]);
        return 1;
      }
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if (id >= kFirstSwatch && id <= kLastSwatch) {
        if (code == BN_CLICKED) {
          // A click copies the palette colour into the selected DXF number; the palette itself
          // stays as it is.
          g_import.colours.map[SelectedColour(d)] = g_import.colours.palette[id - kFirstSwatch];
          ShowColour(d);
        }
        return 1;
      }
      for (int i = 0; i < 3; ++i)
        if (id == kEdits[i]) {
          if (code == EN_CHANGE) EditChanged(d, i);
          return 1;
        }
      switch (id) {
        case kColourList:
          if (code == LBN_SELCHANGE) ShowColour(d);
          return 1;
        case kImportDefaults:
          // The defaults change only the record and the controls; the INI file keeps its old
          // values until OK.
          MakeDxfDefaultColours(g_app, g_import, DxfWindowColour());
          g_import.flags = kDefaultImportOptions;
          g_import.units = 0;
          // Selecting a row from code sends no LBN_SELCHANGE, so ShowImport has to refresh the
          // colour controls afterwards.
          SendDlgItemMessage(d, kColourList, LB_SETCURSEL, 0, 0);
          ShowImport(d);
          return 1;
        default:
          return EndOrHelp(d, id, kImportOk, &ImportOk, kImportHelpContext) ? 1 : 0;
      }
    }
    case WM_DESTROY:
      // The names have served to fill the combo box, and on OK the save has already run by the
      // time the window is destroyed.
      g_import.unit_list.clear();
      return 0;
    default:
      return 0;
  }
}

DXF_EXPORT INT_PTR ExpDlgP(HWND d, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitExport(d);
      return 1;
    case WM_HELP:
      qv::filters::SendHelpRequest(d, kExportHelpContext);
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case kDecimals:
          if (code == EN_CHANGE) DecimalsChanged(d);
          return 1;
        case kBlockList:
          if (code == LBN_SELCHANGE) {
            const LRESULT i = SendDlgItemMessage(d, kBlockList, LB_GETCURSEL, 0, 0);
            // ExportOk does not ask the list again, so the choice has to be recorded here.
            if (i >= 0) g_export.block = static_cast<int32_t>(i);
          }
          return 1;
        case kExportDefaults:
          // The flag is true here and false in RunDxfSetup, which is how this button asks for
          // defaults in place of the saved options.
          LoadDxfExportOptions(g_app, g_export, true);
          ShowExport(d);
          return 1;
        default:
          return EndOrHelp(d, id, IDOK, &ExportOk, kExportHelpContext) ? 1 : 0;
      }
    }
    case WM_DESTROY:
      g_export.block_list.clear();
      return 0;
    default:
      return 0;
  }
}

DXF_EXPORT int32_t DXFSETUP(AppRecord* app, int32_t import) {
  // An exception must not cross the exported entry into the host; it is answered with 0, the same
  // as a Cancel.
  try {
    return RunDxfSetup(app, import);
  } catch (...) {
    return 0;
  }
}
