// The common controls' classes and the image list object.
#include "mfc/commctrl.h"

#include <cstring>
#include <unordered_map>

#include "internal.h"

namespace {
// SendMessage returns after the control has handled the message, so the structs and buffers that
// callers keep on their stack stay valid throughout. Taking a const CWnd lets the const getters
// use it.
LRESULT Send(const CWnd* w, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return ::SendMessage(w->m_hWnd, message, wparam, lparam);
}
// T may be a const type or a handle's struct, so read-only arguments, HIMAGELIST and HTREEITEM
// pass through the same cast; a null pointer becomes 0.
template <class T>
LPARAM Ptr(T* p) {
  return reinterpret_cast<LPARAM>(p);
}

// Shared by the Create methods below. The rect holds edges while CreateEx takes a size, so {10,
// 20, 110, 45} becomes a 100 by 25 window at (10, 20).
BOOL CreateControl(CWnd* w, LPCTSTR class_name, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Registers the common control classes; without it, creating a window of such a class can fail
  // because the class name is unknown.
  InitCommonControls();
  // WS_CHILD is added whatever the caller passes, and for a child window the menu argument carries
  // the control id. The id is widened to pointer size before the cast to HMENU.
  return w->CreateEx(0, class_name, "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                     reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)));
}

// The image list objects that own a list, so that a control's previous
// list can be answered as its object.
std::unordered_map<HIMAGELIST, CImageList*>& ImageLists() {
  // Allocated once and not deleted, so the map still exists when a CImageList with static storage
  // is destroyed at exit and its destructor calls Detach.
  static auto* map = new std::unordered_map<HIMAGELIST, CImageList*>;
  return *map;
}
// Answers null for a null handle and for a list that no CImageList owns. Using find keeps a lookup
// from adding an empty entry, as operator[] would.
CImageList* ImageListObject(HIMAGELIST list) {
  auto it = ImageLists().find(list);
  return it == ImageLists().end() ? nullptr : it->second;
}

// Reads a text through a message that fills a buffer of a given size and
// answers the length copied; grows the buffer until the text fits.
template <class Fill>
CString ReadText(Fill fill) {
  CString out;
  // Tries sizes 256, 1024, 4096 and so on by a factor of four, up to 1048576. The fill callback is
  // run again for each size, so it must be repeatable.
  for (int size = 256; size <= (1 << 20); size *= 4) {
    char* buffer = out.GetBuffer(size);
    // Leaves a valid empty string in the buffer in case the message writes nothing.
    buffer[0] = '\0';
    int n = fill(buffer, size);
    if (n < 0) n = 0;
    // A count of size - 1 means the buffer is full and the text may have been cut. With 256 bytes,
    // 254 characters are accepted, while 255 lead to another try with 1024.
    if (n < size - 1) {
      out.ReleaseBuffer(n);
      return out;
    }
    // Drops the partial text and closes this GetBuffer call before the next one asks for more
    // room.
    out.ReleaseBuffer(0);
  }
  // Reached when the text fills even the largest buffer; the answer is then empty, not a truncated
  // text.
  return out;
}

// Gives a class one static slot, shared by all its instances, for a window procedure pointer. The
// address is returned so that the caller can both fill and read the slot, which starts as null.
#define QV_SUPER_PROC(Class)             \
  WNDPROC* Class::GetSuperWndProcAddr() { \
    static WNDPROC super = nullptr;       \
    return &super;                        \
  }
}  // namespace

// ---- CImageList ----
IMPLEMENT_DYNAMIC(CImageList, CObject)
CImageList::CImageList() : m_hImageList(nullptr) {}
// The object owns its list, so destroying the object also destroys a list that has not been
// detached.
CImageList::~CImageList() { DeleteImageList(); }
// Goes through Attach so that the new list is registered in the map as well as stored here.
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // Tested before the list is made, because Attach would refuse a second list and the new one
  // would be left without an owner.
  if (m_hImageList) return FALSE;
  HIMAGELIST list = ImageList_Create(cx, cy, flags, initial, grow);
  return list ? Attach(list) : FALSE;
}
BOOL CImageList::Attach(HIMAGELIST list) {
  // Keeps one owner per list and one list per owner. If two objects could hold the same handle,
  // both destructors would destroy it and the map could name just one of them.
  if (!list || m_hImageList || ImageListObject(list)) return FALSE;
  m_hImageList = list;
  ImageLists()[list] = this;
  return TRUE;
}
// Hands ownership to the caller, who must then destroy the list. Once the map entry is gone,
// SetImageList no longer answers this object for that handle. Answers null if nothing was
// attached.
HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  if (list) ImageLists().erase(list);
  m_hImageList = nullptr;
  return list;
}
// Detaching first takes the handle out of the map before it becomes invalid, so a later list that
// reuses the value can be attached. A second call finds null and answers FALSE.
BOOL CImageList::DeleteImageList() {
  HIMAGELIST list = Detach();
  return list ? ImageList_Destroy(list) : FALSE;
}
int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
int CImageList::Add(HBITMAP image, HBITMAP mask) { return ImageList_Add(m_hImageList, image, mask); }
// Builds the mask from the bitmap: pixels of mask_colour become transparent. The list copies the
// image, so the caller still owns the bitmap.
int CImageList::Add(HBITMAP image, COLORREF mask_colour) {
  return ImageList_AddMasked(m_hImageList, image, mask_colour);
}
// Index -1 makes ImageList_ReplaceIcon append instead of replace. The icon is copied and stays the
// caller's to destroy.
int CImageList::Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
// Later images move down by one, so indexes that controls have stored for them then point at
// different images. An index of -1 removes all images.
BOOL CImageList::Remove(int index) { return ImageList_Remove(m_hImageList, index); }
BOOL CImageList::Draw(HDC dc, int index, POINT at, UINT style) {
  return ImageList_Draw(m_hImageList, index, dc, at.x, at.y, style);
}
// Answers the previous colour. CLR_NONE makes images draw transparently through their masks.
COLORREF CImageList::SetBkColor(COLORREF colour) { return ImageList_SetBkColor(m_hImageList, colour); }

