// The property sheet and page classes of the library: the base sheet and
// page every sheet of the system derives from, the graphic property page
// that edits the selected graphics by property name, the graphic property
// sheet that holds them, and the property exchange functions (DDP_) a
// page's DoDataExchange calls beside the framework's DDX_ functions.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "mfc/controls.h"
#include "mfc/dc.h"
#include "mfc/propsheet.h"
#include "modlx40.h"
#include "propsheet/propsheet.h"

class CGraphicPropertySheet;
class CGraphicPreview;

// ---- base sheet and page ---------------------------------------------------------

class ATTRSHEET_CLASS CNORVPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CNORVPropertySheet)
 public:
  explicit CNORVPropertySheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);
  ~CNORVPropertySheet() override;

  BOOL OnInitDialog() override;
  // Adds the page and makes this sheet its owner sheet.
  void SheetAddPage(class CNORVPropertyPage* page);
  // The first page made from that integer template id; null when none.
  CPropertyPage* FindPage(UINT template_id) const;

  // The selection context of a graphic sheet; null in this class.
  void* m_pContext = nullptr;

 protected:
  LRESULT OnWindowPosChanging(WPARAM wparam, LPARAM lparam);
  LRESULT OnNcCreate(WPARAM wparam, LPARAM lparam);
  void OnSheetHelp();
  DECLARE_MESSAGE_MAP()
};

class ATTRSHEET_CLASS CNORVPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CNORVPropertyPage)
 public:
  explicit CNORVPropertyPage(UINT template_id, UINT caption_id = 0);
  ~CNORVPropertyPage() override;

  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  BOOL OnKillActive() override;
  virtual BOOL IsModified();

  CNORVPropertySheet* m_pOwnerSheet = nullptr;

 protected:
  LRESULT OnWindowPosChanging(WPARAM wparam, LPARAM lparam);
  DECLARE_MESSAGE_MAP()
};

// ---- graphic property page ----------------------------------------------------------

// A bit-field page variable: the bits in which the graphics disagree and
// the bits of the first graphic.
struct DDP_BitField {
  uint16_t mask;
  uint16_t value;
};

// The end routine of a queued write: runs the write of one variable.
using DDP_EndRoutine = void (*)(CDataExchange* dx, int control, void* variable, const char* name);

// One queued write, run by DDP_PostProcessing.
class ATTRSHEET_CLASS PendingWriteRecord {
 public:
  PendingWriteRecord(DDP_EndRoutine end, int32_t control, void* variable, int32_t tag, const char* name);
  virtual ~PendingWriteRecord();
  DDP_EndRoutine m_pEnd;
  int32_t m_nControl;
  void* m_pVariable;
  int32_t m_nTag;
  const char* m_pszName;
};

class ATTRSHEET_CLASS CGraphicPropertyPage : public CNORVPropertyPage {
  DECLARE_DYNAMIC(CGraphicPropertyPage)
 public:
  explicit CGraphicPropertyPage(UINT template_id, UINT caption_id = 0);
  ~CGraphicPropertyPage() override;

  virtual void DrawPreview(CDC* dc, Viewport* viewport, const RECT* rect);
  virtual void SetModifiedFlag(BOOL flag);
  virtual GraphicRecord* CreatePreviewGraphic();
  virtual void SetPreviewProperties(BOOL all);
  virtual void OnObjectsChanged();
  virtual int OnEditProperty(int32_t id);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  // Destroys the window, then deletes the page.
  void OnFinalRelease();

  // The edited graphics (preview 0) or the preview graphics.
  GraphicRecord* GetFirstObject(uintptr_t* position, int preview);
  GraphicRecord* GetNextObject(uintptr_t* position, int preview);
  int GetControlStatus(int control) const;
  int SetControlStatus(int control, int changed);
  void IgnoreApply(int control);
  void SetPageName(const char* name);
  void SetHelpInfo(const char* file, const char* topic, DWORD context);
  void SetDialogResource(HGLOBAL resource);
  int MessageBoxA(const char* text, const char* caption = nullptr, UINT type = MB_OK);
  void EnablePageControls(BOOL enable);

