// Model texts: one line of text placed as an engine text, with the
// baseline and top nudges and the matrix-derived height, width and angle.
#include "model3d/text.h"

#include <cmath>

#include "mfc/exceptions.h"
#include "model3d/support.h"

// Turns a stored line of text into a text graphic under a given parent. CreateGraphic applies the
// common attributes, takes height, width and angle from the object or, when there is a matrix,
// from a trial layout measured through it, then shifts the insertion point and sets the text for
// good. Measured values are written back into the object, so a call can change it.
IMPLEMENT_DYNAMIC(CText3D, CCommonGr)

namespace model3d {
GraphicRecord* NewGraphic(int32_t kind);
}

CText3D::CText3D() = default;

CText3D::CText3D(const CCommonAttr& attributes, const CVertex3D& insertion, LPCSTR text, LPCSTR font, double angle,
                 double height, double width, int16_t justification, int16_t text_style, int16_t text_mode)
    : CCommonAttr(attributes),
      m_insertion(insertion),
      m_angle(angle),
      m_height(height),
      m_width(width),
      m_justification(justification),
      m_text(text),
      m_font(font),
      m_text_style(text_style),
      m_text_mode(text_mode) {}

CText3D::~CText3D() = default;

void CText3D::Assign(const CCommonGr& other) {
  const auto* o = dynamic_cast<const CText3D*>(&other);
  // An object of another class, or the object itself, leaves this one unchanged.
  if (!o || o == this) return;
  m_insertion = o->m_insertion;
  m_angle = o->m_angle;
  m_height = o->m_height;
  m_width = o->m_width;
  m_justification = o->m_justification;
  m_text = o->m_text;
  m_font = o->m_font;
  m_text_style = o->m_text_style;
  CCommonAttr::operator=(*o);
}

CCommonGr* CText3D::NewInstance() const { return new CText3D; }
uint8_t CText3D::GetGraphicKind() const { return GRAPHIC_KIND_TEXT; }
CCommonAttr* CText3D::GetAttributes() { return this; }

GraphicRecord* CText3D::CreateGraphic(AppRecord*, GraphicRecord* parent, DrawingRecord* drawing) {
  GraphicRecord* graphic = model3d::NewGraphic(GetGraphicKind());
  try {
    CCommonAttr::ApplyTo(graphic, drawing);
    GraphicSetScaleSystem(graphic, 0);
    CVertexHolder vertex(m_insertion);
    if (!m_font.IsEmpty()) GraphicSetTextFont(graphic, m_font);
    int16_t mode = m_text_mode;
    if (const Matrix* m = GetMatrix()) {
      const double row0 = std::fabs(MatrixGetElement(m, 0, 1)) + std::fabs(MatrixGetElement(m, 0, 0));
      const double row1 = std::fabs(MatrixGetElement(m, 1, 1)) + std::fabs(MatrixGetElement(m, 1, 0));
      // Each sum is 1 for an unscaled quarter turn; a scale of 2 gives 2 and a 45 degree turn
      // about 1.41, and either changes an odd mode to 2.
      if ((mode & 1) && (std::fabs(row0 - 1.0) > 1e-7 || std::fabs(row1 - 1.0) > 1e-7)) mode = 2;
      GraphicSetTextStyle(graphic, 0);
      // The trial uses height 1 and angle 0, so the values read back do not depend on the stored
      // ones.
      TextSetVWHAEx(graphic, vertex.Get(), 0.0, 1.0, 0.0, m_text, 4096);
      m_height = TextGetH(graphic, m);
      m_width = TextGetW(graphic, m);
      m_angle = TextGetA(graphic, m);
    }
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    const int16_t j = m_justification;
    double x = VertexGetX(vertex.Get()), y = VertexGetY(vertex.Get());
    const double z = VertexGetZ(vertex.Get());
    if ((j & 3) == 0) {
      // Width 10 and 5 characters move the start back along the baseline by 10 * 0.002 / 5 =
      // 0.004; empty text skips the division.
      double d = m_width * 0.002;
      if (m_text.GetLength() > 0) d /= m_text.GetLength();
      x -= c * d;
      y -= s * d;
    }
    if (j & 8) {
      // Moves the point at right angles to the baseline: height 5 at angle 0 lowers y by 1.
      const double d = m_height * 0.2;
      x += s * d;
      y -= c * d;
    }
    VertexSet(vertex.Get(), x, y, z);
    GraphicSetTextMode(graphic, mode);
    GraphicSetTextStyle(graphic, 0);
    TextSetVWHAEx(graphic, vertex.Get(), m_width, m_height, m_angle, m_text, j);
    if (VertexRecord* first = GraphicVertexAt(graphic, 0)) VertexSet(first, x, y, z);
    TextExternalJustify(graphic, j);
  } catch (CException*) {
    // The graphic joins the parent only after the try block, so it is still ours to release here.
    GraphicDispose(&graphic);
    throw;
  }
  GraphicAdd(parent, graphic);
  return graphic;
}