// ---- CSpinButtonCtrl ----
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
CSpinButtonCtrl::CSpinButtonCtrl() = default;
CSpinButtonCtrl::~CSpinButtonCtrl() = default;
QV_SUPER_PROC(CSpinButtonCtrl)
BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, UPDOWN_CLASS, style, rect, parent, id);
}
// Uses the 32-bit message, so the limits are not cut to 16 bits.
void CSpinButtonCtrl::SetRange(int lower, int upper) { Send(this, UDM_SETRANGE32, lower, upper); }
// The control writes both limits straight into the caller's variables, one address travelling in
// wparam and the other in lparam.
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  Send(this, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), Ptr(&upper));
}
// Answers the position held before the call, not the new one.
int CSpinButtonCtrl::SetPos(int pos) { return static_cast<int>(Send(this, UDM_SETPOS32, 0, pos)); }
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(Send(this, UDM_GETPOS)); }
// Answers the previous buddy window; passing null leaves the control without one.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  return FromHandle(reinterpret_cast<HWND>(
      Send(this, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(Send(this, UDM_GETBUDDY))); }

// ---- CSliderCtrl ----
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
CSliderCtrl::CSliderCtrl() = default;
CSliderCtrl::~CSliderCtrl() = default;
QV_SUPER_PROC(CSliderCtrl)
BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, TRACKBAR_CLASS, style, rect, parent, id);
}
// The minimum is sent with redraw off, so the slider is not painted with a new minimum and an old
// maximum. The caller's redraw choice goes with the second message, when both limits are in place.
void CSliderCtrl::SetRange(int min, int max, BOOL redraw) {
  Send(this, TBM_SETRANGEMIN, FALSE, min);
  Send(this, TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), max);
}
void CSliderCtrl::GetRange(int& min, int& max) const {
  min = GetRangeMin();
  max = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(Send(this, TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(Send(this, TBM_GETRANGEMAX)); }
// TRUE asks the control to redraw the thumb at the new position.
void CSliderCtrl::SetPos(int pos) { Send(this, TBM_SETPOS, TRUE, pos); }
int CSliderCtrl::GetPos() const { return static_cast<int>(Send(this, TBM_GETPOS)); }
// Has an effect on sliders with the TBS_AUTOTICKS style. A frequency of 5 on a range of 0 to 20
// puts a tick at every fifth value.
BOOL CSliderCtrl::SetTicFreq(int frequency) { return static_cast<BOOL>(Send(this, TBM_SETTICFREQ, frequency)); }
// Page size is the step for Page Up, Page Down and clicks in the channel, and line size is the
// step for the arrow keys. Both setters answer the previous size.
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(Send(this, TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(Send(this, TBM_SETLINESIZE, 0, size)); }

// ---- CProgressCtrl ----
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
CProgressCtrl::CProgressCtrl() = default;
CProgressCtrl::~CProgressCtrl() = default;
QV_SUPER_PROC(CProgressCtrl)
BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, PROGRESS_CLASS, style, rect, parent, id);
}
// Both limits share one lparam, the lower in the low word and the upper in the high word: 0 and
// 100 give 0x00640000. Limits beyond 16 bits need SetRange32.
void CProgressCtrl::SetRange(short lower, short upper) {
  Send(this, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
}
void CProgressCtrl::SetRange32(int lower, int upper) { Send(this, PBM_SETRANGE32, lower, upper); }
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  // TRUE asks for the lower limit and FALSE for the upper one. The null lparam means no PBRANGE
  // struct is filled, so each limit takes its own message.
  lower = static_cast<int>(Send(this, PBM_GETRANGE, TRUE));
  upper = static_cast<int>(Send(this, PBM_GETRANGE, FALSE));
}
// Answers the previous position, as do OffsetPos and StepIt.
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(Send(this, PBM_SETPOS, pos)); }
int CProgressCtrl::GetPos() const { return static_cast<int>(Send(this, PBM_GETPOS)); }
int CProgressCtrl::OffsetPos(int delta) { return static_cast<int>(Send(this, PBM_DELTAPOS, delta)); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(Send(this, PBM_SETSTEP, step)); }
// Advances by the amount given to SetStep, and starts again from the beginning when it passes the
// maximum.
int CProgressCtrl::StepIt() { return static_cast<int>(Send(this, PBM_STEPIT)); }

