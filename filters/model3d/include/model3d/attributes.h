// The attribute records model objects carry (pen, line style, layer, info
// string, matrix; and the brush) and their application to engine graphics.
// A model class inherits one of them as its second base.
#pragma once

#include <cstdint>

#include "mfc/cstring.h"
#include "modlx40.h"

class CCommonAttr {
 public:
  CCommonAttr();
  CCommonAttr(int32_t pen_color, LPCSTR line_style, double pen_width, LPCSTR layer, uint8_t scale_system,
              int32_t visible, int16_t line_cap, int16_t line_join);
  CCommonAttr(const CCommonAttr& other);
  CCommonAttr& operator=(const CCommonAttr& other);
  virtual ~CCommonAttr();

  CString GetLayerName() const { return m_layer; }
  // Replaces the dash pattern by a copy of `count` lengths (none, count 0,
  // when count is below 1 or the lengths are null) and sets the dash scale.
  void SetDashPattern(const double* lengths, int32_t count, double scale);
  // Takes a copy of the matrix (null clears it).
  void SetMatrix(const Matrix* matrix);
  const Matrix* GetMatrix() const { return m_matrix; }
  // Writes the record into the graphic; makes a missing layer.  Raises
  // -32760 when the layer cannot be made.
  void ApplyTo(GraphicRecord* graphic, DrawingRecord* drawing);

  int32_t m_pen_color = -2;
  CString m_line_style;  // "CONTINUOUS" by default; empty = leave alone
  int16_t m_line_cap = 0;
  int16_t m_line_join = 0;
  double* m_dash = nullptr;  // owned
  int32_t m_dash_count = 0;
  double m_dash_scale = 1.0;
  double m_pen_width = 0.0;
  uint8_t m_scale_system = 2;
  CString m_layer;  // "0" by default; empty = leave alone
  int32_t m_visible = 1;
  CString m_info;

 private:
  void CopyFrom(const CCommonAttr& other);
  Matrix* m_matrix = nullptr;  // owned
};

class CFillAttr : public CCommonAttr {
 public:
  CFillAttr();
  CFillAttr(const CCommonAttr& common, LPCSTR brush_style, int32_t brush_color, int32_t winding);
  CFillAttr(const CFillAttr& other) = default;
  CFillAttr& operator=(const CFillAttr& other) = default;
  ~CFillAttr() override;
  // The common record, then the brush when a brush-style name is set.
  void ApplyTo(GraphicRecord* graphic, DrawingRecord* drawing);

  CString m_brush_style;  // empty = no fill
  int32_t m_brush_color = -2;
  int32_t m_winding = 1;
};
