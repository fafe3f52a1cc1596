// The filters' option dialogs from their own templates, with help routed up
// the window chain, and the module-wide values of the running call.
#include "filters/filter_dialog.h"

#include "filters/descriptor.h"
#include "filters/dialog_help.h"
#include "mfc/msgmap.h"
#include "win/resource.h"
#include "win/window.h"

namespace qv::filters {

FilterModuleValues& FilterModule() {
  static FilterModuleValues values;
  if (!values.instance) values.instance = FilterModuleOf(reinterpret_cast<const void*>(&FilterModule));
  return values;
}

}  // namespace qv::filters

using qv::filters::FilterModule;

CFilterDialog::CFilterDialog(LPCTSTR template_name, LPCTSTR ini_file, LPCTSTR ini_section)
    : m_template_name(template_name) {
  FilterModule().ini_file = ini_file ? ini_file : "";
  FilterModule().ini_section = ini_section ? ini_section : "";
}

CFilterDialog::~CFilterDialog() = default;

BEGIN_MESSAGE_MAP(CFilterDialog, CDialog)
ON_COMMAND(9, OnHelpButton)
ON_MESSAGE(WM_HELP, OnHelpKey)
END_MESSAGE_MAP()

void CFilterDialog::OnHelpButton() {
  const qv::filters::FilterHelpContexts& help = FilterModule().help;
  qv::filters::SendHelpRequest(m_hWnd, FilterModule().import ? help.import_help : help.export_help);
}

LRESULT CFilterDialog::OnHelpKey(WPARAM, LPARAM) {
  qv::filters::SendHelpRequest(m_hWnd, FilterModule().help.f1_help);
  return 1;
}

int RunDialogFromTemplate(CFilterDialog& dialog) {
  HMODULE module = FilterModule().instance;
  HRSRC found = FindResource(module, dialog.m_template_name, RT_DIALOG);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  auto* tmpl = loaded ? static_cast<LPCDLGTEMPLATE>(LockResource(loaded)) : nullptr;
  if (!tmpl) return -1;
  // The window the user works in owns the dialog, as a modal dialog
  // without a parent is given its running window's owner.
  dialog.InitModalIndirect(tmpl, CWnd::FromHandle(GetActiveWindow()));
  return static_cast<int>(dialog.DoModal());
}

int LoadStringToCString(UINT id, CString& text) {
  char buffer[256] = {};
  const int n = LoadString(FilterModule().instance, id, buffer, sizeof buffer);
  text = n > 0 ? buffer : "";
  return n;
}
