// The text pickers of the property sheet library: font faces (32000,
// 32022), font sizes (32001) with the edit field that turns Enter into a
// choice, property style names (32015) and pen widths (32028), and
// FillFontDropDown, which fills a font combo box by its control id.
//
// Fill requests (WM_FILLPICKER, "propsheet/pickers.h"):
// - face picker: value.face the face to show (listed even when it is not
//   installed), current a flag (0 or 0xFFFF: show none);
// - size picker: the table whose owner drawing gives $TEXTFONT, the units
//   and the application's "FontSizes" list; value.number the size; current
//   a flag (0 or 0xFFFF: show none);
// - style-name picker: the drawing's property-tree table and the id of the
//   tree whose kind the listed styles share;
// - pen-width picker: a table of the drawing; value.number the width, its
//   sign the unit kind (negative: a device width in inches, shown in the
//   $LUPAPER3 unit; positive: a length of the drawing; 0: the last kind;
//   +-FLT_MIN: the width 0 of that kind); current a flag (0 or 0xFFFF: show
//   none).  The width word is written back as the width shown.
#pragma once

#include "propsheet/pickers.h"

struct DrawingRecord;

// The edit field of a font-size picker: Enter (on key up) sends the main
// window WM_COMMAND (picker's id, CBN_SELENDOK) from the picker and gives
// it the focus.  Without a main window nothing is sent.
class ATTRSHEET_CLASS CEnterEdit : public CWnd {
  DECLARE_DYNCREATE(CEnterEdit)
 public:
  CEnterEdit();
  ~CEnterEdit() override;
  // The edit class's procedure, kept apart from plain windows' own.
  WNDPROC* GetSuperWndProcAddr() override;
  static WNDPROC lpfnSuperWndProc;

 protected:
  LRESULT OnKeyUp(WPARAM wparam, LPARAM lparam);
  DECLARE_MESSAGE_MAP()
};

class ATTRSHEET_CLASS CFontFaceControl : public CComboControl {
  DECLARE_DYNCREATE(CFontFaceControl)
 public:
  CFontFaceControl();
  explicit CFontFaceControl(HWND window);
  ~CFontFaceControl() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;
};

class ATTRSHEET_CLASS CFontSizeControl : public CComboControl {
  DECLARE_DYNCREATE(CFontSizeControl)
 public:
  CFontSizeControl();
  explicit CFontSizeControl(HWND window);
  ~CFontSizeControl() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;

  // The size in the drawing's number format of the last fill's space and
  // unit, into `text` (at least 256 bytes); an empty text when it cannot
  // be written.
  void ConvertFontSize(double size, char* text);
  // The size of a text in the same space and unit (0 when it does not read).
  void ReConvertFontSize(const char* text, double* size);

  DrawingRecord* GetDrawing() const { return m_pDrawing; }
  int GetCoordSpace() const { return m_nCoordSpace; }
  const char* GetFaceName() const { return m_szFaceName; }
  const char* GetUnitName() const { return m_szUnitName; }
  double GetDrawingScale() const { return m_dDrawingScale; }
  CEnterEdit& GetEdit() { return m_Edit; }

 protected:
  int OnPickerCreate() override;

  DrawingRecord* m_pDrawing;
  int m_nCoordSpace;
  int m_nPointsPerInch;
  double m_dDrawingScale;
  char m_szFaceName[256];
  char m_szUnitName[256];
  CEnterEdit m_Edit;
  double m_dMmPerInch;
};

class ATTRSHEET_CLASS CStyleNameControl : public CComboControl {
  DECLARE_DYNCREATE(CStyleNameControl)
 public:
  CStyleNameControl();
  explicit CStyleNameControl(HWND window);
  ~CStyleNameControl() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;

 protected:
  int m_nReserved;
};

class ATTRSHEET_CLASS CPenWidthControl : public CComboControl {
  DECLARE_DYNCREATE(CPenWidthControl)
 public:
  explicit CPenWidthControl(int option = 0);
  CPenWidthControl(HWND window, int option);
  ~CPenWidthControl() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;
  // The selected item's width (inches for device widths); 0 without a
  // selection or when its text does not read.
  double GetPenWidth();
  // 0: lengths of the drawing, 2: device widths in inches.
  int GetUnitKind() const { return m_nUnitKind; }

 protected:
  GraphicRecord* m_pSample;
  Viewport* m_pViewport;
  int m_nOption;
  uint8_t m_nUnitKind;
};

// Fills a font combo box by its control id: 32000 and 32022 with the
// screen's TrueType families (`record`: the picker), 32001 with the sizes
// of a face (`record`: two pointers, the size picker and the face name),
// 32002 with the four style names.  1 for 32000, 32001 and 32022, else 0;
// 0 without a screen display context (the box untouched).
ATTRSHEET_API int32_t FillFontDropDown(HWND combo, void* record);
