// The exporter's drawing opcodes: polylines and fills, arcs, texts, clips,
// symbol definitions and the markers that place them.
#include <cmath>
#include <cstring>

#include "dwf_writer.h"

namespace dwf {


namespace {

// The binary count field holds this many points at most.
constexpr size_t kMaxCount = 65535;

// Compares through the library's DoubleVsDouble, which wants addresses, so the parameters are
// passed as local copies.
bool Same(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }

// Runs of joined vertices: each a list of vertex indices.
std::vector<std::vector<int>> OutlineRuns(const CPolyLine3D& p) {
  // A vertex with flag 0 is joined to the one before it, so a run starts one vertex ahead of its
  // first 0. Flags 1, 0, 0, 1, 0 give the runs 0, 1, 2 and 3, 4. Each run has at least two
  // vertices, and the flag of the very first vertex is never looked at.
  std::vector<std::vector<int>> runs;
  const int n = p.VertexCount();
  int i = 0;
  while (i < n) {
    // The next joined vertex (flag word 0) after the first.
    int j = i + 1;
    while (j < n && p.Vertex(j)->flag != 0) ++j;
    if (j >= n) {
      // A lone first vertex with nothing joined: skip.
      break;
    }
    std::vector<int> run{j - 1};
    while (j < n && p.Vertex(j)->flag == 0) run.push_back(j++);
    runs.push_back(std::move(run));
    // j is the vertex that broke the run; it may itself be the start of the next one, so the
    // search goes on from there.
    i = j;
  }
  return runs;
}

}  // namespace

// In binary, 1 to 255 fit in one byte. Any other count is a zero byte followed by 16 bits, so 300
// is written as 0 and then 300. Callers keep binary counts within kMaxCount, as the cast would cut
// off more.
void CDwfExporter::WriteCount(size_t count) {
  if (m_stream->m_binary == 0) {
    Text(" " + std::to_string(count));
  } else if (count >= 1 && count <= 255) {
    Byte(static_cast<uint8_t>(count));
  } else {
    Byte(0);
    UInt16(static_cast<uint16_t>(count));
  }
}

// Walks the points as they will be written and tests each step from the one before, starting at
// the last point in the state. A step of 32767 passes, 32768 does not. The 64-bit values keep the
// differences from overflowing.
bool CDwfExporter::Offsets16(const CPolyLine3D& p, const std::vector<int>& order) const {
  int64_t lx = m_state->m_last_x, ly = m_state->m_last_y;
  for (int i : order) {
    const int64_t x = DwfX(p.Vertex(i)->x), y = DwfY(p.Vertex(i)->y);
    if (std::llabs(x - lx) > 32767 || std::llabs(y - ly) > 32767) return false;
    lx = x;
    ly = y;
  }
  return true;
}

void CDwfExporter::WritePoints(const CPolyLine3D& p, const std::vector<int>& order, size_t from, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    WritePoint(*p.Vertex(order[from + k]));
    // Readable output breaks after every fourth point and after the last, so 10 points take lines
    // of 4, 4 and 2.
    if (Readable() && ((k + 1) % 4 == 0 || k + 1 == count)) Crlf();
  }
}

// One outline run: a line for one or two vertices, else polylines of at
// most the count field's size, each going on from the last point.
void CDwfExporter::WriteRunOpcode(const CPolyLine3D& p, const std::vector<int>& run) {
  if (run.size() <= 2) {
    const std::vector<int> pts{run.front(), run.back()};
    if (Readable()) {
      Text("L");
    } else {
      // Must be set before the count and the points, since WriteCount picks its form by it.
      m_stream->m_binary = 1;
      Byte(m_offsets16 ? 0x0C : 'l');
    }
    WritePoints(p, pts, 0, 2);
    return;
  }
  size_t from = 0;
  while (from + 1 < run.size()) {
    const size_t count = Readable() ? run.size() - from : std::min(kMaxCount, run.size() - from);
    if (Readable()) {
      Text("P ");
    } else {
      m_stream->m_binary = 1;
      Byte(m_offsets16 ? 0x10 : 'p');
    }
    WriteCount(count);
    WritePoints(p, run, from, count);
    // The last point is written again as the first of the next polyline, so no segment is lost. A
    // run of 70000 points gives one of 65535 and one of 4466. The repeated point is a step of zero
    // and cannot break the 16-bit offsets.
    from += count - 1;
  }
}

