// The common controls' classes: thin wrappers over the messages of the
// spin button (up-down), slider (trackbar), progress bar, status bar, list
// and tree controls, and the image list object.  As the standard control
// classes, each remembers the procedure of its control class once it has
// subclassed one.
#pragma once

#include "comctl/imagelist.h"
#include "comctl/listview.h"
#include "comctl/progress.h"
#include "comctl/statusbar.h"
#include "comctl/trackbar.h"
#include "comctl/treeview.h"
#include "comctl/updown.h"
#include "mfc/wnd.h"

// An image list owned by the object (deleted with it) unless detached.
class QV_MFC_API CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)
 public:
  CImageList();
  ~CImageList() override;
  // Null while no list is held. The member is public, so assigning it directly bypasses Attach and
  // leaks a list already held.
  HIMAGELIST m_hImageList;
  // Lends the handle without giving up ownership; it is good for as long as this object keeps the
  // list.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  // FALSE when this object already holds a list or the list cannot be made.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL Attach(HIMAGELIST list);
  // Ownership passes to the caller, who must then destroy the list.
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  int GetImageCount() const;
  // The bitmap may hold several images side by side: one 64 pixels wide adds four to a list of
  // 16-pixel images. The answer is the index of the first, or -1.
  int Add(HBITMAP image, HBITMAP mask);
  int Add(HBITMAP image, COLORREF mask_colour);
  int Add(HICON icon);
  // Later images move down by one, so indexes kept elsewhere go stale.
  BOOL Remove(int index);
  BOOL Draw(HDC dc, int index, POINT at, UINT style);
  COLORREF SetBkColor(COLORREF colour);
  // Copying is barred because two objects owning one handle would both destroy it.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
};

class QV_MFC_API CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  CSpinButtonCtrl();
  ~CSpinButtonCtrl() override;
  // Answers the address of the slot rather than the procedure, so a caller can fill it as well as
  // read it.
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // lower may exceed upper: with 100 and 0 the up arrow counts down towards 0.
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);
  // The position; the high word is non-zero when the buddy's text was no
  // number, as the control answers.
  int GetPos() const;
  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const;
};

class QV_MFC_API CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  CSliderCtrl();
  ~CSliderCtrl() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Without redraw a visible slider keeps its old look until it is next painted.
  void SetRange(int min, int max, BOOL redraw = FALSE);
  void GetRange(int& min, int& max) const;
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetPos(int pos);
  int GetPos() const;
  // Needs the TBS_AUTOTICKS style. A range of 0 to 100 with frequency 10 gives a mark at each
  // tenth position.
  BOOL SetTicFreq(int frequency);
  int SetPageSize(int size);
  int SetLineSize(int size);
};

class QV_MFC_API CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  CProgressCtrl();
  ~CProgressCtrl() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The limits are 16-bit: 40000 would arrive as -25536. Larger ranges need SetRange32.
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);  // answers the previous position
  int GetPos() const;
  int OffsetPos(int delta);
  int SetStep(int step);
  // Advances by the SetStep amount and starts over from the lower limit once the upper one is
  // passed.
  int StepIt();
};

class QV_MFC_API CStatusBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CStatusBarCtrl)
 public:
  CStatusBarCtrl();
  ~CStatusBarCtrl() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // These are edges in client coordinates, not widths, and count must match the array. With 100,
  // 200, -1 the second pane spans 100 to 200 and the third runs to the bar's right border.
  BOOL SetParts(int count, const int* right_edges);
  // Fills at most count edges but answers the number of panes the bar has, which may be larger.
  int GetParts(int count, int* right_edges) const;
  BOOL SetText(LPCTSTR text, int pane, int type = 0);
  CString GetText(int pane, int* type = nullptr) const;
  BOOL GetRect(int pane, RECT* rect) const;
  void SetSimple(BOOL simple = TRUE);
  BOOL IsSimple() const;
  void SetMinHeight(int height);
};

class QV_MFC_API CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  CListCtrl();
  ~CListCtrl() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // A width or sub_item of -1 means not given.
  int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int sub_item = -1);
  BOOL DeleteColumn(int column);
  int GetColumnWidth(int column) const;
  BOOL SetColumnWidth(int column, int width);
  // Use the answered index for later calls: a sorting list may place the item elsewhere than
  // asked, and -1 means failure.
  int InsertItem(int index, LPCTSTR text);
  int InsertItem(int index, LPCTSTR text, int image);
  int InsertItem(const LVITEMA* item);
  // Later items move up by one, so a loop that deletes should run from the last index to the
  // first.
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  // Sub-item 0 is the item's own label. The row must already exist, since setting a text does not
  // insert one.
  BOOL SetItemText(int index, int sub_item, LPCTSTR text);
  CString GetItemText(int index, int sub_item) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  // Bits outside mask keep their value: state 0 with mask LVIS_SELECTED deselects and leaves the
  // focus alone. Index -1 applies the change to the whole list.
  BOOL SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const;
  // The search excludes start, so -1 begins at the first item. To walk the selection, pass
  // LVNI_SELECTED and feed each answer back in until -1.
  int GetNextItem(int start, int flags) const;
  UINT GetSelectedCount() const;
  BOOL GetItemRect(int index, RECT* rect, UINT code) const;
  int HitTest(POINT point, UINT* flags = nullptr) const;
  BOOL EnsureVisible(int index, BOOL partial_ok);
  // Marks the rows for repainting; the drawing happens at the next WM_PAINT.
  BOOL RedrawItems(int first, int last);
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF colour);
  BOOL SetTextColor(COLORREF colour);
  BOOL SetTextBkColor(COLORREF colour);
  // Answers the list the control had; the control does not own the list.
  CImageList* SetImageList(CImageList* list, int kind);
  HIMAGELIST GetImageList(int kind) const;
  // An owner-drawn report list (LVS_OWNERDRAWFIXED) draws each row here,
  // reflected back from the parent's WM_DRAWITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT draw);
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

class QV_MFC_API CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  CTreeCtrl();
  ~CTreeCtrl() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert);
  HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  // selected_image replaces image while the item is selected; pass the same index twice for an
  // unchanging picture.
  HTREEITEM InsertItem(LPCTSTR text, int image, int selected_image, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  // The item's descendants go with it, so handles kept to them become invalid too.
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  UINT GetCount() const;
  BOOL Expand(HTREEITEM item, UINT code);
  // The code (TVGN_) picks the relation. To visit a level, take GetChildItem of the parent, then
  // GetNextSiblingItem until null.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const;
  // Null clears the selection.
  BOOL SelectItem(HTREEITEM item);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCTSTR text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  // FALSE when the item is not visible, for instance under a collapsed parent; rect is then not
  // usable.
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL text_only) const;
  // Expands collapsed parents as well as scrolling.
  BOOL EnsureVisible(HTREEITEM item);
  CImageList* SetImageList(CImageList* list, int kind);
  HIMAGELIST GetImageList(int kind) const;
};
