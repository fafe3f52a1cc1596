// The reference host's property sheet of the selected graphics: the
// selection is replaced by selected copies in one undo record (so that one
// undo takes back whatever the sheet writes), the graphic property sheet
// is built over the copies (the General page, then the pages each copy
// needs), and while the sheet is shown every picker made in it is filled
// from the drawing as soon as its WM_CREATE has returned, before the page
// it sits on gets WM_INITDIALOG (a window-procedure-return hook).
#pragma once

#include <vector>

#include "modlx40.h"
#include "propsheet/graphic_sheet.h"

namespace qvhost {

class CSelectionProperties {
 public:
  CSelectionProperties(AppRecord* app, DrawingRecord* drawing);
  ~CSelectionProperties();
  CSelectionProperties(const CSelectionProperties&) = delete;
  CSelectionProperties& operator=(const CSelectionProperties&) = delete;

  // Replaces the selection by copies (undo record "Properties") and builds
  // the sheet over the selected graphics; null when nothing is selected.
  CGraphicPropertySheet* Prepare(CWnd* parent = nullptr);
  // Shows the prepared sheet modally (its result; -1 without a sheet) or
  // modelessly (false without one), its pickers filled as they are made.
  INT_PTR DoModal();
  BOOL Create();

  CGraphicPropertySheet* Sheet() const { return m_sheet; }
  const std::vector<GraphicRecord*>& Copies() const { return m_copies; }

 private:
  static LRESULT FillHook(int code, WPARAM wparam, LPARAM lparam);
  // Fills the window when it is a picker the host knows.
  void FillIfPicker(HWND window);

  AppRecord* m_app;
  DrawingRecord* m_drawing;
  CGraphicPropertySheet* m_sheet = nullptr;
  std::vector<GraphicRecord*> m_copies;
};

}  // namespace qvhost