// ---- CStatusBarCtrl ----
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
CStatusBarCtrl::CStatusBarCtrl() = default;
CStatusBarCtrl::~CStatusBarCtrl() = default;
QV_SUPER_PROC(CStatusBarCtrl)
BOOL CStatusBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, STATUSCLASSNAME, style, rect, parent, id);
}
// Each entry is the client x coordinate of a part's right edge, and -1 stretches the part to the
// window's border. {100, 200, -1} makes two parts of about 100 pixels and a third that takes the
// rest.
BOOL CStatusBarCtrl::SetParts(int count, const int* right_edges) {
  return static_cast<BOOL>(Send(this, SB_SETPARTS, static_cast<WPARAM>(count), Ptr(right_edges)));
}
// The count limits how many edges are written, so right_edges must have room for that many. The
// answer is the number of parts in the bar, which can be larger than count.
int CStatusBarCtrl::GetParts(int count, int* right_edges) const {
  return static_cast<int>(Send(this, SB_GETPARTS, static_cast<WPARAM>(count), Ptr(right_edges)));
}
BOOL CStatusBarCtrl::SetText(LPCTSTR text, int pane, int type) {
  // The pane index sits in the low byte and the SBT_ drawing type above it, so they combine with
  // OR: pane 2 with SBT_POPOUT (0x0200) gives 0x0202.
  return static_cast<BOOL>(Send(this, SB_SETTEXT, static_cast<WPARAM>(pane | type), Ptr(text ? text : "")));
}
CString CStatusBarCtrl::GetText(int pane, int* type) const {
  // One message answers both facts: the text length in the low word and the drawing type in the
  // high word.
  LRESULT info = Send(this, SB_GETTEXTLENGTH, static_cast<WPARAM>(pane));
  if (type) *type = HIWORD(info);
  CString out;
  int n = LOWORD(info);
  // One more than the length, for the terminator that SB_GETTEXT writes too.
  char* buffer = out.GetBuffer(n + 1);
  buffer[0] = '\0';
  Send(this, SB_GETTEXT, static_cast<WPARAM>(pane), Ptr(buffer));
  // Without a length, ReleaseBuffer measures up to the terminator, which is why the buffer was
  // given one before the message was sent.
  out.ReleaseBuffer();
  return out;
}
BOOL CStatusBarCtrl::GetRect(int pane, RECT* rect) const {
  return static_cast<BOOL>(Send(this, SB_GETRECT, static_cast<WPARAM>(pane), Ptr(rect)));
}
// In simple mode the bar shows a single pane, whose text is set with pane number 255
// (SB_SIMPLEID); the text of the normal parts is kept meanwhile.
void CStatusBarCtrl::SetSimple(BOOL simple) { Send(this, SB_SIMPLE, static_cast<WPARAM>(simple)); }
BOOL CStatusBarCtrl::IsSimple() const { return static_cast<BOOL>(Send(this, SB_ISSIMPLE)); }
// The new height shows once the bar next handles WM_SIZE.
void CStatusBarCtrl::SetMinHeight(int height) { Send(this, SB_SETMINHEIGHT, static_cast<WPARAM>(height)); }