void CDwfExporter::ExportPolyline(CPolyLine3D* polyline) {
  if (!polyline) return;
  const CPolyLine3D& p = *polyline;
  const int n = p.VertexCount();
  // What will be written, in order: the fill, then the outline runs.
  enum { kNoFill, kPolygon, kStrip } fill = kNoFill;
  std::vector<int> fill_order;
  int count = 0;
  if (p.m_closed && n > 2) {
    count = n;
    // A closing vertex that repeats the first adds nothing to a fill.
    if (SameXYLast(p)) --count;
    if (Readable() || !p.IsConvex()) {
      // A concave fill past the count field's size is written as its outline.
      if (!m_options.whip && (Readable() || static_cast<size_t>(count) <= kMaxCount)) fill = kPolygon;
      for (int i = 0; i < count; ++i) fill_order.push_back(i);
    } else {
      // A convex fill becomes a triangle strip by taking points from both ends in turn: 6 points
      // give 0, 1, 5, 2, 4, 3. This works only for convex shapes, where each such triangle lies
      // inside. BuildTriangleStrip turns that order back into 0 to 5.
      fill = kStrip;
      int front = 0, back = count - 1;
      fill_order.push_back(front++);
      while (front <= back) {
        fill_order.push_back(front++);
        if (front <= back) fill_order.push_back(back--);
      }
    }
  }
  // An outline in the fill's own colour is left out, but only with a strip.
  const bool fill_only = fill == kStrip && p.m_pen_color == p.m_brush_color;
  const std::vector<std::vector<int>> runs = fill_only ? std::vector<std::vector<int>>() : OutlineRuns(p);
  // The choice between 16-bit offsets and full coordinates is made once for the whole object, so
  // this list must hold the fill and all runs in the order they are written below.
  std::vector<int> order;
  if (fill != kNoFill) order = fill_order;
  for (const auto& r : runs) order.insert(order.end(), r.begin(), r.end());
  m_offsets16 = (!Readable() && Offsets16(p, order)) ? 1 : 0;

  if (fill == kPolygon) {
    WriteFillAttributes(p);
    if (Readable()) {
      Text("P ");
    } else {
      m_stream->m_binary = 1;
      Byte(m_offsets16 ? 0x10 : 'p');
    }
    WriteCount(fill_order.size());
    WritePoints(p, fill_order, 0, fill_order.size());
  } else if (fill == kStrip) {
    WriteFillAttributes(p);
    // Strips past the count field's size overlap by two points.
    size_t from = 0;
    do {
      const size_t take = std::min(kMaxCount, fill_order.size() - from);
      m_stream->m_binary = 1;
      Byte(m_offsets16 ? 0x14 : 't');
      WriteCount(take);
      WritePoints(p, fill_order, from, take);
      // Each triangle needs the two points before it, so the next strip starts with the last two
      // of this one. 70000 points give strips of 65535 and 4467. The step back between them was
      // already tested by Offsets16 in the other direction.
      from += take - 2;
    } while (from + 2 < fill_order.size());
  }
  // The outline follows the fill so that it is drawn on top of it.
  if (!runs.empty()) WriteOutlineAttributes(p);
  for (const auto& r : runs) WriteRunOpcode(p, r);
  // The choice holds for this object alone; Offsets16 has not tested the points of the next one.
  m_offsets16 = 0;
}

// Ignores z and needs at least one vertex.
bool CDwfExporter::SameXYLast(const CPolyLine3D& p) const {
  const CVertex3D& a = *p.Vertex(0);
  const CVertex3D& b = *p.Vertex(p.VertexCount() - 1);
  return Same(a.x, b.x) && Same(a.y, b.y);
}

// --- Arcs ---------------------------------------------------------------------------

int32_t CDwfExporter::ExportArc(CArc3D* arc) {
  // Returns 1 only when the arc was written; 0 tells the caller that nothing went out.
  if (!arc || m_options.whip) return 0;
  const CVertex3D& c = arc->m_centre;
  // Written as a negated range test so that a centre which is not a number is refused too.
  if (!(c.x >= m_bounds.first.x && c.x <= m_bounds.second.x && c.y >= m_bounds.first.y && c.y <= m_bounds.second.y))
    return 0;
  if (!(arc->m_major_radius <= m_bounds.second.x) || !(arc->m_minor_radius <= m_bounds.second.y)) return 0;
  WriteOutlineAttributes(*arc);
  WriteArc(*arc);
  return 1;
}

