// The stock Block Insertion and Viewport pages of the graphic property
// sheet (page bits 0x08 and 0x10): where the selected insertions place
// their block, and which view and background the selected viewports show.
#pragma once

#include "insertion_transform.h"
#include "propsheet/graphic_sheet.h"

class CInsertPage : public CGraphicPropertyPage {
  DECLARE_DYNAMIC(CInsertPage)
 public:
  CInsertPage();
  ~CInsertPage() override;

  GraphicRecord* CreatePreviewGraphic() override;
  void SetPreviewProperties(BOOL all) override;
  // Merges the insertions of the edited (0) or preview (1) set into the
  // page's values (HUGE_VAL where they differ); 1 when one was found.
  int LoadInsertionTransform(int preview);
  // Writes the page's values into every insertion of the set, each one's
  // own values standing in where the page has none; 1 when a value was used.
  int ApplyInsertionTransform(int preview);

  double m_dScale[3] = {1.0, 1.0, 1.0};
  double m_dRotation[3] = {0.0, 0.0, 0.0};
  double m_dPosition[3] = {0.0, 0.0, 0.0};

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  // Reads the nine edits into the values (scale, position, rotation).
  void ReadEdits(CDataExchange* dx, int range_report, BOOL all);
  // Whether the preview block existed before the page and the drawing
  // inserts it: then the page leaves it in place.
  bool m_bKeepPreviewBlock = false;
};

class CViewportPage : public CGraphicPropertyPage {
  DECLARE_DYNAMIC(CViewportPage)
 public:
  CViewportPage();
  ~CViewportPage() override;

  BOOL OnInitDialog() override;
  // The view name of the edited (0) or preview (1) viewports, the string
  // marker when they differ; 1 when a viewport was found.
  int LoadViewName(int preview);
  // Binds every viewport of the set to the view of the page's name; 1 when
  // one was bound.
  int ApplyViewName(int preview);
  void OnClickedTransparent();

  TableRecord* m_pViews;
  CString m_strViewName;
  DWORD m_nBackColor = 0xFFFFFF;
  int m_nTransparent = 1;  // 0 opaque, 1 transparent, 2 mixed

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()
};

namespace attrsheet {
// The pages' rows of the stock page table.
CGraphicPropertyPage* MakeInsertPage();
CGraphicPropertyPage* MakeViewportPage();
}  // namespace attrsheet