// ---- CListCtrl ----
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;
// Draws nothing; a list with owner-drawn items needs a derived class that supplies the drawing.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lparam, LRESULT* result) {
  return qv::mfc::ReflectDrawItem(this, message, lparam, result);
}
QV_SUPER_PROC(CListCtrl)
BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_LISTVIEW, style, rect, parent, id);
}
// Answers the new column's index, or -1 on failure. The mask tells the control which fields to
// read, so a negative width or sub_item is left out of the request, while a width of 0 is a real
// value and is sent.
int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int sub_item) {
  LVCOLUMNA c{};
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = format;
  // The struct also serves for reading and so has a non-const pointer; inserting just reads the
  // text. A null heading is sent as an empty one.
  c.pszText = const_cast<LPSTR>(heading ? heading : "");
  if (width >= 0) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (sub_item >= 0) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = sub_item;
  }
  return static_cast<int>(Send(this, LVM_INSERTCOLUMN, static_cast<WPARAM>(column), Ptr(&c)));
}
BOOL CListCtrl::DeleteColumn(int column) { return static_cast<BOOL>(Send(this, LVM_DELETECOLUMN, column)); }
int CListCtrl::GetColumnWidth(int column) const { return static_cast<int>(Send(this, LVM_GETCOLUMNWIDTH, column)); }
// The width travels in the low word, so LVSCW_AUTOSIZE (-1) is sent as 0x0000FFFF.
BOOL CListCtrl::SetColumnWidth(int column, int width) {
  return static_cast<BOOL>(Send(this, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)));
}
int CListCtrl::InsertItem(const LVITEMA* item) { return static_cast<int>(Send(this, LVM_INSERTITEM, 0, Ptr(item))); }
// Answers the index the item really received, or -1. In a sorted list it can differ from the one
// asked for, so later calls should use the answer.
int CListCtrl::InsertItem(int index, LPCTSTR text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text ? text : "");
  return InsertItem(&item);
}
int CListCtrl::InsertItem(int index, LPCTSTR text, int image) {
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text ? text : "");
  item.iImage = image;
  return InsertItem(&item);
}
// Items after the deleted one move down by one, so a loop that deletes several should run from the
// highest index to the lowest.
BOOL CListCtrl::DeleteItem(int index) { return static_cast<BOOL>(Send(this, LVM_DELETEITEM, index)); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(Send(this, LVM_DELETEALLITEMS)); }
int CListCtrl::GetItemCount() const { return static_cast<int>(Send(this, LVM_GETITEMCOUNT)); }
// LVM_SETITEMTEXT takes the row from wparam and reads just the sub-item and text from the struct,
// so mask and iItem stay zero.
BOOL CListCtrl::SetItemText(int index, int sub_item, LPCTSTR text) {
  LVITEMA item{};
  item.iSubItem = sub_item;
  item.pszText = const_cast<LPSTR>(text ? text : "");
  return static_cast<BOOL>(Send(this, LVM_SETITEMTEXT, static_cast<WPARAM>(index), Ptr(&item)));
}
// LVM_GETITEMTEXT answers the number of characters copied, which is the count ReadText needs to
// notice a full buffer.
CString CListCtrl::GetItemText(int index, int sub_item) const {
  return ReadText([&](char* buffer, int size) {
    LVITEMA item{};
    item.iSubItem = sub_item;
    item.pszText = buffer;
    item.cchTextMax = size;
    return static_cast<int>(Send(this, LVM_GETITEMTEXT, static_cast<WPARAM>(index), Ptr(&item)));
  });
}
// LVM_SETITEM, unlike the text and state messages, takes the row from iItem inside the struct. The
// mask limits the change to the data value.
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(Send(this, LVM_SETITEM, 0, Ptr(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A failed read answers 0, so callers cannot tell it from a stored value of 0.
  if (!Send(this, LVM_GETITEM, 0, Ptr(&item))) return 0;
  return static_cast<DWORD_PTR>(item.lParam);
}
// Changes just the bits set in mask: state 0 with mask LVIS_SELECTED clears the selection and
// leaves the focus alone. An index of -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  return static_cast<BOOL>(Send(this, LVM_SETITEMSTATE, static_cast<WPARAM>(index), Ptr(&item)));
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
  return static_cast<UINT>(Send(this, LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}
// The search begins after start, so -1 includes the first item. Passing each answer back as the
// next start walks all matches until -1 is returned.
int CListCtrl::GetNextItem(int start, int flags) const {
  return static_cast<int>(Send(this, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(Send(this, LVM_GETSELECTEDCOUNT)); }
BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
  if (!rect) return FALSE;
  // The message reads the wanted LVIR_ part from rect->left and then overwrites the rectangle with
  // the answer, so this must be set first.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(Send(this, LVM_GETITEMRECT, static_cast<WPARAM>(index), Ptr(rect)));
}
// Answers -1 when the point is on no item; flags, if wanted, then tells where the point lies.
int CListCtrl::HitTest(POINT point, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = point;
  int item = static_cast<int>(Send(this, LVM_HITTEST, 0, Ptr(&info)));
  if (flags) *flags = info.flags;
  return item;
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partial_ok) {
  return static_cast<BOOL>(Send(this, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partial_ok));
}
// Both ends are included. The items are marked for repainting, which happens with the next
// WM_PAINT.
BOOL CListCtrl::RedrawItems(int first, int last) {
  return static_cast<BOOL>(Send(this, LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
}
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(Send(this, LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF colour) { return static_cast<BOOL>(Send(this, LVM_SETBKCOLOR, 0, colour)); }
BOOL CListCtrl::SetTextColor(COLORREF colour) { return static_cast<BOOL>(Send(this, LVM_SETTEXTCOLOR, 0, colour)); }
BOOL CListCtrl::SetTextBkColor(COLORREF colour) {
  return static_cast<BOOL>(Send(this, LVM_SETTEXTBKCOLOR, 0, colour));
}
// Answers the object owning the previous list, or null if there was none or no CImageList owns it.
// Without LVS_SHAREIMAGELISTS, a list view destroys its image lists along with itself, so a list
// owned by a CImageList needs that style or a Detach.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  auto old = reinterpret_cast<HIMAGELIST>(Send(this, LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                                               Ptr(list ? list->m_hImageList : nullptr)));
  return ImageListObject(old);
}
// Answers the raw handle, which also works for lists with no CImageList; ownership does not pass
// to the caller.
HIMAGELIST CListCtrl::GetImageList(int kind) const {
  return reinterpret_cast<HIMAGELIST>(Send(this, LVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}

// ---- CTreeCtrl ----
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;
QV_SUPER_PROC(CTreeCtrl)
BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(this, WC_TREEVIEW, style, rect, parent, id);
}
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCTA* insert) {
  return reinterpret_cast<HTREEITEM>(Send(this, TVM_INSERTITEM, 0, Ptr(insert)));
}
// A null parent or TVI_ROOT makes a top-level item. The after argument is a sibling's handle or
// one of TVI_FIRST, TVI_LAST and TVI_SORT.
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPSTR>(text ? text : "");
  return InsertItem(&insert);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selected_image, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  // Normal and selected images are separate fields; without the third flag the item would show
  // image 0 while selected.
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPSTR>(text ? text : "");
  insert.item.iImage = image;
  insert.item.iSelectedImage = selected_image;
  return InsertItem(&insert);
}
// Deletes the item's whole subtree too, so handles kept for its descendants become invalid.
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) { return static_cast<BOOL>(Send(this, TVM_DELETEITEM, 0, Ptr(item))); }
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(Send(this, TVM_GETCOUNT)); }
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  return static_cast<BOOL>(Send(this, TVM_EXPAND, code, Ptr(item)));
}
// The relation to follow is chosen by a TVGN_ code, and the small getters below are fixed choices
// of it. Null means there is no such item, which ends a walk over children or siblings.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  return reinterpret_cast<HTREEITEM>(Send(this, TVM_GETNEXTITEM, code, Ptr(item)));
}
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
// A null item clears the selection.
BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  return static_cast<BOOL>(Send(this, TVM_SELECTITEM, TVGN_CARET, Ptr(item)));
}
CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  return ReadText([&](char* buffer, int size) {
    TVITEMA t{};
    t.mask = TVIF_TEXT | TVIF_HANDLE;
    t.hItem = item;
    t.pszText = buffer;
    t.cchTextMax = size;
    // TVM_GETITEM reports success, not a length, so the text is measured afterwards. A failure
    // counts as length 0, which makes ReadText stop at the first size with an empty string.
    if (!Send(this, TVM_GETITEM, 0, Ptr(&t))) return 0;
    return static_cast<int>(std::strlen(buffer));
  });
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
  TVITEMA t{};
  t.mask = TVIF_TEXT | TVIF_HANDLE;
  t.hItem = item;
  t.pszText = const_cast<LPSTR>(text ? text : "");
  return static_cast<BOOL>(Send(this, TVM_SETITEM, 0, Ptr(&t)));
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA t{};
  t.mask = TVIF_PARAM | TVIF_HANDLE;
  t.hItem = item;
  // As in the list control, 0 stands both for a failed read and for stored data of 0.
  if (!Send(this, TVM_GETITEM, 0, Ptr(&t))) return 0;
  return static_cast<DWORD_PTR>(t.lParam);
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMA t{};
  t.mask = TVIF_PARAM | TVIF_HANDLE;
  t.hItem = item;
  t.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(Send(this, TVM_SETITEM, 0, Ptr(&t)));
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEMA t{};
  t.mask = TVIF_STATE | TVIF_HANDLE;
  t.hItem = item;
  t.stateMask = mask;
  if (!Send(this, TVM_GETITEM, 0, Ptr(&t))) return 0;
  // The control may hand back bits outside stateMask, so they are cut here: state 0x22 with mask
  // TVIS_EXPANDED (0x20) gives 0x20.
  return t.state & mask;
}
// Bits outside mask keep their value; state 0 with mask TVIS_BOLD removes the bold look and
// changes nothing else.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMA t{};
  t.mask = TVIF_STATE | TVIF_HANDLE;
  t.hItem = item;
  t.state = state;
  t.stateMask = mask;
  return static_cast<BOOL>(Send(this, TVM_SETITEM, 0, Ptr(&t)));
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL text_only) const {
  if (!rect) return FALSE;
  // TVM_GETITEMRECT expects the item handle at the start of the rectangle it will fill. Copying
  // bytes avoids writing a handle through a RECT pointer, whose alignment may be too small; a
  // 64-bit handle covers left and top.
  std::memcpy(rect, &item, sizeof item);
  // Answers FALSE when the item is not visible, for example inside a collapsed parent; the
  // rectangle then holds no usable position.
  return static_cast<BOOL>(Send(this, TVM_GETITEMRECT, static_cast<WPARAM>(text_only), Ptr(rect)));
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  return static_cast<BOOL>(Send(this, TVM_ENSUREVISIBLE, 0, Ptr(item)));
}
// A tree does not destroy its image lists, so the CImageList stays the owner and must live as long
// as the tree uses it. The answer follows the same rule as in CListCtrl.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind) {
  auto old = reinterpret_cast<HIMAGELIST>(Send(this, TVM_SETIMAGELIST, static_cast<WPARAM>(kind),
                                               Ptr(list ? list->m_hImageList : nullptr)));
  return ImageListObject(old);
}
HIMAGELIST CTreeCtrl::GetImageList(int kind) const {
  return reinterpret_cast<HIMAGELIST>(Send(this, TVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}
