// The model's linear dimension: three points, the text's font, style and
// height and the arrow code; becomes a graphic of the linear-dimension kind.
#pragma once

#include "model3d/attributes.h"
#include "model3d/base.h"

class CDimension3D : public CCommonGr, public CCommonAttr {
  DECLARE_DYNAMIC(CDimension3D)
 public:
  CDimension3D();
  // A dimension with a copy of the record, zero points, no font and every
  // other value (the type among them) 0.
  explicit CDimension3D(const CCommonAttr& attributes);
  ~CDimension3D() override;
  void Assign(const CCommonGr& other) override;
  CCommonGr* NewInstance() const override;
  uint8_t GetGraphicKind() const override;
  CCommonAttr* GetAttributes() override;
  // Type 1: a graphic of the linear-dimension kind with the vertices second,
  // first, second, second, third, third, its properties written and its
  // drawn dimension regenerated.  Another type, or no such kind installed,
  // gives a plain graphic with the attributes, font and style only.
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* parent, DrawingRecord* drawing) override;

  CVertex3D m_first;   // the measured line's first end
  CVertex3D m_second;  // its second end
  CVertex3D m_third;   // where the dimension line runs
  CString m_font;
  int16_t m_text_style = 0;
  double m_text_height = 0.0;
  int32_t m_angular_units = 0;
  int16_t m_arrow_block = 0;
  int32_t m_type = 1;
};
