// What the pickers share inside the library: item texts, the walk over a
// table's named entries, engine strings, the frame a picker reports to and
// the samples of the style pickers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "propsheet/pickers.h"

namespace qv::propsheet {

// Engine strings of the special items.
constexpr uint32_t kStringByBlock = 28760;
constexpr uint32_t kStringByLayer = 28761;
constexpr uint32_t kStringByPen = 28762;
constexpr uint32_t kStringNone = 28766;

// Longest display name kept in an item text.
constexpr int kPickerNameChars = 127;

// "%08X\t" and the name cut to 127 characters, into `out` (at least
// kPickerItemBuffer bytes).
void MakeItemText(uint32_t key, const char* name, char* out);
// The engine's string (empty when it has none).
std::string EngineString(uint32_t id);

// A table entry with a readable name, in id order.
struct NamedEntry {
  uint16_t id;
  std::string name;  // at most 127 characters
};
std::vector<NamedEntry> NamedEntries(TableRecord* table);

// The window a picker tells of PICKER_CREATED and PICKER_DESTROYED: its
// top-level frame, else the application's main window, else none.
HWND PickerFrameWindow(CWnd* picker);
void TellFrame(CWnd* picker, UINT id, int code);

// The text height of pickers' items (GetOwnerDrawFixedTextHeight).
int ItemTextHeight(HWND window);

// ---- samples of the style pickers ----
// A vertex graphic with the points (x, y, pen down) and black pen; null
// when it cannot be made.
struct SamplePoint {
  double x, y;
  bool pen_down;
};
GraphicRecord* MakeSample(const std::vector<SamplePoint>& points, bool closed);
// Detaches, disposes and clears the sample and the viewport (each when set).
void DisposeSample(GraphicRecord** sample, Viewport** viewport);
// Attaches the sample and sets the viewport's drawing: the table's owner.
void AttachSample(GraphicRecord* sample, Viewport* viewport, TableRecord* table);
// Binds the viewport to the item rectangle shrunk by 2 and the sample's
// extents, on the item's DC, then draws the sample always visible.
void DrawSample(GraphicRecord* sample, Viewport* viewport, HDC dc, const RECT& item);

// Outlines with no fill.
void FrameOutline(CDC& dc, const RECT& r, int width, COLORREF color);

}  // namespace qv::propsheet

namespace qv::propsheet {

// ---- the text pickers (font faces and sizes, pen widths) ----
// How a blank item (the face without a selection while the flag is 0 or
// 0xFFFF, an item whose text cannot be read) is painted.
enum class BlankPaint { kNothing, kWhite };
// Paints an item of a text picker: a blank as told; otherwise the item
// filled with the highlight or window colour, its text at (left + 4,
// top + 1) clipped to the item, and the focus rectangle by the state.  The
// face without a selection is not drawn at all while the flag shows a value.
void PaintTextItem(CComboBox& picker, const DRAWITEMSTRUCT& draw, uint32_t flag, BlankPaint blank);
// Whether a paint request is for the combo box's face.
inline bool IsFace(const DRAWITEMSTRUCT& draw) {
  return (draw.itemState & ODS_COMBOBOXEDIT) != 0 || draw.rcItem.left > 0;
}
// Whether a fill's flag word asks to show a value (neither 0 nor 0xFFFF).
inline bool ShowsValue(uint32_t flag) { return flag != 0 && flag != 0xFFFF; }
// The text of a list item of a combo box, read whole; false when it cannot be read.
bool ComboItemText(HWND combo, int index, std::string* text);
// The module whose resource `name` of `type` is found along the resource
// chain; before PropPageInit linked the library, its own module.
HINSTANCE LibraryResourceModule(LPCSTR name, LPCSTR type);
// The library's own module.
HINSTANCE LibraryModule();

}  // namespace qv::propsheet
