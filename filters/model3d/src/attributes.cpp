// The attribute records: copying (each copy owns its dash array and
// matrix) and writing them into engine graphics.
#include "model3d/attributes.h"

#include <cstring>

#include "model3d/errors.h"
#include "model3d/structure.h"
#include "model3d/support.h"

namespace {
// The walker tests this same bit of the graphic's flags when it decides whether a graphic is
// visible.
constexpr uint32_t kVisibleFlag = 0x2;
}

CCommonAttr::CCommonAttr() : m_line_style("CONTINUOUS"), m_layer("0") {}

CCommonAttr::CCommonAttr(int32_t pen_color, LPCSTR line_style, double pen_width, LPCSTR layer,
                         uint8_t scale_system, int32_t visible, int16_t line_cap, int16_t line_join)
    : m_pen_color(pen_color),
      m_line_style(line_style),
      m_line_cap(line_cap),
      m_line_join(line_join),
      m_pen_width(pen_width),
      m_scale_system(scale_system),
      m_layer(layer),
      m_visible(visible) {}

// CopyFrom frees the dash array and matrix already held, so both members must start out null here.
CCommonAttr::CCommonAttr(const CCommonAttr& other) { CopyFrom(other); }

CCommonAttr& CCommonAttr::operator=(const CCommonAttr& other) {
  if (&other != this) CopyFrom(other);
  return *this;
}

CCommonAttr::~CCommonAttr() {
  delete[] m_dash;
  if (m_matrix) MatrixDispose(&m_matrix);
}

void CCommonAttr::CopyFrom(const CCommonAttr& other) {
  m_pen_color = other.m_pen_color;
  m_line_style = other.m_line_style;
  m_line_cap = other.m_line_cap;
  m_line_join = other.m_line_join;
  SetDashPattern(other.m_dash, other.m_dash_count, other.m_dash_scale);
  m_pen_width = other.m_pen_width;
  m_scale_system = other.m_scale_system;
  m_layer = other.GetLayerName();
  m_visible = other.m_visible;
  m_info = other.m_info;
  SetMatrix(other.m_matrix);
}

// Copies the lengths before freeing the old array, so the source may be this record's own array
// and a failed allocation leaves the old pattern in place. Null lengths or a count below 1 clear
// the pattern, but the scale is still stored and ApplyTo uses it as the pen scale.
void CCommonAttr::SetDashPattern(const double* lengths, int32_t count, double scale) {
  double* copy = nullptr;
  if (lengths && count > 0) {
    copy = new double[static_cast<size_t>(count)];
    std::memcpy(copy, lengths, sizeof(double) * static_cast<size_t>(count));
  }
  delete[] m_dash;
  m_dash = copy;
  m_dash_count = copy ? count : 0;
  m_dash_scale = scale;
}

void CCommonAttr::SetMatrix(const Matrix* matrix) {
  Matrix* copy = nullptr;
  if (matrix) {
    // The old matrix is disposed only after the copy has succeeded, so the exception leaves the
    // record unchanged.
    copy = MatrixCopyEx(matrix);
    if (!copy) AfxThrowMemoryException();
  }
  if (m_matrix) MatrixDispose(&m_matrix);
  m_matrix = copy;
}

// Writes the pen, visibility, layer and info text into the graphic. A dash pattern takes
// precedence over the line style name. The call can add a line style or a layer to the drawing,
// and it does not apply the matrix.
void CCommonAttr::ApplyTo(GraphicRecord* graphic, DrawingRecord* drawing) {
  GraphicSetPenColor(graphic, m_pen_color);
  if (m_dash) {
    TableRecord* styles = LineStyleGetHandle(drawing);
    double scale = m_dash_scale;
    int16_t id = FindLineStyleByPattern(styles, m_dash_count, m_dash, &scale);
    // No style has this pattern, so a numbered one is made from the very same lengths and needs no
    // scaling.
    if (id == 0) {
      id = NewNumberedLineStyle(styles, 0, 1, m_dash_count, m_dash);
      scale = 1.0;
    }
    // Stored back because the pen scale set further down is read from this member.
    m_dash_scale = scale;
    GraphicSetPenStyle(graphic, id);
  } else if (!m_line_style.IsEmpty()) {
    GraphicSetPenStyle(graphic, LineStyleGetID(LineStyleGetHandle(drawing), m_line_style));
  }
  GraphicSetPenWidth(graphic, m_pen_width);
  GraphicSetPenScale(graphic, m_dash_scale);
  GraphicSetScaleSystem(graphic, m_scale_system);
  // Only the visible bit changes; the other flag bits are read and written back as they were.
  const uint32_t flags = prGraphicGetFlags(graphic);
  prGraphicSetFlags(graphic, m_visible ? (flags | kVisibleFlag) : (flags & ~kVisibleFlag));
  if (!m_layer.IsEmpty()) {
    uint16_t id = LayerGetID(drawing, m_layer);
    // Id 0 means the drawing has no such layer. It is then created from these same attributes and
    // looked up again, since the id is known only afterwards.
    if (id == 0) {
      CLayer3D layer(*this);
      layer.CreateGraphic(nullptr, nullptr, drawing);
      id = LayerGetID(drawing, m_layer);
      if (id == 0) model3d::ThrowModelError(model3d::kApiError);
    }
    GraphicSetLayer(graphic, static_cast<int16_t>(id));
  }
  if (!m_info.IsEmpty()) GraphicSetInfoString(graphic, m_info);
}

// --- CFillAttr ------------------------------------------------------------------

CFillAttr::CFillAttr() = default;

CFillAttr::CFillAttr(const CCommonAttr& common, LPCSTR brush_style, int32_t brush_color, int32_t winding)
    : CCommonAttr(common), m_brush_style(brush_style), m_brush_color(brush_color), m_winding(winding) {}

CFillAttr::~CFillAttr() = default;

// With no brush style, the graphic's brush settings are left untouched.
void CFillAttr::ApplyTo(GraphicRecord* graphic, DrawingRecord* drawing) {
  CCommonAttr::ApplyTo(graphic, drawing);
  if (m_brush_style.IsEmpty()) return;
  GraphicSetBrushStyle(graphic, BrushStyleGetID(DrawingGetTable(drawing, "_BrushStyles_"), m_brush_style));
  GraphicSetBrushColor(graphic, m_brush_color);
  GraphicSetBrushWinding(graphic, m_winding);
}
