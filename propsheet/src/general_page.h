// The General page, first page of every graphic property sheet: the layer
// and attribute text of the edited graphics and, when the sheet edits a
// drawing's templates, the property tree they follow (pick, new, delete).
#pragma once

#include <string>

#include "propsheet/graphic_sheet.h"

class CGeneralPage : public CGraphicPropertyPage {
  DECLARE_DYNAMIC(CGeneralPage)
 public:
  CGeneralPage();
  ~CGeneralPage() override;

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;

  UINT m_nLayer = 1;
  UINT m_nStyleTree = 0;
  CString m_strInfo;
  BOOL m_bFirstLoad = TRUE;
  BOOL m_bSkipCommit = FALSE;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Makes the tree the drawing's default tree, the current tree of its
  // property style and the sheet's selection container.
  void ApplyPropertyStyle(GraphicRecord* tree, uint16_t id);

  void OnNewTree();
  void OnDeleteTree();
  void OnStyleSelChange();
  void OnStyleEditChange();
  void OnStyleCloseUp();
  void OnStyleKillFocus();

 private:
  bool TemplateMode() const;
  DrawingRecord* ActiveDrawing() const;
  TableRecord* TreeTable() const;
  std::string StyleText() const;
  void RefreshButtons(const std::string& text);
  // Reloads every page, its preview refreshed, and refills the tree picker
  // with `current` selected.
  void ReloadPages(TableRecord* table, uint16_t current);
  void MarkCommitted();
  void ShowCurrentTree();
  // Makes the tree of that name (any case) current and reloads the pages.
  void ApplyNamedTree(const std::string& name);
  // The entry of the tree being edited (the sheet's container), 0 when none.
  uint16_t CurrentTreeID() const;

  DECLARE_MESSAGE_MAP()
};

namespace attrsheet {
// Whether a tree name is none of the built-in names (any case).
bool IsUserTreeName(const char* name);
// The page's row of the stock page table.
CGraphicPropertyPage* MakeGeneralPage();
}  // namespace attrsheet
