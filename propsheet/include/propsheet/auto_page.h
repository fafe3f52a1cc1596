// The stock "Other..." page, which lists the page names an automation kind
// reports and runs the chosen page through the engine, and the wizard
// sheet with its own OK.
#pragma once

#include <map>
#include <string>

#include "propsheet/graphic_sheet.h"

// The kind and place of one reported page.
struct OtherPageEntry {
  AppRecord* app;
  uint16_t method;
  int32_t index;
};

class ATTRSHEET_CLASS CAutoPage : public CGraphicPropertyPage {
  DECLARE_DYNAMIC(CAutoPage)
 public:
  CAutoPage();
  ~CAutoPage() override;
  // 1 when recorded; 0 when the name already maps to that kind and index.
  // A name mapped elsewhere moves to the new entry.
  int AddPageName(const char* name, AppRecord* app, int32_t method, int32_t index);
  BOOL OnInitDialog() override;

  // By name, so that the list shows each once.
  std::map<std::string, OtherPageEntry*> m_entries;

 protected:
  void OnListSelChange();
  void OnGoToPage();
  DECLARE_MESSAGE_MAP()
};

class ATTRSHEET_CLASS CWizardSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CWizardSheet)
 public:
  explicit CWizardSheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);
  explicit CWizardSheet(LPCTSTR caption, CWnd* parent = nullptr, UINT select_page = 0);
  ~CWizardSheet() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 protected:
  void OnWizardOK();
};
