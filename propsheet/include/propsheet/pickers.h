// The owner-drawn pickers of the property sheet library: the combo and list
// bases `CComboControl` and `CListControl`, the table pickers of layers,
// line styles and brush styles and the colour picker.  A picker is loaded
// with WM_FILLPICKER and a TableFillRequest; it tells its frame window when
// it has been set up (PICKER_CREATED) and when it goes (PICKER_DESTROYED),
// as WM_COMMAND with the control id in the low word.
//
// Item texts of the table pickers: 8 upper-case hex digits of the key, a
// tab, then the display name (at most 127 characters).  Keys: 0 none,
// 0xFFFF indeterminate, 0xFFFE by layer, 0xFFFD by block; colours are keyed
// by their value, with 0xFFFFFFFF indeterminate, 0xFFFFFFFE none,
// 0xFFFFFFFD by layer, 0xFFFFFFFC by block, 0xFFFFFFFB by pen.
//
// Dialog templates of every module may give a control the window class
// "QVComboBox" or "QVListBox"; its control id (32000 to 32028) names the
// picker it becomes.  An id without a picker of that class stays a plain
// system combo or list box.
#pragma once

#include <cstdint>

#include "mfc/controls.h"
#include "mfc/dc.h"
#include "propsheet/propsheet.h"
#include "win/metrics.h"
#include "win/ui.h"

struct TableRecord;
struct GraphicRecord;
struct Viewport;

// Loads a picker: word parameter passed on, long parameter a TableFillRequest*.
#define WM_FILLPICKER (WM_USER + 188)
// Notification codes of the pickers' WM_COMMAND to their frame.
#define PICKER_CREATED 33
#define PICKER_DESTROYED 34

// Special keys of the table pickers.
#define PICKER_KEY_NONE 0u
#define PICKER_KEY_INDETERMINATE 0xFFFFu
#define PICKER_KEY_BY_LAYER 0xFFFEu
#define PICKER_KEY_BY_BLOCK 0xFFFDu
// Special values of the colour picker.
#define PICKER_COLOR_INDETERMINATE 0xFFFFFFFFu
#define PICKER_COLOR_NONE 0xFFFFFFFEu
#define PICKER_COLOR_BY_LAYER 0xFFFFFFFDu
#define PICKER_COLOR_BY_BLOCK 0xFFFFFFFCu
#define PICKER_COLOR_BY_PEN 0xFFFFFFFBu

// The record that loads a picker.
struct TableFillRequest {
  TableRecord* table;  // the table to list, or null (the picker is left empty)
  union {
    float number;      // font size or pen width
    const char* face;  // font face name
    uintptr_t word;
  } value;             // meaning by picker; ignored by the table pickers
  uint32_t current;    // the key to select
};

// Item texts are at most this long (key, tab, 127 characters).
constexpr int kPickerItemChars = 136;
// Buffers handed to GetItemID hold at least this many bytes.
constexpr int kPickerItemBuffer = kPickerItemChars + 1;

class ATTRSHEET_CLASS CComboControl : public CComboBox {
  DECLARE_DYNAMIC(CComboControl)
 public:
  explicit CComboControl(UINT id);
  ~CComboControl() override;

  // Makes a window of the system class "ComboBox"; the dialog flag is 0 when
  // the parent's own id lies in 0xE800 to 0xE8FF (a control bar), else 1.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void DialogCtrl(BOOL flag) { m_bDialogCtrl = flag; }
  BOOL IsDialogCtrl() const { return m_bDialogCtrl; }
  // Set while the picker's toolbar is being rearranged.
  void SetCustomizing(BOOL flag) { m_bCustomize = flag; }
  BOOL IsCustomizing() const { return m_bCustomize; }
  UINT GetControlID() const { return m_nID; }
  TableRecord* GetTable() const { return m_pTable; }
  uint32_t GetCurrentKey() const { return m_nCurrent; }
  int GetDropDownHeight() const { return m_nDropHeight; }
  BOOL IsPaintArmed() const { return m_bPaintArmed; }

