// Placement of an import: the target area chosen by InsertToExtents (view,
// drawing, page or custom, falling back to the page and the paper), the
// scale and centring matrix, the view and limit variables, and the move of
// the holder's graphics into the container keeping their regen ids.
#include <cmath>
#include <string>

#include "wmf_reader.h"

#include "filters/drawing_vars.h"

namespace wmf {

namespace {

// The tests are negated so that a NaN coordinate counts as degenerate too. One flat side is
// enough.
bool Degenerate(double x1, double y1, double x2, double y2) {
  return !(std::fabs(x2 - x1) > 1e-7) || !(std::fabs(y2 - y1) > 1e-7);
}

}  // namespace

// Must run after the records have been read, since it needs their bounds and added_. It leaves k_
// and matrix_ for MoveToContainer.
int32_t WmfReader::Place() {
  TableRecord* vars = DrawingGetTable(drawing_, "_DrawingDefaults_");
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool page = false;
  switch (settings_.insert_to_extents) {
    case 0:
      TableGetNumericVarEx(vars, "$VPXMIN", &x1);
      TableGetNumericVarEx(vars, "$VPYMIN", &y1);
      TableGetNumericVarEx(vars, "$VPXMAX", &x2);
      TableGetNumericVarEx(vars, "$VPYMAX", &y2);
      break;
    case 1: {
      GraphicRecord* g = container_ ? container_ : DrawingGetRootGraphic(drawing_);
      Extents* e = g ? GraphicGetExtentsSel(g, 0) : nullptr;
      // Without valid extents the four values stay 0, which the degenerate test below turns into
      // the page.
      if (e && ExtentsValid(e))
        x1 = ExtentsGetX1(e), y1 = ExtentsGetY1(e), x2 = ExtentsGetX2(e), y2 = ExtentsGetY2(e);
      break;
    }
    case 2:
      page = true;
      break;
    case 3:
      x1 = settings_.left, y1 = settings_.top;
      x2 = x1 + settings_.width, y2 = y1 + settings_.height;
      break;
    default:
      return kUnknown;
  }
  if (page || Degenerate(x1, y1, x2, y2)) {
    page = true;
    VertexRecord* lo = VertexNewEx(0, 0, 0);
    VertexRecord* hi = VertexNewEx(0, 0, 0);
    if (lo && hi && vars) {
      TableGetVertexVarEx(vars, "$LIMMIN", lo);
      TableGetVertexVarEx(vars, "$LIMMAX", hi);
      x1 = VertexGetX(lo), y1 = VertexGetY(lo), x2 = VertexGetX(hi), y2 = VertexGetY(hi);
    } else {
      x1 = y1 = x2 = y2 = 0;
    }
    VertexDispose(&lo);
    VertexDispose(&hi);
    // The last resort when the limits give no area either: 11 by 8.5.
    if (Degenerate(x1, y1, x2, y2)) x1 = 0, y1 = 0, x2 = 11, y2 = 8.5;
  }
  const double bw = max_x_ - min_x_, bh = max_y_ - min_y_;
  // The upper bound rejects extents too large to be usable; such a side, like a flat one, takes no
  // part in the scale.
  const bool has_x = std::fabs(bw) > 1e-7 && bw < 1e9, has_y = std::fabs(bh) > 1e-7 && bh < 1e9;
  const double kx = has_x ? (x2 - x1) / bw * 0.95 : 0, ky = has_y ? (y2 - y1) / bh * 0.95 : 0;
  // The smaller factor lets both sides fit, and 0.95 leaves a margin. A 100 by 50 picture on 11 by
  // 8.5 gives 0.1045 and 0.1615, so 0.1045 is used. With no usable side the result is 0 and the
  // picture is only moved.
  k_ = has_x && has_y ? std::fmin(kx, ky) : has_x ? kx : has_y ? ky : 0;
  if (added_ > 0) {
    Matrix* scaled = nullptr;
    if (k_ != 0) {
      VertexRecord* f = VertexNewEx(k_, k_, 0);
      if (!f) return kNoMemory;
      scaled = MatrixScaleEx(nullptr, f, nullptr);
      VertexDispose(&f);
      if (!scaled) return kNoMemory;
    }
    const double k = k_ != 0 ? k_ : 1;
    // Moves the scaled centre onto the centre of the area. In that example, with bounds starting
    // at 0, x is 5.5 - 50 * 0.1045 = 0.275.
    VertexRecord* off = VertexNewEx(x1 + (x2 - x1) / 2 - (min_x_ + bw / 2) * k,
                                    y1 + (y2 - y1) / 2 - (min_y_ + bh / 2) * k, 0);
    if (!off) {
      MatrixDispose(&scaled);
      return kNoMemory;
    }
    matrix_ = MatrixOffsetEx(scaled, off);
    VertexDispose(&off);
    MatrixDispose(&scaled);
    if (!matrix_) return kNoMemory;
  }
  qv::filters::SetViewportVars(vars, x1, y1, x2, y2, page);
  return kOk;
}

int32_t WmfReader::MoveToContainer() {
  GraphicRecord* target = container_ ? container_ : DrawingGetRootGraphic(drawing_);
  if (!target) return kOk;
  const bool counts = matrix_ && !MatrixIsIdentity(matrix_);
  const std::string text = "Converting WMF file..";
  int32_t i = 0, last = 0;
  uintptr_t it = 0;
  while (GraphicRecord* g = GraphicFirst(holder_, &it, 0, 1)) {
    // Progress is reported about every 5 percent: with 200 graphics, first after 10. The amount is
    // the file length shared evenly among the graphics.
    if (added_ > 0 && (i - last) * 100 / added_ >= 5) {
      last = i;
      if (progress_.progress_step)
        progress_.progress_step(static_cast<int32_t>(file_length_ / added_) * i, text.c_str());
    }
    ++i;
    GraphicDelete(holder_, g);
    const int32_t regen = GraphicGetRegenMethod(g);
    // The regen method is set to 0 while the graphic is scaled, copied and added, and restored
    // once it is in the target.
    GraphicSetRegenMethod(g, 0);
    if (counts) {
      GraphicSetPenWidth(g, GraphicGetPenWidth(g) * k_);
      GraphicRecord* copy = GraphicCopyEx(g, matrix_, 0, 7);
      if (!copy) {
        // The graphic has already left the holder, so nothing else would release it on this way
        // out.
        GraphicDispose(&g);
        return kNoMemory;
      }
      GraphicDispose(&g);
      g = copy;
    }
    GraphicAdd(target, g);
    GraphicSetRegenMethod(g, regen);
    GraphicSetDirty(g, 1);
    // The graphic just handled is gone from the holder, so the search starts again at the first
    // one left; the loop ends when the holder is empty.
    it = 0;
  }
  return kOk;
}

}  // namespace wmf
