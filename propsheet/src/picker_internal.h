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
