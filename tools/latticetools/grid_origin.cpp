// The grid origin tool: the grid record asked for at each reset and handed
// back with the new origin at each point.
#include "grid_origin.h"

#include <cstring>

#include "win/ui.h"
#include "win/window.h"

namespace qv::tools {

namespace {
constexpr int32_t kResetDone = 82;
constexpr int32_t kOriginSet = 0x5001;
}  // namespace

CGridOriginDragger::CGridOriginDragger() : point_(VertexNewEx(0, 0, 0)) {}

CGridOriginDragger::~CGridOriginDragger() {
  if (point_) VertexDispose(&point_);
}

int32_t CGridOriginDragger::reset(DrawingRecord* drawing) {
  const int32_t r = CGraphicDragger::reset(drawing);
  if ((r & kStatusFailed) == kStatusFailed) return r;
  // A fresh record each time: a host that does not answer leaves it unset.
  std::memset(&grid_, 0, sizeof grid_);
  if (main_frame_) SendMessage(main_frame_, kMsgGetGrid, 0, reinterpret_cast<LPARAM>(&grid_));
  if (grid_.valid == 0) MessageBeep(0);
  return kResetDone;
}

int32_t CGridOriginDragger::nextpoint(VertexRecord* point, int32_t) {
  if (!point) return kStatusNothingDone;
  const double x = VertexGetX(point), y = VertexGetY(point);
  if (point_) VertexSet(point_, x, y, 0);
  grid_.x = x, grid_.y = y;
  grid_.valid = 1;
  if (main_frame_) SendMessage(main_frame_, kMsgSetGridOrigin, 0, reinterpret_cast<LPARAM>(&grid_));
  return kOriginSet;
}

void CGridOriginDragger::paint() {
  CDragger::paint();
  draw();
}

}  // namespace qv::tools
