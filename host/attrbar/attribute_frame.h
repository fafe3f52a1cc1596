// The reference host's frame with its attribute bar: pickers of layers,
// colours, line styles, font faces, font sizes and pen widths on a control
// bar (id 0xE801).  The frame fills each picker from the application's
// active drawing when the picker tells it PICKER_CREATED, forgets it on
// PICKER_DESTROYED, and applies a choice (CBN_SELENDOK or CBN_SELCHANGE;
// Enter in the size edit sends CBN_SELENDOK to the main window) to the
// selected graphics of the drawing, each change in one undo record: the
// changed graphics are replaced by changed copies, so that undo shows the
// old ones again.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "mfc/bars.h"
#include "mfc/frame.h"
#include "modlx40.h"

class CComboControl;

namespace qvhost {

// Control ids of the bar and its pickers (the pickers' own ids).
constexpr UINT kAttributeBarId = 0xE801;
constexpr UINT kFaceId = 32000, kSizeId = 32001, kLineStyleId = 32004, kColourId = 32005, kLayerId = 32008,
               kPenWidthId = 32028;

// The bar: lays the pickers out in a row and passes their notifications to its frame.
class CAttributeBar : public CControlBar {
 public:
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CCmdTarget* target, BOOL disable_if_no_handler) override;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

// Made with new: like every frame it deletes itself when its window goes.
class CAttributeFrame : public CFrameWnd {
 public:
  CAttributeFrame();
  ~CAttributeFrame() override;
  // Makes the frame, the bar and its six pickers, then sends them
  // WM_INITIALUPDATE (each answers PICKER_CREATED and is filled).
  BOOL CreateFrame();
  // The picker of an id while it lives (between PICKER_CREATED and PICKER_DESTROYED).
  CComboControl* Picker(UINT id) const;
  // Fills a picker from the active drawing (the first selected graphic's value).
  void FillPicker(UINT id);
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

 private:
  DrawingRecord* Drawing() const;
  // Applies the picker's choice to the selected graphics in one undo record.
  void Apply(UINT id);

  CAttributeBar m_bar;
  std::vector<std::unique_ptr<CComboControl>> m_owned;
  std::map<UINT, CComboControl*> m_live;
};

}  // namespace qvhost
