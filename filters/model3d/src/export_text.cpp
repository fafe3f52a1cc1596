// The export of text graphics: texts of generated children through those
// children, exploded texts through their outlines, and every other text one
// CText3D a line, laid out from the frame corner downwards with its
// justification, with its frame and its lines through and under the text as
// polylines for exporters that take them.
#include <cctype>
#include <cmath>
#include <string>

#include "walk_support.h"

using model3d::Combined;

namespace {

// A placed copy of one of the text's vertices.
CVertex3D PlacedVertex(GraphicRecord* g, int32_t index, const Matrix* m, VertexRecord* work) {
  VertexRecord* v = GraphicVertexAt(g, index);
  VertexSet(work, VertexGetX(v), VertexGetY(v), VertexGetZ(v));
  if (m) VertexTransform(work, m);
  return CVertex3D(VertexGetX(work), VertexGetY(work), VertexGetZ(work));
}

}  // namespace

void CDrawingWalker::ExportTextGraphic(const CExportContext& r, int32_t visible) {
  if (!visible && !m_exporter->ExportsInvisible()) return;
  GraphicRecord* g = r.m_graphic;
  if (GraphicGetTextMode(g) == 3) {
    Descend(r);
    return;
  }
  auto exploded = m_exploded_texts.find(g);
  if (exploded != m_exploded_texts.end()) {
    GraphicRecord* outlines = exploded->second;
    if (outlines) {
      CExportContext of_outlines(r);
      of_outlines.m_graphic = outlines;
      ExportGraphic(of_outlines);
    }
    m_exploded_texts.erase(exploded);
    model3d::ReleaseExploded(outlines);
    return;
  }
  // The insertion point and the four frame corners; a text without them
  // is no text to lay out.
  if (GraphicVertexCount(g, 0, 0xFFFF) < 5) return;
  const double x_scale = GraphicGetTextMode(g) == 1 ? 1.0 : TextGetXScale(g);
  CMatrixHolder combined(Combined(r.Placement(), GraphicGetMatrix(g)));
  const Matrix* m = combined.Get();
  CVertexHolder work(CVertex3D(0, 0, 0));
  if (!work.Get()) AfxThrowMemoryException();
  const CVertex3D insertion = PlacedVertex(g, 0, m, work.Get());
  const CVertex3D corner = PlacedVertex(g, 2, m, work.Get());

  const int32_t length = GraphicGetInfoString(g, nullptr, 0, nullptr);
  if (length < 0) return;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GraphicGetInfoString(g, text.data(), length + 1, nullptr);
  char font[256] = {};
  GraphicGetTextFont(g, font, sizeof font);

  const double height = TextGetH(g, r.Placement());
  int32_t longest = 0;
  const int32_t lines = CountTextLines(text.c_str(), &longest);
  double h = lines > 0 ? height / lines : 0.0;
  const double tiny = 1e-7;
  if (DoubleVsDouble(&h, &tiny) < 0) h = tiny;
  const double angle = TextGetA(g, r.Placement());
  const double frame_width = TextGetW(g, r.Placement());
  const double kHalfPi = 1.5707963267948966;
  const CVertex3D step(h * std::cos(kHalfPi - angle), h * std::sin(kHalfPi - angle), 0.0);
  const CVertex3D up(-step.x, step.y, 0.0);
  const CVertex3D along(std::cos(angle), std::sin(angle), 0.0);

  const int16_t justification = GraphicTextGetRefPointJustEx(g);
  const int16_t style = GraphicGetTextStyle(g);
  const CCommonAttr pen = MakePenAttributes(r, visible);
  CText3D line_text(pen, insertion, "", font, angle, h, frame_width, justification, style, 2);
  line_text.m_longest_line = longest;
  line_text.m_x_scale = x_scale;
  const bool decompose = m_exporter->CanDecompose() != 0;
  const CFillAttr decoration(pen, "", -2, 1);

  if ((style & 0x1000) && decompose) {
    CPolyLine3D frame(decoration, 0);
    for (int32_t i : {2, 3, 4, 1, 2}) frame.AddVertex(new CVertex3D(PlacedVertex(g, i, m, work.Get())));
    m_exporter->ExportPolyline(&frame);
  }
  auto stroke = [&](const CVertex3D& from, double width) {
    CPolyLine3D line(decoration, 0);
    line.AddVertex(new CVertex3D(from.x, from.y, corner.z));
    line.AddVertex(new CVertex3D(from.x + width * along.x, from.y + width * along.y, corner.z));
    m_exporter->ExportPolyline(&line);
  };

  // Lines are measured in drawing units whatever view was drawn last: the
  // measuring fonts are made about a hundred device units a line high.
  TextEngineSetup(0, 0, 100.0 / h, 100.0 / h);
  CVertex3D start(corner.x + (lines - 1) * up.x, corner.y + (lines - 1) * up.y, corner.z);
  const char* cursor = text.c_str();
  CString line;
  for (int32_t i = 0; i < lines; ++i) {
    line.Empty();
    ReadTextLine(&cursor, line);
    std::string s(static_cast<LPCSTR>(line));
    if (style & 0x40) {
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (style & 0x80) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const double w = TextEngineWidthOf(h, angle, 0.0, 0, 0, 0, 0, font, style, s.c_str(), justification);
    double shift = 0.0;
    if (justification & 3) shift = (justification & 1) ? (frame_width - w) / 2 : frame_width - w;
    const CVertex3D p(start.x + shift * along.x, start.y + shift * along.y, start.z);
    line_text.m_placement = p;
    line_text.m_text = s.c_str();
    m_exporter->ExportText(&line_text);
    if ((style & 0x4) && decompose) stroke(CVertex3D(p.x + 0.45 * up.x, p.y + 0.45 * up.y, 0), w);
    if ((style & 0x100) && decompose) stroke(CVertex3D(p.x + 0.1 * up.x, p.y + 0.1 * up.y, 0), w);
    start = CVertex3D(start.x - up.x, start.y - up.y, start.z);
  }
}
