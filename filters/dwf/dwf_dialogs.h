// The DWF filter's option dialogs and DWFSETUP: "IDD_DWF_READ" (nothing to
// set) and "IDD_DWF_WRITE" (the output form, compression, invisible
// graphics and the coordinate precision), the latter over the
// "DWF_Export" section of the host's INI file.
#pragma once

#include <cstdint>

#include "filters/filter_dialog.h"
#include "mfc/commctrl.h"
#include "mfc/controls.h"
#include "modlx40.h"

namespace dwf {

// The help contexts of the two dialogs (Help button) and of F1.
constexpr uint32_t kImportHelpContext = 0x24910;
constexpr uint32_t kExportHelpContext = 0x24920;
constexpr uint32_t kF1HelpContext = 0x4910;

class CDwfExportDialog : public CFilterDialog {
 public:
  CDwfExportDialog(LPCTSTR ini_file, LPCTSTR ini_section);
  ~CDwfExportDialog() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CButton m_whip, m_binary, m_readable, m_ignore_invisible, m_compress;
  CSliderCtrl m_precision;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// 1 when the dialog of the direction ended with OK, else 0.
int32_t RunDwfSetup(AppRecord* app, int32_t import);

}  // namespace dwf
