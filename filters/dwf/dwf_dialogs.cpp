// DWFSETUP and the DWF export dialog: the form buttons, compression and
// invisible graphics from the "DWF_Export" keys, the precision on a track
// bar of 16 to 32 bits; OK writes the six keys back in their order.
#include "dwf_dialogs.h"

#include <cstdio>

#include "comctl/common.h"
#include "win/profile.h"

namespace dwf {

namespace {
// These numbers must match the control ids in the "IDD_DWF_WRITE" template, or DoDataExchange
// cannot find the controls.
constexpr int kWhip = 1098, kBinary = 1093, kReadable = 1095, kIgnoreInvisible = 1097, kCompress = 1099;
constexpr int kPrecision = 1103;

// The profile functions store text, so the value is written in decimal; 16 characters hold any
// 32-bit int with sign and end mark. The file and section come from the shared filter module
// values, not from the dialog.
void WriteKey(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  const qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  WritePrivateProfileString(m.ini_section, key, text, m.ini_file);
}

// The fallback counts only when the key is absent; a value that does not begin with a number reads
// as 0.
int ReadKey(const char* key, int fallback) {
  const qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  return static_cast<int>(GetPrivateProfileInt(m.ini_section, key, fallback, m.ini_file));
}
}  // namespace

CDwfExportDialog::CDwfExportDialog(LPCTSTR ini_file, LPCTSTR ini_section)
    : CFilterDialog("IDD_DWF_WRITE", ini_file, ini_section) {}

CDwfExportDialog::~CDwfExportDialog() = default;

void CDwfExportDialog::DoDataExchange(CDataExchange* dx) {
  CFilterDialog::DoDataExchange(dx);
  DDX_Control(dx, kWhip, m_whip);
  DDX_Control(dx, kBinary, m_binary);
  DDX_Control(dx, kReadable, m_readable);
  DDX_Control(dx, kIgnoreInvisible, m_ignore_invisible);
  DDX_Control(dx, kCompress, m_compress);
  DDX_Control(dx, kPrecision, m_precision);
}

BOOL CDwfExportDialog::OnInitDialog() {
  // The base call comes first because it runs DoDataExchange, which ties the members to their
  // controls. Before that there is no window to check or move.
  CFilterDialog::OnInitDialog();
  m_whip.SetCheck(ReadKey("Whip01", 1));
  m_binary.SetCheck(ReadKey("BinaryOutput", 0));
  m_readable.SetCheck(ReadKey("ReadableOutput", 0));
  m_ignore_invisible.SetCheck(ReadKey("IgnoreInvis", 1));
  m_compress.SetCheck(ReadKey("CompressOutput", 1));
  int precision = ReadKey("Precision", 16);
  // The range goes in before the position, since a track bar forces a position into its current
  // range.
  m_precision.SetRange(16, 32, TRUE);
  // A stored value outside the range falls back to 16, not to the nearer end: 40 becomes 16, not
  // 32.
  if (precision < 16 || precision > 32) precision = 16;
  m_precision.SetPos(precision);
  return TRUE;
}

void CDwfExportDialog::OnOK() {
  WriteKey("Whip01", m_whip.GetCheck());
  WriteKey("BinaryOutput", m_binary.GetCheck());
  WriteKey("ReadableOutput", m_readable.GetCheck());
  WriteKey("IgnoreInvis", m_ignore_invisible.GetCheck());
  WriteKey("CompressOutput", m_compress.GetCheck());
  WriteKey("Precision", m_precision.GetPos());
  EndDialog(IDOK);
}

int32_t RunDwfSetup(AppRecord* app, int32_t import) {
  qv::filters::FilterModuleValues& m = qv::filters::FilterModule();
  m.import = import;
  m.help = {kImportHelpContext, kExportHelpContext, kF1HelpContext};
  char ini[256] = {};
  if (app) AppGetINIFileName(app, ini, sizeof ini);
  // Registers the track bar's window class; the export template could not be created without it.
  InitCommonControls();
  if (import) {
    CFilterDialog dialog("IDD_DWF_READ", ini, "DWF_Import");
    return RunDialogFromTemplate(dialog) == IDOK ? 1 : 0;
  }
  CDwfExportDialog dialog(ini, "DWF_Export");
  // Any way of closing the dialog other than OK gives 0.
  return RunDialogFromTemplate(dialog) == IDOK ? 1 : 0;
}

}  // namespace dwf
