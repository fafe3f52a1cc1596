// EHPGLSETUP's two dialogs.  Dialog 140 (ImpDlgP) works on the module's
// copy of the import settings and a current pen; OK writes the seven pen
// keys.  A typed component that is no number, or had to be clamped (with a
// beep), is put back into its edit; the put-back text's own change notice
// is then valid and changes nothing further.  HpglExportDialog binds its
// three buttons and writes them back with OK.
#include "hpgl_dialogs.h"

#include <cstdio>

#include "filters/dialog_help.h"
#include "filters/rgb.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/ui.h"

namespace hpgl {

namespace {

// Values of one EHPGLSETUP call.
AppRecord* g_app = nullptr;
// Filled by RunHpglSetup before the import dialog opens; SavePens and the Defaults button take the
// path from here.
char g_ini[260] = {};
ImportSettings g_settings = DefaultImportSettings();
int32_t g_pen = 0;

constexpr int kEdits[3] = {kRedEdit, kGreenEdit, kBlueEdit};
constexpr int kBars[3] = {kRedBar, kGreenBar, kBlueBar};

// The seven pens lie behind the sixteen palette entries, so g_pen 2 is colours[18]. The result is
// a reference: assigning to it changes g_settings, and g_pen has to stay within 0 to 6.
uint32_t& PenColour() { return g_settings.colours[16 + g_pen]; }

void RepaintSwatch(HWND d) {
  if (HWND w = GetDlgItem(d, kSwatch)) InvalidateRect(w, nullptr, TRUE);
}

// The current pen's colour in the swatch, the edits and the sliders.
void ShowPen(HWND d) {
  // Each SetDlgItemInt below sends a change notice that runs EditChanged before the loop goes on.
  // The number is the pen's own component, so the notice stores the red, green and blue that were
  // there already.
  const qv::filters::RgbParts c = qv::filters::SplitRGB(PenColour());
  const int32_t parts[3] = {c.red, c.green, c.blue};
  for (int i = 0; i < 3; ++i) {
    SetScrollPos(GetDlgItem(d, kBars[i]), SB_CTL, parts[i], TRUE);
    SetDlgItemInt(d, kEdits[i], static_cast<UINT>(parts[i]), FALSE);
  }
  RepaintSwatch(d);
}

// Runs for WM_INITDIALOG and again for the Defaults button, so the list is emptied first; without
// that a second run would leave fourteen rows. Row 0 reads "1" and stands for g_pen 0.
void OpenImport(HWND d) {
  SendDlgItemMessage(d, kPenList, LB_RESETCONTENT, 0, 0);
  for (int n = 1; n <= 7; ++n) {
    char text[16];
    std::snprintf(text, sizeof text, "  %d", n);
    SendDlgItemMessage(d, kPenList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the pen is set here and ShowPen is called by hand.
  g_pen = 0;
  SendDlgItemMessage(d, kPenList, LB_SETCURSEL, 0, 0);
  // The range has to be there before ShowPen sets the positions, as a position is held to the
  // range in force.
  for (int bar : kBars) SetScrollRange(GetDlgItem(d, bar), SB_CTL, 0, 255, FALSE);
  ShowPen(d);
}

void EditChanged(HWND d, int which) {
  BOOL number = FALSE;
  // Read as unsigned, so an empty edit, a minus sign or letters leave number FALSE and the pen's
  // present component is put back.
  const UINT typed = GetDlgItemInt(d, kEdits[which], &number, FALSE);
  const qv::filters::RgbParts c = qv::filters::SplitRGB(PenColour());
  int32_t parts[3] = {c.red, c.green, c.blue};
  if (!number) {
    SetDlgItemInt(d, kEdits[which], static_cast<UINT>(parts[which]), FALSE);
    return;
  }
  // Without this bound 3000000000 would turn negative in the cast and be clamped as too small
  // instead of too large.
  parts[which] = typed > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(typed);
  // With 300 typed, the edit gets 255, and the notice of that new text enters this function again
  // with a valid number. That inner call moves the slider and stores the colour, so the outer one
  // just returns.
  if (qv::filters::ClampRGB(&parts[0], &parts[1], &parts[2]) > 0) {
    SetDlgItemInt(d, kEdits[which], static_cast<UINT>(parts[which]), FALSE);
    return;
  }
  SetScrollPos(GetDlgItem(d, kBars[which]), SB_CTL, parts[which], TRUE);
  PenColour() = qv::filters::PackRGB(parts[0], parts[1], parts[2]);
  RepaintSwatch(d);
}

void Scrolled(HWND d, HWND bar, int code, int position) {
  int which = -1;
  for (int i = 0; i < 3; ++i)
    if (bar && GetDlgItem(d, kBars[i]) == bar) which = i;
  // A null handle, or a bar that is none of the three, is ignored.
  if (which < 0) return;
  // A scroll bar control does not move its own thumb, so this is still the position before the
  // step; SetScrollPos further down moves it.
  int32_t v = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINELEFT: v -= 1; break;
    case SB_LINERIGHT: v += 1; break;
    case SB_PAGELEFT: v -= 10; break;
    case SB_PAGERIGHT: v += 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = position; break;
    case SB_LEFT: v = 0; break;
    case SB_RIGHT: v = 255; break;
    // SB_ENDSCROLL lands here, so letting go of the bar changes nothing.
    default: return;
  }
  qv::filters::RgbParts c = qv::filters::SplitRGB(PenColour());
  int32_t parts[3] = {c.red, c.green, c.blue};
  parts[which] = v;
  // Steps may overshoot: a page left from 3 gives -7, which is clamped to 0 before it reaches the
  // bar and the colour.
  qv::filters::ClampRGB(&parts[0], &parts[1], &parts[2]);
  SetScrollPos(bar, SB_CTL, parts[which], TRUE);
  // Stored before the edits are rewritten, since their change notices read the other two
  // components back from PenColour.
  PenColour() = qv::filters::PackRGB(parts[0], parts[1], parts[2]);
  RepaintSwatch(d);
  for (int i = 0; i < 3; ++i) SetDlgItemInt(d, kEdits[i], static_cast<UINT>(parts[i]), FALSE);
}

// Pen i goes to key "RGB" and i + 1 as a decimal number, so pure blue is written as 16711680.
// LoadImportSettings reads these keys back and drops to the defaults when one of them is missing.
// The first failed write ends the loop.
void SavePens() {
  for (int i = 0; i < 7; ++i) {
    char key[8], value[16];
    std::snprintf(key, sizeof key, "RGB%d", i + 1);
    std::snprintf(value, sizeof value, "%lu", static_cast<unsigned long>(g_settings.colours[16 + i]));
    if (!WritePrivateProfileString("HPGL_Import", key, value, g_ini)) return;
  }
}

INT_PTR Command(HWND d, int id, int code) {
  if (id >= kFirstPaletteButton && id <= kLastPaletteButton) {
    if (code == BN_CLICKED) {
      // Button 1013 + n copies palette entry n: 1016 gives the pen colours[3], yellow in the
      // built-in palette.
      PenColour() = g_settings.colours[id - kFirstPaletteButton];
      ShowPen(d);
    }
    return 1;
  }
  for (int i = 0; i < 3; ++i)
    if (id == kEdits[i]) {
      if (code == EN_CHANGE) EditChanged(d, i);
      return 1;
    }
  switch (id) {
    case kPenList:
      if (code == LBN_SELCHANGE) {
        const LRESULT i = SendDlgItemMessage(d, kPenList, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives -1 without a selection; the current pen then stays.
        if (i >= 0 && i < 7) g_pen = static_cast<int32_t>(i);
        ShowPen(d);
      }
      return 1;
    case kDefaults:
      // Replaces the copy in memory alone; the file keeps its pens until OK. OpenImport also goes
      // back to the first pen.
      g_settings = DefaultImportSettingsFor(g_ini);
      OpenImport(d);
      return 1;
    case kImportOk:
      SavePens();
      EndDialog(d, 1);
      return 1;
    case IDCANCEL:
      EndDialog(d, 0);
      return 1;
    case kHelpButton:
      qv::filters::SendHelpRequest(d, kImportHelpContext);
      return 1;
    default:
      return 0;
  }
}

// The export dialog's keys in the module's option store.
int ReadKey(const char* key, int fallback) {
  const qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  return static_cast<int>(GetPrivateProfileInt(m.ini_section, key, fallback, m.ini_file));
}
void WriteKey(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  const qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  WritePrivateProfileString(m.ini_section, key, text, m.ini_file);
}

}  // namespace

const ImportSettings& ImportDialogSettings() { return g_settings; }
int32_t ImportDialogPen() { return g_pen; }

HpglExportDialog::HpglExportDialog(LPCTSTR ini_file, LPCTSTR ini_section)
    : CFilterDialog("IDD_HPGL_WRITE", ini_file, ini_section) {}

HpglExportDialog::~HpglExportDialog() = default;

void HpglExportDialog::DoDataExchange(CDataExchange* dx) {
  CFilterDialog::DoDataExchange(dx);
  DDX_Control(dx, kExplodeText, m_explode);
  DDX_Control(dx, kPortrait, m_portrait);
  DDX_Control(dx, kLandscape, m_landscape);
}

// The base call comes first because it leads to DoDataExchange, which binds the buttons that
// SetCheck needs. With no keys stored, portrait is on and the other two are off.
BOOL HpglExportDialog::OnInitDialog() {
  CFilterDialog::OnInitDialog();
  m_explode.SetCheck(ReadKey("ExplodeText", 0));
  m_portrait.SetCheck(ReadKey("PortraitExport", 1));
  m_landscape.SetCheck(ReadKey("LandscapeExport", 0));
  return TRUE;
}

void HpglExportDialog::OnOK() {
  WriteKey("ExplodeText", m_explode.GetCheck());
  WriteKey("PortraitExport", m_portrait.GetCheck());
  WriteKey("LandscapeExport", m_landscape.GetCheck());
  EndDialog(IDOK);
}

int32_t RunHpglSetup(AppRecord* app, int32_t import) {
  qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  m.import = import;
  m.help = {kImportHelpContext, kExportHelpContext, kExportHelpContext};
  g_app = app;
  g_ini[0] = 0;
  if (import) {
    if (!app || !AppGetINIFileName(app, g_ini, 128) || !g_ini[0]) return 0;
    // Loaded afresh for each call, so changes left behind by Cancel do not show up the next time.
    g_settings = LoadImportSettings(g_ini);
    const INT_PTR r = DialogBoxParam(m.instance, MAKEINTRESOURCE(kImportDialog), GetActiveWindow(), &ImpDlgP, 0);
    // DialogBoxParam gives -1 when the dialog cannot be made, which counts as 0 like Cancel.
    return r == 1 ? 1 : 0;
  }
  // Unlike the import branch, a missing application or file name does not stop this dialog; it is
  // built with an empty name.
  char ini[256] = {};
  if (app) AppGetINIFileName(app, ini, sizeof ini);
  HpglExportDialog dialog(ini, "EHpgl_Export");
  return RunDialogFromTemplate(dialog) == IDOK ? 1 : 0;
}

}  // namespace hpgl

using namespace hpgl;

INT_PTR ImpDlgP(HWND d, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OpenImport(d);
      return 1;
    case WM_HELP:
      qv::filters::SendHelpRequest(d, kImportHelpContext);
      return 1;
    case WM_HSCROLL:
      // The low word is the scroll code; the high word is the thumb position, which Scrolled uses
      // for the two thumb codes only.
      Scrolled(d, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<int16_t>(HIWORD(wparam)));
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item) return 0;
      const int id = static_cast<int>(item->CtlID);
      if (id >= kFirstPaletteButton && id <= kLastPaletteButton) {
        qv::filters::PaintColorSwatch(item->hwndItem, item->hDC, ImportDialogSettings().colours[id - kFirstPaletteButton]);
        return 1;
      }
      // The swatch is painted from the stored colour, so RepaintSwatch only has to invalidate it.
      if (id == kSwatch) {
        qv::filters::PaintColorSwatch(item->hwndItem, item->hDC,
                                      ImportDialogSettings().colours[16 + ImportDialogPen()]);
        return 1;
      }
      return 0;
    }
    case WM_COMMAND:
      return Command(d, LOWORD(wparam), HIWORD(wparam));
    default:
      return 0;
  }
}
