// The stock Pen, Brush and Text pages of the graphic property sheet: the
// pen, the fill and the text attributes of the selected graphics, each
// with its sample in the sheet's preview.  The sheet adds them by the
// engine's stock page bits (0x01, 0x02, 0x04).
#pragma once

#include <cstdint>

#include "mfc/controls.h"
#include "propsheet/controls.h"
#include "propsheet/graphic_sheet.h"

class ATTRSHEET_CLASS CLinePage : public CGraphicPropertyPage {
  DECLARE_DYNAMIC(CLinePage)
 public:
  CLinePage();
  ~CLinePage() override;

  BOOL OnInitDialog() override;
  GraphicRecord* CreatePreviewGraphic() override;
  void SetPreviewProperties(BOOL all) override;
  // The line-style list and the chosen style's name in static 112.
  int DDX_ConvertLStyle(int report, CDataExchange* dx, UINT& style);
  // The width combo in the unit kind (0 drawing units, 2 device inches).
  int DDX_CBPenWidth(int report, CDataExchange* dx, int id, double& width, int kind, DrawingRecord* drawing);
  // "World" (0) and "Device" (2); 255 without a selection.
  int DDX_CBScaleSystem(int report, CDataExchange* dx, int id, uint8_t& kind);
  // On a load: the preset widths of the INI file in the unit kind.
  void FillPenWidths(CDataExchange* dx, int id, DrawingRecord* drawing, int kind);

  TableRecord* m_pLineStyles;
  DWORD m_nPenColor = 0xFFFFFFFDu;  // by layer
  double m_dPenWidth = 0.0;
  double m_dPenScale = 1.0;
  UINT m_nPenStyle = 0xFFFE;
  uint8_t m_nUnitKind = 2;
  CString m_strStyleName;
  // The width text the last load showed: saved unchanged, it keeps the
  // width (a text the units cannot read back is never refused).
  CString m_strShownWidth;
  int m_nAlignment = 1;
  int m_nLastAlignment = 0;
  // The unit kind as the property's 16 bits: a queued write of it holds
  // this address until the page's post-processing.
  uint16_t m_nScaleSystem = 2;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnSelChangePenWidth();
  void OnSelChangeScaleSystem();
  DECLARE_MESSAGE_MAP()
};

class ATTRSHEET_CLASS CBrushPage : public CGraphicPropertyPage {
  DECLARE_DYNAMIC(CBrushPage)
 public:
  CBrushPage();
  ~CBrushPage() override;

  BOOL OnInitDialog() override;
  GraphicRecord* CreatePreviewGraphic() override;
  void SetPreviewProperties(BOOL all) override;
  // The brush-style list and the chosen style's name in static 109.
  int DDX_ConvertStyle(int report, CDataExchange* dx, UINT& style);
  // Enables the controls that apply to a style of those flags.
  void EnableBrushControls(UINT style, uint16_t flags);

  CMySpinButtonCtrl m_AngleSpin;
  TableRecord* m_pBrushStyles;
  DWORD m_nBrushColor = 0xFFFFFFFBu;  // by pen
  double m_dBrushAngle = 0.0;
  double m_dBrushScale = 1.0;
  UINT m_nBrushStyle = 0;
  CString m_strStyleName;
  int m_nHatchCross = 0;
  int m_nLastHatchCross = 0;
  int m_nDrawMode = 0;
  int m_nOriginMode = 0;
  double m_dOriginX = 0.0;
  double m_dOriginY = 0.0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

class ATTRSHEET_CLASS CTextPage : public CGraphicPropertyPage {
  DECLARE_DYNAMIC(CTextPage)
 public:
  CTextPage();
  ~CTextPage() override;

  BOOL OnInitDialog() override;
  GraphicRecord* CreatePreviewGraphic() override;
  void SetPreviewProperties(BOOL all) override;
  // Switches the controls of the sheet's Pen and Brush pages.
  void EnablePenBrushPages(BOOL enable);

  CString m_strFont;
  double m_dSize = 8.0;
  DWORD m_nPenColor = 0xFFFFFFFDu;
  DDP_BitField m_style{0, 0};
  uint16_t m_nFormat = 0;
  int m_nMode = 0;
  double m_dObliquity = 0.0;
  int m_bFirstExchange = 1;
  int m_bAllText = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnSelChangeFontFace();
  void OnClickedTextMode();
  DECLARE_MESSAGE_MAP()
};