  virtual void ResizeDropDown();
  // The key of the item (0 when its text cannot be read); the display name
  // is left in the buffer (at least kPickerItemBuffer bytes).
  virtual uint32_t GetItemID(int index, char* buffer);
  virtual void FillFromTable(WPARAM word, const TableFillRequest* request);
  virtual int AddItem(LPCSTR text);
  // The first item whose text starts with the key's 8 hex digits; -1 for
  // the keys 0 and 0xFFFF and when none.
  int FindItem(uint32_t key);

  WNDPROC* GetSuperWndProcAddr() override;
  static WNDPROC lpfnSuperWndProc;

 protected:
  CComboControl(UINT id, HWND window);
  void PostNcDestroy() override;
  // The picker's own set-up once its window exists (WM_CREATE); 0 or -1.
  virtual int OnPickerCreate();
  // The item height MeasureItem gives.
  int MeasuredItemHeight();

  LRESULT OnNcCreate(WPARAM wparam, LPARAM lparam);
  LRESULT OnCreateMessage(WPARAM wparam, LPARAM lparam);
  LRESULT OnInitialUpdate(WPARAM wparam, LPARAM lparam);
  LRESULT OnDestroyMessage(WPARAM wparam, LPARAM lparam);
  LRESULT OnLButtonDown(WPARAM wparam, LPARAM lparam);
  LRESULT OnMouseMove(WPARAM wparam, LPARAM lparam);
  LRESULT OnRButtonDown(WPARAM wparam, LPARAM lparam);
  LRESULT OnFillPicker(WPARAM wparam, LPARAM lparam);
  // A face paint while the paint-armed flag is clear: TRUE when skipped
  // (the flag is set again).
  BOOL SkipUnarmedPaint();
  // The fill steps shared by the table pickers.
  void BeginFill(const TableFillRequest* request);
  void SelectKey(uint32_t key);

  UINT m_nID;
  DWORD m_dwCreateStyle;
  int m_nDropHeight;
  BOOL m_bAutoDelete;
  TableRecord* m_pTable;
  uint32_t m_nCurrent;
  BOOL m_bDialogCtrl;
  BOOL m_bPaintArmed;
  BOOL m_bCustomize;
  BOOL m_bCreated;

  DECLARE_MESSAGE_MAP()
};

class ATTRSHEET_CLASS CListControl : public CListBox {
  DECLARE_DYNAMIC(CListControl)
 public:
  explicit CListControl(UINT id);
  ~CListControl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  UINT GetControlID() const { return m_nID; }
  int GetFixedHeight() const { return m_nFixedHeight; }
  TableRecord* GetTable() const { return m_pTable; }
  uint32_t GetCurrentKey() const { return m_nCurrent; }

  virtual uint32_t GetItemID(int index, char* buffer);
  virtual void FillFromTable(WPARAM word, const TableFillRequest* request);
  int FindItem(uint32_t key);

  WNDPROC* GetSuperWndProcAddr() override;
  static WNDPROC lpfnSuperWndProc;

 protected:
  CListControl(UINT id, HWND window);
  void PostNcDestroy() override;
  virtual int OnPickerCreate();

  LRESULT OnNcCreate(WPARAM wparam, LPARAM lparam);
  LRESULT OnCreateMessage(WPARAM wparam, LPARAM lparam);
  LRESULT OnInitialUpdate(WPARAM wparam, LPARAM lparam);
  LRESULT OnDestroyMessage(WPARAM wparam, LPARAM lparam);
  LRESULT OnLButtonDown(WPARAM wparam, LPARAM lparam);
  LRESULT OnFillPicker(WPARAM wparam, LPARAM lparam);
  void BeginFill(const TableFillRequest* request);
  void SelectKey(uint32_t key);

  UINT m_nID;
  int m_nFixedHeight;
  int m_nKind;
  DWORD m_dwCreateStyle;
  BOOL m_bAutoDelete;
  TableRecord* m_pTable;
  uint32_t m_nCurrent;
  BOOL m_bCreated;