void CDwfExporter::WriteArc(const CArc3D& arc) {
  // The radii use the units BuildArc scales them back with: x for the major one, y for the minor
  // one.
  const int32_t major = DwfRadius(arc.m_major_radius, m_state->m_x_unit);
  const uint16_t start = DwfAngle(arc.m_start_angle), end = DwfAngle(arc.m_end_angle);
  if (!Same(arc.m_major_radius, arc.m_minor_radius)) {
    const int32_t minor = DwfRadius(arc.m_minor_radius, m_state->m_y_unit);
    const uint16_t rotation = DwfAngle(arc.m_rotation);
    if (Readable()) {
      Text("E");
      WritePoint(arc.m_centre);
      Text(" " + std::to_string(major) + ", " + std::to_string(minor) + " " + std::to_string(start) + ", " +
           std::to_string(end) + " " + std::to_string(rotation));
    } else {
      m_stream->m_binary = 1;
      Text("e");
      WritePoint(arc.m_centre);
      Int32(major);
      Int32(minor);
      UInt16(start);
      UInt16(end);
      UInt16(rotation);
    }
  } else if (Readable()) {
    Text("R");
    WritePoint(arc.m_centre);
    Text(", " + std::to_string(major) + " " + std::to_string(start) + ", " + std::to_string(end));
  } else {
    m_stream->m_binary = 1;
    // In binary, a full circle has an opcode of its own without angles; a partial one uses 0x92,
    // which carries both.
    if (arc.m_full_turn) {
      Text("r");
      WritePoint(arc.m_centre);
      Int32(major);
    } else {
      Byte(0x92);
      WritePoint(arc.m_centre);
      Int32(major);
      UInt16(start);
      UInt16(end);
    }
  }
  LineEnd();
}

// --- Text and clips ------------------------------------------------------------------

void CDwfExporter::ExportText(CText3D* text) {
  if (!text || m_options.whip) return;
  const CVertex3D first = text->m_placement;
  // The file holds two corners rather than a size; BuildText gets width and height back as their
  // differences.
  const CVertex3D second(first.x + text->m_width, first.y + text->m_height, first.z);
  WriteColorAttributes(text->m_pen_color);
  WriteLayerAttributes(*text);
  // Bracketed opcodes are text even in a binary file. This comes after the attributes, which may
  // switch the mode, and before the points.
  m_stream->m_binary = 0;
  Text("(Text");
  WritePoint(first);
  WritePoint(second);
  Text(" " + EscapedText(text->m_text) + ")");
  LineEnd();
}

void CDwfExporter::ExportClip(CRect3D* clip) {
  if (!clip) return;
  m_stream->m_binary = 0;
  Text("(Clip");
  const CVertex3D& a = clip->first;
  const CVertex3D& b = clip->second;
  // The tolerance grows with the value: near 0 it is 1e-7, near 1000 about 1e-4.
  auto differs = [](double u, double v) { return std::fabs(u - v) > std::fabs(v) * 1e-7 + 1e-7; };
  // Corners that coincide leave a "(Clip)" without points.
  if (a.flag != b.flag || differs(a.x, b.x) || differs(a.y, b.y)) {
    WritePoint(a);
    WritePoint(b);
  }
  Text(")");
  LineEnd();
}

// --- Symbols and markers ---------------------------------------------------------------

int32_t CDwfExporter::CanExportInsertAsSymbol(CMatrixHolder matrix) {
  if (m_options.whip) return 0;
  const Matrix* m = matrix.Get();
  // An insert without a matrix counts as unrotated and in its own size.
  const double m00 = m ? MatrixGetElement(m, 0, 0) : 1.0, m11 = m ? MatrixGetElement(m, 1, 1) : 1.0;
  const double m01 = m ? MatrixGetElement(m, 0, 1) : 0.0, m10 = m ? MatrixGetElement(m, 1, 0) : 0.0;
  // A marker has only a size and a place, so rotation and shear rule it out. The negated test also
  // refuses values that are not numbers.
  if (!(std::fabs(m01) <= 1e-7) || !(std::fabs(m10) <= 1e-7)) return 0;
  // A negative diagonal (a half-turn or a mirror) would give a negative size.
  if (!Same(m00, m11) || !(m00 > 0.0)) return 0;
  // -1 is held back as the sign that the symbol numbers have run out.
  return m_next_symbol != -1 ? 1 : 0;
}

