// The conversion of paper-space VIEWPORT entities: the paper space's own
// view (id 1) as the stored view record and the view window, every other
// viewport as a framed view insertion of the model-space block through its
// placement, placed when the import ends.
#include <cmath>
#include <cstring>

#include "dxf_extrusion.h"
#include "import_context.h"

namespace dxf {

bool DxfImportContext::ConvertViewport(const DxfEntityHead& head) {
  auto* r = static_cast<DxfViewportRecord*>(head.body);
  if (!r) return true;
  DxfViewportRecord v;
  std::memcpy(&v, r, sizeof v);
  const DxfPoint3 centre = v.centre, target = v.view_target, direction = v.view_direction;
  const double width = v.width, height = v.height, view_height = v.view_height, twist = v.view_twist;
  const double vx = v.view_centre_x, vy = v.view_centre_y;
  const bool finite = std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z) &&
                      std::isfinite(width) && std::isfinite(height) && std::isfinite(view_height) &&
                      std::isfinite(vx) && std::isfinite(vy) && std::isfinite(target.x) && std::isfinite(target.y) &&
                      std::isfinite(target.z) && std::isfinite(direction.x) && std::isfinite(direction.y) &&
                      std::isfinite(direction.z) && std::isfinite(twist);
  if (!finite) {
    failure_ |= kFailDegenerate;
    return false;
  }
  v.centre = {centre.x * unit_, centre.y * unit_, centre.z * unit_};
  v.width = width * unit_;
  v.height = height * unit_;
  v.view_centre_x = vx * unit_;
  v.view_centre_y = vy * unit_;
  v.view_height = view_height * unit_;
  v.view_target = {target.x * unit_, target.y * unit_, target.z * unit_};
  if (v.id == 1) {
    if (viewport_data_made_) return true;  // only the first
    GraphicRecord* data = GraphicNewEx(app_, -1, GRAPHIC_KIND_DATA, nullptr, 0);
    if (!data || !GraphicReplaceKindData(data, &v, static_cast<int32_t>(sizeof v))) {
      GraphicDispose(&data);
      failure_ |= kContextOutOfMemory;
      return false;
    }
    viewport_data_ = data;
    viewport_data_made_ = true;
    view_defined_ = true;
    if (variables_ && v.height != 0) {
      const double half_w = v.view_height * v.width / v.height / 2, half_h = v.view_height / 2;
      if (std::isfinite(half_w)) {
        TableSetNumericVarEx(variables_, "$VPXMIN", v.view_centre_x - half_w);
        TableSetNumericVarEx(variables_, "$VPXMAX", v.view_centre_x + half_w);
      }
      TableSetNumericVarEx(variables_, "$VPYMIN", v.view_centre_y - half_h);
      TableSetNumericVarEx(variables_, "$VPYMAX", v.view_centre_y + half_h);
    }
    return true;  // no attributes for the data graphic
  }
  view_defined_ = true;
  // The record is packed: its points are copied out before they are passed by reference.
  const DxfPoint3 at = v.centre, looked_at = v.view_target;
  Matrix* m = BuildPlacementMatrix(at, {v.view_centre_x, v.view_centre_y}, v.height, v.view_height, looked_at,
                                   direction, twist);
  if (!m) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  GraphicRecord* frame = NewGraphic(GRAPHIC_KIND_VERTEX);
  const double w2 = v.width / 2, h2 = v.height / 2, z = v.centre.z;
  const uint32_t mask = VERTEX_PEN_DOWN | 0x40;
  const uint32_t bits = VERTEX_PEN_DOWN | (v.status < 0 ? 0 : 0x40);
  const double corners[5][2] = {{-w2, -h2}, {-w2, h2}, {w2, h2}, {w2, -h2}, {-w2, -h2}};
  bool ok = frame != nullptr;
  for (int i = 0; ok && i < 5; ++i)
    ok = AddVertex(frame, v.centre.x + corners[i][0], v.centre.y + corners[i][1], z, bits, mask);
  if (!ok) {
    MatrixDispose(&m);
    return false;
  }
  GraphicSetClosed(frame, 1);
  TableRecord* blocks = Blocks();
  const char* name = (options_ & kOptionModelSpace) ? "$MODEL_SPACE" : "$$MODEL_SPACE";
  const uint16_t id = blocks ? BlocksFindBlock(blocks, name) : 0;
  GraphicRecord* shown = id ? BlockGetGraphic(blocks, id) : nullptr;
  if (!shown || shown == target_) {
    // A view of the model space inside the model space shows nothing.
    MatrixDispose(&m);
    failure_ |= kFailDegenerate;
    return false;
  }
  GraphicRecord* insertion = GraphicNewEx(app_, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  if (!insertion) {
    MatrixDispose(&m);
    failure_ |= kContextOutOfMemory;
    return false;
  }
  InsertSetData(insertion, blocks, id, m);
  InsertSetFlags(insertion, INSERT_VIEW);
  if (v.status == 0) prGraphicSetFlags(insertion, prGraphicGetFlags(insertion) & ~GRAPHIC_DRAWN);
  try {
    viewports_.push_back({insertion, m});
  } catch (const std::bad_alloc&) {
    GraphicDispose(&insertion);
    MatrixDispose(&m);
    failure_ |= kContextOutOfMemory;
    return false;
  }
  if (!GraphicAdd(insertion, frame)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  if (viewport_data_ && GraphicAdd(insertion, viewport_data_)) viewport_data_ = nullptr;
  return true;  // the frame, current, takes the entity's colour and line type
}

// The collected viewports when the import ends: without the ModelSpace
// option the model space's graphics move into the container through the
// last one's placement; with it the viewports are the container's, unless
// the drawing had a model space before.
bool DxfImportContext::PlaceViewports() {
  if (viewports_.empty()) return false;
  const bool keep_model_space = (options_ & kOptionModelSpace) != 0;
  TableRecord* blocks = Blocks();
  if (!keep_model_space) {
    const uint16_t id = blocks ? BlocksFindBlock(blocks, "$$MODEL_SPACE") : 0;
    if (id) MoveBlockIntoContainer(id, viewports_.back().matrix, true);
    if (variables_) TableSetIntVarEx(variables_, "$TILEMODE", 1);
  }
  for (auto& node : viewports_) {
    if (keep_model_space && !model_space_existed_ && container_ && GraphicAdd(container_, node.insertion))
      node.insertion = nullptr;
    GraphicDispose(&node.insertion);
    MatrixDispose(&node.matrix);
  }
  viewports_.clear();
  return true;
}

}  // namespace dxf