  DECLARE_MESSAGE_MAP()
};

class ATTRSHEET_CLASS CLayerControl : public CComboControl {
  DECLARE_DYNCREATE(CLayerControl)
 public:
  CLayerControl();
  explicit CLayerControl(HWND window);
  ~CLayerControl() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

 protected:
  int OnPickerCreate() override;
  void PaintItem(CDC& dc, const DRAWITEMSTRUCT& draw);

  HICON m_hSnowflake;
  HICON m_hBook;
  HICON m_hEye;
};

class ATTRSHEET_CLASS CLineStyleControlC : public CComboControl {
  DECLARE_DYNCREATE(CLineStyleControlC)
 public:
  explicit CLineStyleControlC(int option = 0);
  CLineStyleControlC(HWND window, int option);
  ~CLineStyleControlC() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;
  GraphicRecord* GetSample() const { return m_pSample; }

 protected:
  int OnPickerCreate() override;

  GraphicRecord* m_pSample;
  Viewport* m_pViewport;
  int m_nOption;
};

class ATTRSHEET_CLASS CLineStyleControlL : public CListControl {
  DECLARE_DYNCREATE(CLineStyleControlL)
 public:
  explicit CLineStyleControlL(int option = 0);
  CLineStyleControlL(HWND window, int option);
  ~CLineStyleControlL() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;
  GraphicRecord* GetSample() const { return m_pSample; }

 protected:
  int OnPickerCreate() override;

  GraphicRecord* m_pSample;
  Viewport* m_pViewport;
  int m_nOption;
};

class ATTRSHEET_CLASS CBrushStyleControlC : public CComboControl {
  DECLARE_DYNCREATE(CBrushStyleControlC)
 public:
  explicit CBrushStyleControlC(HWND window);
  ~CBrushStyleControlC() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;
  GraphicRecord* GetSample() const { return m_pSample; }

 protected:
  CBrushStyleControlC();  // dynamic creation only
  int OnPickerCreate() override;

  GraphicRecord* m_pSample;
  Viewport* m_pViewport;
};

class ATTRSHEET_CLASS CBrushStyleControlL : public CListControl {
  DECLARE_DYNCREATE(CBrushStyleControlL)
 public:
  explicit CBrushStyleControlL(HWND window);
  ~CBrushStyleControlL() override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;
  GraphicRecord* GetSample() const { return m_pSample; }

 protected:
  CBrushStyleControlL();  // dynamic creation only
  int OnPickerCreate() override;

  GraphicRecord* m_pSample;
  Viewport* m_pViewport;
};

class ATTRSHEET_CLASS CColorControl : public CComboControl {
  DECLARE_DYNCREATE(CColorControl)
 public:
  explicit CColorControl(int option = 0);
  CColorControl(HWND window, int option);
  ~CColorControl() override;
  // Adds "By Pen" after "By Layer" and "By Block" (with the option word).
  void SetByPenItem(int flag) { m_nByPen = flag; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
  void FillFromTable(WPARAM word, const TableFillRequest* request) override;
  int AddItem(LPCSTR text) override;
  // The item of the colour value; -1 for 0xFFFFFFFE, 0xFFFFFFFF and when none.
  int FindItem(uint32_t value);

 protected:
  void PaintItem(CDC& dc, const DRAWITEMSTRUCT& draw);

  int m_nOption;
  int m_nByPen;
};

namespace qv::propsheet {
// The picker the factory makes for a window of the class ("QVComboBox" or
// "QVListBox") and control id, attached to the window; null for an id
// without a picker of that class.
ATTRSHEET_CLASS CWnd* CreatePickerForWindow(HWND window, bool list_class, int id);
// Whether the two window classes are registered (tests).
ATTRSHEET_CLASS bool PickerClassesRegistered();
// The pickers' shared font (made on first use); null when it cannot be made.
ATTRSHEET_CLASS CFont* SharedPickerFont();
}  // namespace qv::propsheet