void CDwfExporter::BeginBlock(CBlock3D* block) {
  if (!block) return;
  if (Readable()) {
    m_stream->m_binary = 0;
    Text("(Glyph ");
  } else {
    m_stream->m_binary = 1;
    Text("{");
    // The size field is filled in later by seeking back to it, so it and the block must lie
    // uncompressed in the file.
    if (m_buffer->compressing()) StopCompression();
    const auto at = m_buffer->file()->pubseekoff(0, std::ios::cur, std::ios::out);
    // Kept in the outer state, before the inner one is pushed; EndBlock looks for it there after
    // the pop.
    m_state->m_size_position = static_cast<uint32_t>(static_cast<std::streamoff>(at));
    Int32(0);
    Int16(3);
  }
  // The block gets a state of its own, so attributes set inside it do not reach what follows.
  // EndBlock deletes it.
  m_state = new CDwfState(m_state);
  double ux = 1, uy = 1;
  ComputeUnits(block->m_extents, &ux, &uy);
  // The larger ratio is used for both axes, so the block fits either way and keeps its
  // proportions. Ratios of 2 and 3 make both units three times as large.
  const double d = std::fmax(ux / m_state->m_x_unit, uy / m_state->m_y_unit);
  m_state->m_x_unit *= d;
  m_state->m_y_unit *= d;
  // ExportInsert needs the factor to turn an insert's scale into a marker size. A later block of
  // the same name replaces the entry.
  m_symbols[static_cast<const char*>(block->m_block_name)] = Symbol{m_next_symbol, d};
  if (Readable()) {
    Text(std::to_string(static_cast<uint16_t>(m_next_symbol)));
    WritePoint(CVertex3D());
    Text(" " + std::to_string(m_options.limit) + " (");
    Crlf();
  } else {
    Int16(m_next_symbol);
    WritePoint(CVertex3D());
    Int32(static_cast<int32_t>(m_options.limit));
  }
  ++m_next_symbol;
}

void CDwfExporter::EndBlock(CBlock3D*) {
  if (Readable()) {
    m_stream->m_binary = 0;
    Text("))");
    Crlf();
  } else {
    m_stream->m_binary = 1;
    Text("}");
  }
  CDwfState* inner = m_state;
  // Without a parent there is no open block to end; the outermost state must not be deleted.
  if (!inner->m_parent) model3d::ThrowModelError(model3d::kIllegalFormat);
  m_state = inner->m_parent;
  delete inner;
  if (Readable()) return;
  // Whatever is still buffered has to reach the file before its length is measured.
  m_stream->flush();
  std::streambuf* file = m_buffer->file();
  const std::streamoff here = file->pubseekoff(0, std::ios::cur, std::ios::out);
  const std::streamoff n = here - static_cast<std::streamoff>(m_state->m_size_position);
  if (here < 0 || file->pubseekpos(m_state->m_size_position, std::ios::out) < 0) {
    m_stream->setstate(std::ios::badbit);
    Check();
  }
  // The size leaves out its own four bytes: a field at 100 and an end at 160 give 56.
  Int32(static_cast<int32_t>(n - 4));
  // Writing must go on at the end, or the next opcode would overwrite the block.
  if (file->pubseekoff(0, std::ios::end, std::ios::out) < 0) {
    m_stream->setstate(std::ios::badbit);
    Check();
  }
  m_state->m_size_position = 0;
  // Takes up the compression that BeginBlock stopped.
  if (m_options.compress) StartCompression();
}

void CDwfExporter::ExportInsert(CInsert3D* insert) {
  if (!insert) return;
  WriteLineAttributes(*insert);
  auto found = m_symbols.find(static_cast<const char*>(insert->m_block_name));
  const int16_t s = found != m_symbols.end() ? found->second.number : 0;
  const double d = found != m_symbols.end() ? found->second.factor : 0.0;
  // Symbol and size are written only when they differ from the state, so a row of equal markers
  // costs just their positions.
  if (s != m_state->m_current_symbol) {
    m_state->m_current_symbol = s;
    if (Readable()) {
      Text("G " + std::to_string(static_cast<uint16_t>(s)));
    } else {
      m_stream->m_binary = 1;
      Byte(0x87);
      Int16(s);
    }
    LineEnd();
  }
  // Inside a block the units differ from those around it, and this ratio makes up for that;
  // outside it is 1.
  const double r = m_state->m_parent ? m_state->m_parent->m_x_unit / m_state->m_x_unit : 1.0;
  const Matrix* m = insert->GetMatrix();
  const double m00 = m ? MatrixGetElement(m, 0, 0) : 1.0;
  // One diagonal element stands for both axes, as CanExportInsertAsSymbol accepts only equal ones.
  // A limit of 1000, a scale of 0.5, a factor of 0.25 and a ratio of 1 ask for 125.
  const uint32_t size = DwfSize(static_cast<double>(m_options.limit) * m00 * d * r);
  if (size != m_state->m_marker_size) {
    m_state->m_marker_size = size;
    if (Readable()) {
      Text("S " + std::to_string(size));
    } else {
      m_stream->m_binary = 1;
      Text("s");
      Int32(static_cast<int32_t>(size));
    }
    LineEnd();
  }
  const CVertex3D at(m ? MatrixGetElement(m, 3, 0) : 0.0, m ? MatrixGetElement(m, 3, 1) : 0.0, 0.0);
  if (Readable()) {
    Text("M 1 ");
  } else {
    m_stream->m_binary = 1;
    Text("m");
    Byte(1);
  }
  WritePoint(at);
  LineEnd();
}

}  // namespace dwf