  // Property access by name: 1 when a graphic of the set has the property.
  int GetPropText(const char* name, uint8_t* value, int preview = 0);
  int GetPropText(const char* name, int* value, int preview = 0);
  int GetPropText(const char* name, uint16_t* value, int preview = 0);
  int GetPropText(const char* name, UINT* value, int preview = 0);
  int GetPropText(const char* name, float* value, int preview = 0);
  int GetPropText(const char* name, double* value, int preview = 0);
  int GetPropText(const char* name, CString* value, int preview = 0);
  int GetPropCheck(const char* name, int* value, int preview = 0);
  int GetPropCheck(const char* name, uint16_t* value, int preview = 0);
  int GetPropRadio(const char* name, int* value, int preview = 0);
  int GetPropRadio(const char* name, uint16_t* value, int preview = 0);
  int GetPropIndex(const char* name, int* value, int preview = 0);
  int GetPropBits(const char* name, DDP_BitField* value, int preview = 0);
  int SetPropText(const char* name, const uint8_t& value, int preview = 0);
  int SetPropText(const char* name, const int& value, int preview = 0);
  int SetPropText(const char* name, const uint16_t& value, int preview = 0);
  int SetPropText(const char* name, const UINT& value, int preview = 0);
  int SetPropText(const char* name, const float& value, int preview = 0);
  int SetPropText(const char* name, const double& value, int preview = 0);
  int SetPropText(const char* name, const CString& value, int preview = 0);
  int SetPropCheck(const char* name, int value, int preview = 0);
  int SetPropCheck(const char* name, uint16_t value, int preview = 0);
  int SetPropRadio(const char* name, int value, int preview = 0);
  int SetPropRadio(const char* name, uint16_t value, int preview = 0);
  int SetPropIndex(const char* name, int value, int preview = 0);
  int SetPropBits(const char* name, const DDP_BitField& value, int preview = 0);

  // Queues a write of the variable, replacing one queued before for it;
  // runs and empties the queue (DDP_PostProcessing).
  void QueueWrite(PendingWriteRecord* record);
  void RunPendingWrites(CDataExchange* dx);
  size_t PendingWriteCount() const { return m_pending.size(); }
  CGraphicPropertySheet* GetGraphicSheet() const;

  GraphicRecord* m_pPreviewGraphic = nullptr;
  UINT m_nTemplateID;
  // Pending writes by variable address, in the order first queued.
  std::vector<std::pair<void*, PendingWriteRecord*>> m_pending;
  CButton* m_pPageButtons[3] = {nullptr, nullptr, nullptr};
  UINT m_nCaptionID;
  CString m_strPageName;
  SIZE m_templateSize{0, 0};
  CString m_strHelpFile;
  CString m_strHelpTopic;
  DWORD m_nHelpContext = 0;
  BOOL m_bInitialising = TRUE;
  std::vector<std::pair<int32_t, int32_t>> m_controlStatus;
  std::vector<uint16_t> m_ignore;
  HGLOBAL m_hDialogResource = nullptr;

 protected:
  LRESULT OnGraphicPosChanging(WPARAM wparam, LPARAM lparam);
  void OnPageOK();
  void OnPageCancel();
  void OnPageHelp();
  DECLARE_MESSAGE_MAP()
};

// ---- graphic property sheet -----------------------------------------------------------

// The selection context of a graphic property sheet.
struct GraphicSheetContext {
  AppRecord* app;
  DrawingRecord* drawing;
  GraphicRecord* container;
  int32_t mask;
};

class ATTRSHEET_CLASS CGraphicPropertySheet : public CNORVPropertySheet {
  DECLARE_DYNAMIC(CGraphicPropertySheet)
 public:
  CGraphicPropertySheet(UINT caption_id, CWnd* parent, UINT select_page, const GraphicSheetContext& context);
  ~CGraphicPropertySheet() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  // Told by a page after a control change: 1 when the preview took it.
  virtual int ControlsChanged(int bits);
  virtual void OnSheetCreated();

  int32_t GetGraphicFlags() const;
  DrawingRecord* GetDrawing() const;
  AppRecord* GetApp() const;
  GraphicRecord* GetContainer() const;
  void SetContainer(GraphicRecord* container);
  GraphicRecord* GetPreviewContainer() const { return m_pPreviewContainer; }
  GraphicRecord* GetActivePreviewGraphic() const;
  void DrawPreview(CDC* dc, Viewport* viewport, const RECT* rect);
  void UpdatePreview(int now);
  void UpdateDesc(int flag);

  BOOL m_bCommitted = FALSE;
  int32_t m_nLayoutFlags = 4;
  int32_t m_nStartPage = 0;
  GraphicRecord* m_pPreviewContainer = nullptr;
  BOOL m_bLayoutDone = FALSE;
  int32_t m_nPageWidth = 0;
  SIZE m_previewSize{100, 100};
  CGraphicPreview* m_pPreview = nullptr;

