// The model text line: becomes an engine text, its height, width and angle
// derived from the record's matrix when it holds one.
#pragma once

#include "model3d/attributes.h"
#include "model3d/base.h"

class CText3D : public CCommonGr, public CCommonAttr {
  DECLARE_DYNAMIC(CText3D)
 public:
  CText3D();
  CText3D(const CCommonAttr& attributes, const CVertex3D& insertion, LPCSTR text, LPCSTR font, double angle,
          double height, double width, int16_t justification, int16_t text_style, int16_t text_mode);
  ~CText3D() override;
  // Keeps its own placement point, longest line, x scale and text mode.
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;

  CVertex3D m_insertion, m_placement;
  double m_angle = 0.0, m_height = 0.0, m_width = 0.0;
  int16_t m_justification = 0;
  CString m_text, m_font;
  int16_t m_text_style = 0;
  int32_t m_longest_line = 0;
  double m_x_scale = 1.0;
  int16_t m_text_mode = 2;
};
