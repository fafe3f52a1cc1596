// What the command library's tests share: the tool host's application,
// drawing (active) and 800x600 view, an error record, and readers of the
// graphics that the commands make.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "apidraw.h"
#include "cmdlib/cmdlib40.h"
#include "toolhost.h"

namespace cmdlib_test {

using Point = std::array<double, 3>;

struct ArcShape {
  double cx, cy, cz, major, minor, start, end, rotation;
};

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<qv::toolhost::ToolHost>();
    drawing_ = host_->drawing;
    root_ = host_->root;
    saved_global_ = cmdlib::GlobalError();
    cmdlib::GlobalError() = ApiErrorRecord{};
  }
  void TearDown() override {
    cmdlib::ClearApiErrorText(&error_);
    cmdlib::ClearApiErrorText(&cmdlib::GlobalError());
    cmdlib::GlobalError() = saved_global_;
    host_.reset();
  }

  // The graphic's vertices (any flags), in order.
  static std::vector<Point> Vertices(GraphicRecord* g) {
    std::vector<Point> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
    return out;
  }
  static ArcShape Arc(GraphicRecord* g) {
    ArcGeometryRecord r{};
    ArcGetCRRSERotF(g, nullptr, &r);
    VertexRecord* c = VertexNewEx(0, 0, 0);
    ArcGetXCenterVertex(g, nullptr, c);
    ArcShape s{r.center_x, r.center_y, VertexGetZ(c), r.major, r.minor, r.start, r.end, r.rotation};
    VertexDispose(&c);
    return s;
  }
  // The root's visible graphics.
  std::vector<GraphicRecord*> Children(GraphicRecord* parent = nullptr) const {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    GraphicRecord* p = parent ? parent : root_;
    for (GraphicRecord* g = GraphicFirst(p, &it, 0, 1); g; g = GraphicNext(p, &it, 0, 1)) out.push_back(g);
    return out;
  }
  std::string UndoName() const {
    char title[64] = "";
    UndoEngineUndoPrompt(drawing_, title, sizeof title);
    return title;
  }
  // Whether an undo record is open: only an open record takes an item.
  bool RecordOpen() const { return UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, 0, 0) != nullptr; }
  // The failure left in the caller's record.
  void ExpectFailure(HRESULT result, int32_t category, int32_t message) const {
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(error_.category, category);
    EXPECT_EQ(error_.message_id, message);
    EXPECT_EQ(error_.error_number, message);
    EXPECT_EQ(error_.result, E_FAIL);
  }

  std::unique_ptr<qv::toolhost::ToolHost> host_;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  ApiErrorRecord error_{};
  ApiErrorRecord saved_global_{};
};

constexpr double kPi = 3.141592653589793;

}  // namespace cmdlib_test