 protected:
  void DeletePages();
  BOOL CreatePreviewRect();
  // The preview window and container; false when either cannot be made.
  BOOL MakePreviewParts();
  int OnCreate(CREATESTRUCTA* create);
  void OnPaint();
  void OnSheetOK();
  void LayOut();
  DECLARE_MESSAGE_MAP()
};

// The sheet's preview: a child window that draws the active page's sample
// on the drawing's page colour.
class ATTRSHEET_CLASS CGraphicPreview : public CWnd {
  DECLARE_DYNAMIC(CGraphicPreview)
 public:
  CGraphicPreview();
  ~CGraphicPreview() override;
  Viewport* m_pViewport;

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// ---- host entry points --------------------------------------------------------------

// A sheet (captioned "Properties") over the children of `container` whose
// flags hold every bit of `mask`, its General page added; the caller shows
// and deletes it.
ATTRSHEET_API CGraphicPropertySheet* InitGraphicPropertySheet(CWnd* parent, AppRecord* app, DrawingRecord* drawing,
                                                              GraphicRecord* container, int32_t mask);
// Adds the pages the graphic needs; the page handled last, or null.
ATTRSHEET_API CGraphicPropertyPage* AddGraphicPropertyPage(AppRecord* app, GraphicRecord* graphic,
                                                           CGraphicPropertySheet* sheet);

// ---- property exchange -------------------------------------------------------------

ATTRSHEET_CLASS void DDP_Text(CDataExchange* dx, int control, uint8_t& value, const char* name);
ATTRSHEET_CLASS void DDP_Text(CDataExchange* dx, int control, int& value, const char* name);
ATTRSHEET_CLASS void DDP_Text(CDataExchange* dx, int control, uint16_t& value, const char* name);
ATTRSHEET_CLASS void DDP_Text(CDataExchange* dx, int control, UINT& value, const char* name);
ATTRSHEET_CLASS void DDP_Text(CDataExchange* dx, int control, float& value, const char* name);
ATTRSHEET_CLASS void DDP_Text(CDataExchange* dx, int control, double& value, const char* name);
ATTRSHEET_CLASS void DDP_Text(CDataExchange* dx, int control, CString& value, const char* name);
ATTRSHEET_CLASS void DDP_Check(CDataExchange* dx, int control, int& value, const char* name);
ATTRSHEET_CLASS void DDP_Check(CDataExchange* dx, int control, uint16_t& value, const char* name);
ATTRSHEET_CLASS void DDP_Radio(CDataExchange* dx, int control, int& value, const char* name);
ATTRSHEET_CLASS void DDP_Radio(CDataExchange* dx, int control, uint16_t& value, const char* name);
ATTRSHEET_CLASS void DDP_Bits(CDataExchange* dx, int control, DDP_BitField& value, const char* name);
// Write only: loading reads nothing.
ATTRSHEET_CLASS void DDP_TextSetAt(CDataExchange* dx, int control, DDP_BitField& value, const char* name);
// Runs the page's queued writes (saving only); the last call of a page's
// DoDataExchange.
ATTRSHEET_CLASS void DDP_PostProcessing(CDataExchange* dx);

// The end routines: on saving, the Set operation of the variable's type
// with its current value, the property name and the edited graphics.
ATTRSHEET_CLASS void DDP_EndText(CDataExchange* dx, int control, uint8_t* value, const char* name);
ATTRSHEET_CLASS void DDP_EndText(CDataExchange* dx, int control, int* value, const char* name);
ATTRSHEET_CLASS void DDP_EndText(CDataExchange* dx, int control, UINT* value, const char* name);
ATTRSHEET_CLASS void DDP_EndText(CDataExchange* dx, int control, float* value, const char* name);
ATTRSHEET_CLASS void DDP_EndText(CDataExchange* dx, int control, double* value, const char* name);
ATTRSHEET_CLASS void DDP_EndText(CDataExchange* dx, int control, CString* value, const char* name);
ATTRSHEET_CLASS void DDP_EndCheck(CDataExchange* dx, int control, int* value, const char* name);
ATTRSHEET_CLASS void DDP_EndCheck(CDataExchange* dx, int control, uint16_t* value, const char* name);
ATTRSHEET_CLASS void DDP_EndRadio(CDataExchange* dx, int control, int* value, const char* name);
ATTRSHEET_CLASS void DDP_EndRadio(CDataExchange* dx, int control, uint16_t* value, const char* name);
ATTRSHEET_CLASS void DDP_EndBits(CDataExchange* dx, int control, DDP_BitField* value, const char* name);
