// What the pen, stroke and redraw tests share: an application with a
// drawing whose root the graphics go under, a viewport of 10 pixels per
// world unit on a recording DC or a headless window, and helpers that make
// vertex graphics, pens, layers and line styles.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/heap_internal.h"
#include "gdi/headless.h"
#include "modlx40.h"
#include "render/draw.h"
#include "render/viewport.h"

namespace qv::test {

using Lines = std::vector<std::string>;
using Pt = std::pair<double, double>;

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = engine::heap::LiveBlocks();
    objects_ = gdi::LiveObjectCount();
    app_ = AppNewEx(nullptr, nullptr, "", nullptr, "Drafting", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root_);
    layers_ = engine::DrawingTable(drawing_, engine::kLayersSuffix);
    styles_ = engine::DrawingTable(drawing_, engine::kLineStylesSuffix);
  }
  void TearDown() override {
    gdi::SetObjectLog(nullptr);
    for (Viewport*& v : views_) ViewportDispose(&v);
    for (HDC dc : dcs_) DeleteDC(dc);
    for (HWND w : windows_) gdi::DisposeWindow(w);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    EXPECT_EQ(engine::heap::LiveBlocks(), live_);
    EXPECT_EQ(gdi::LiveObjectCount(), objects_);
  }

  // A viewport on a new recording DC (or window) of the size, 10 pixels per
  // world unit, world (0, 0) at the bottom left.
  Viewport* NewView(int32_t w = 200, int32_t h = 200, int dpi = 96, bool window = false) {
    Viewport* v = ViewportNewEx();
    RECT r{0, 0, w, h};
    ViewportSetRect(v, &r);
    ViewportSetExtentsEx(v, 0, 0, 0, w / 10.0, h / 10.0, 0, 0);
    if (window) {
      HWND hwnd = gdi::NewWindow(w, h);
      gdi::SetWindowDeviceCaps(hwnd, LOGPIXELSX, dpi);
      gdi::SetWindowRecording(hwnd, TRUE);
      windows_.push_back(hwnd);
      ViewportSetGDIStuff(v, hwnd, nullptr, MM_TEXT, 0);
    } else {
      HDC dc = gdi::CreateRecordingDC(w, h);
      gdi::SetDeviceCaps(dc, LOGPIXELSX, dpi);
      dcs_.push_back(dc);
      ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
    }
    ViewportSetDrawing(v, drawing_);
    ViewportSetMultiView(v, 0);
    views_.push_back(v);
    return v;
  }

  // A vertex graphic through the points (pen-up where the index is listed),
  // under the root unless told otherwise.
  GraphicRecord* NewPolyline(const std::vector<Pt>& pts, uint16_t pen = 0,
                             const std::vector<int>& pen_up = {}, bool add = true) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
      VertexRecord* v = VertexNewEx(pts[i].first, pts[i].second, 0);
      for (int k : pen_up)
        if (static_cast<size_t>(k) == i) prVertexSetFlags(v, 0xF2);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    if (pen) GraphicSetPen(g, pen);
    if (add) GraphicAdd(root_, g);
    return g;
  }

  // A pen record: colour, width, scale system, line style, dash scale.
  static uint16_t Pen(int32_t colour, float width = 0, uint8_t system = 0,
                      int16_t style = MODLX_LINESTYLE_BYLAYER, float scale = 1.0f) {
    return PenSetAttributes(0, &scale, &width, &colour, &style, &system);
  }

  // A block of the drawing holding the graphics; its graphic has no
  // vertex, so the base point is the origin unless one is given.
  uint16_t NewBlock(const char* name, const std::vector<GraphicRecord*>& parts,
                    const Pt* base = nullptr) {
    GraphicRecord* block = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (base) {
      VertexRecord* b = VertexNewEx(base->first, base->second, 0);
      prVertexSetFlags(b, 0xF2);
      GraphicVertexAdd(block, b);
      VertexDispose(&b);
    }
    for (GraphicRecord* g : parts) GraphicAdd(block, g);
    return BlocksAddBlock(BlocksFromDrawing(drawing_), name, block);
  }

  // An insertion of the block placed at (x, y), scaled and turned
  // anticlockwise by the angle in degrees, under the parent (the root when
  // none is given).
  GraphicRecord* NewInsert(uint16_t block, double x, double y, double scale = 1,
                           double degrees = 0, GraphicRecord* parent = nullptr) {
    const double a = degrees * 3.14159265358979323846 / 180;
    const double c = scale * std::cos(a), s = scale * std::sin(a);
    Matrix* m = MatrixSingle();
    VertexRecord* o = VertexNewEx(x, y, 0);
    VertexRecord* ax = VertexNewEx(x + c, y + s, 0);
    VertexRecord* ay = VertexNewEx(x - s, y + c, 0);
    VertexRecord* az = VertexNewEx(x, y, scale);
    MatrixSet(m, o, ax, ay, az);
    for (VertexRecord* v : {o, ax, ay, az}) VertexDispose(&v);
    GraphicRecord* insert = GraphicNewEx(app_, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
    InsertSetData(insert, BlocksFromDrawing(drawing_), block, m);
    MatrixDispose(&m);
    GraphicAdd(parent ? parent : root_, insert);
    return insert;
  }

  uint16_t Layer(const char* name, int32_t colour, uint16_t order = 0, bool visible = true,
                 bool frozen = false) {
    return LayerNew(drawing_, name, visible, frozen, 0, colour, 1, order);
  }

  int16_t Style(const char* name, const std::vector<double>& dashes, int32_t alignment = 0) {
    return LineStyleNew(styles_, name, 0, alignment, static_cast<int32_t>(dashes.size()),
                        dashes.data());
  }

  // The calls of the first recording DC or window that start with a prefix.
  static Lines Matching(const Lines& all, const std::vector<std::string>& prefixes) {
    Lines out;
    for (const std::string& s : all)
      for (const std::string& p : prefixes)
        if (s.rfind(p, 0) == 0) {
          out.push_back(s);
          break;
        }
    return out;
  }

  int64_t live_ = 0, objects_ = 0;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  TableRecord* layers_ = nullptr;
  TableRecord* styles_ = nullptr;
  std::vector<Viewport*> views_;
  std::vector<HDC> dcs_;
  std::vector<HWND> windows_;
};

}  // namespace qv::test
