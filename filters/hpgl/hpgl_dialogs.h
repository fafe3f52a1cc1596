// The plot file filter's option dialogs and EHPGLSETUP: dialog 140 (the
// colours of pens 0 to 6 taken from the sixteen palette buttons, typed or
// scrolled, kept in section "HPGL_Import") and "IDD_HPGL_WRITE" (exploded
// text and the orientation, section "EHpgl_Export").
#pragma once

#include <cstdint>

#include "filters/filter_dialog.h"
#include "hpgl_reader.h"
#include "mfc/controls.h"
#include "modlx40.h"
#include "win/window.h"

namespace hpgl {

// Help contexts: the import dialog's (its Help button and F1); the export
// dialog's Help button and F1 take the next one.
constexpr uint32_t kImportHelpContext = 149616;
constexpr uint32_t kExportHelpContext = 149617;

// The dialog ids.
constexpr int kImportDialog = 140;
constexpr int kPenList = 1010, kFirstPaletteButton = 1013, kLastPaletteButton = 1028, kSwatch = 1039;
constexpr int kRedEdit = 1029, kGreenEdit = 1033, kBlueEdit = 1034;
constexpr int kRedBar = 1035, kGreenBar = 1036, kBlueBar = 1037;
constexpr int kDefaults = 1038, kImportOk = 1040, kHelpButton = 9;
constexpr int kExplodeText = 1091, kPortrait = 1098, kLandscape = 1099;

class HpglExportDialog : public CFilterDialog {
 public:
  HpglExportDialog(LPCTSTR ini_file, LPCTSTR ini_section);
  ~HpglExportDialog() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CButton m_explode, m_portrait, m_landscape;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// The import flag's dialog: 1 after OK, else 0; 0 without an INI file (no
// dialog is shown then).
int32_t RunHpglSetup(AppRecord* app, int32_t import);
// The settings the import dialog works on and its current pen (tests).
const ImportSettings& ImportDialogSettings();
int32_t ImportDialogPen();

}  // namespace hpgl

extern "C" __attribute__((visibility("default"))) INT_PTR ImpDlgP(HWND d, UINT message, WPARAM wparam,
                                                                  LPARAM lparam);
