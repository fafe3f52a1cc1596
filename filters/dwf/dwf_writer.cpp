// The DWF exporter: header, colour map, attribute opcodes and the end of
// the file; the output buffer; the whole save through a temporary file.
#include "dwf_writer.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gdi/gdi.h"
#include "gdi/palette_colors.h"
#include "mfc/exceptions.h"

namespace dwf {

// --- Output buffer -----------------------------------------------------------------

CDwfOutputBuffer::CDwfOutputBuffer(std::unique_ptr<std::streambuf> file) : m_file(std::move(file)) {}

// The compressor was given the file buffer as a plain pointer, so it goes first. Left to the
// members' own order, m_file would be destroyed before it, since it is declared last.
CDwfOutputBuffer::~CDwfOutputBuffer() {
  m_compressor.reset();
  m_file.reset();
}

// One compressor serves the whole life of the buffer: it is made on the first call and only
// restarted on later ones. From here until StopCompression both write paths go through it.
void CDwfOutputBuffer::StartCompression() {
  if (!m_compressor) m_compressor = std::make_unique<WT_LZ_Compressor>(m_file.get(), 65536);
  m_compressing = true;
  m_compressor->start();
}

// The flag drops first, so bytes written afterwards go straight to the file. Without an earlier
// StartCompression there is nothing to end and the result is 0.
int CDwfOutputBuffer::StopCompression() {
  m_compressing = false;
  return m_compressor ? m_compressor->stop() : 0;
}

// No put area is ever set up here, so single characters put into the stream arrive one by one. A
// call with end of file carries no byte and just reports success.
CDwfOutputBuffer::int_type CDwfOutputBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  if (m_compressing) return m_compressor->compress(1, &byte) == 0 ? c : traits_type::eof();
  if (!m_file) return traits_type::eof();
  return traits_type::eq_int_type(m_file->sputc(byte), traits_type::eof()) ? traits_type::eof() : c;
}

// A compressor error counts as nothing written, which the stream above sees as a short write. A
// file buffer may still take part of the bytes and report that count.
std::streamsize CDwfOutputBuffer::xsputn(const char* s, std::streamsize n) {
  if (n <= 0) return 0;
  if (m_compressing) return m_compressor->compress(static_cast<int>(n), s) == 0 ? n : 0;
  return m_file ? m_file->sputn(s, n) : 0;
}

// This flushes the file only. Bytes the compressor still holds are not touched, so EndDrawing
// stops compression before it flushes.
int CDwfOutputBuffer::sync() { return m_file ? m_file->pubsync() : -1; }

CDwfOutputBuffer::pos_type CDwfOutputBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode which) {
  return m_file ? m_file->pubseekoff(off, dir, which) : pos_type(off_type(-1));
}

CDwfOutputBuffer::pos_type CDwfOutputBuffer::seekpos(pos_type pos, std::ios_base::openmode which) {
  return m_file ? m_file->pubseekpos(pos, which) : pos_type(off_type(-1));
}

// --- State ---------------------------------------------------------------------------

CDwfState::CDwfState(CDwfState* parent) : m_parent(parent) {
  // These starting values are what the attribute methods compare against, so an object that
  // matches them writes no opcode.
  m_brush_style = "";
  m_layer = "0";
  m_visible = 1;
  m_info = "";
  if (parent) {
    m_x_unit = parent->m_x_unit;
    m_y_unit = parent->m_y_unit;
    // A nested state starts with the "by block" colour and style and with cap and join -3. The
    // attribute methods skip just these values when an object carries them, while a concrete value
    // differs from them and is written.
    m_pen_color = -4;
    m_line_style = "BYBLOCK";
    m_line_cap = m_line_join = -3;
  } else {
    m_pen_color = 0xFFFFFF;
    m_line_style = "CONTINUOUS";
    m_line_cap = m_line_join = 1;
  }
}

CDwfState::~CDwfState() = default;

// --- Numbers -------------------------------------------------------------------------

namespace {

// A double as an integer, saturated; NaN gives 0.
int64_t Saturate(double v, double lo, double hi) {
  // The range is tested before the cast because converting a NaN or an out-of-range double to an
  // integer is undefined in C++. For example 3e9 as an int32 gives 2147483647, and -5 as a uint32
  // gives 0.
  if (std::isnan(v)) return 0;
  if (v <= lo) return static_cast<int64_t>(lo);
  if (v >= hi) return static_cast<int64_t>(hi);
  return static_cast<int64_t>(v);
}

int32_t SaturateInt32(double v) { return static_cast<int32_t>(Saturate(v, -2147483648.0, 2147483647.0)); }
uint32_t SaturateUInt32(double v) { return static_cast<uint32_t>(Saturate(v, 0.0, 4294967295.0)); }

CCommonAttr DefaultAttributes() {
  CCommonAttr a;
  a.m_pen_color = -2;
  a.m_line_style = "CONTINUOUS";
  a.m_layer = "0";
  return a;
}

// A backslash before each character that would end or open an opcode.
std::string Escaped(const char* text) {
  // A null text gives an empty string. The loop stops at the terminator, so strchr is never asked
  // for the zero byte, which it would find. For example a(b) becomes a\(b\).
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (std::strchr("'()\\{}", *p)) out += '\\';
    out += *p;
  }
  return out;
}

bool Same(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }

}  // namespace

int32_t DwfRadius(double radius, double unit) { return SaturateInt32(radius / unit); }
uint32_t DwfSize(double size) { return SaturateUInt32(size); }
std::string EscapedText(const char* text) { return Escaped(text); }

// Angles in 16-bit fractions of a full turn, taken modulo 65,536.
uint16_t DwfAngle(double radians) {
  // The second factor is 65536 / 360, so radians become degrees and then 16-bit steps, cut toward
  // zero. A quarter turn comes to about 16,384.
  const double v = std::trunc(radians * 57.29577951308232 * 182.04444444444445);
  if (!std::isfinite(v)) return 0;
  // fmod keeps the sign of its first argument, so a negative angle needs one full turn added:
  // -16,384 becomes 49,152, the same direction counted the other way round.
  double m = std::fmod(v, 65536.0);
  if (m < 0) m += 65536.0;
  return static_cast<uint16_t>(static_cast<uint32_t>(m) & 0xFFFF);
}

// --- Exporter ------------------------------------------------------------------------

CDwfExporter::CDwfExporter(AppRecord* app, DrawingRecord* drawing, GraphicRecord* container, uint32_t write_flags,
                           const char* path, std::unique_ptr<std::streambuf> file, int32_t open,
                           const DwfOptions& options)
    : CModelExporter(app, drawing, DefaultAttributes()), m_container(container), m_options(options) {
  m_child_mask = write_flags;
  // The stream made on the next line owns this buffer. The plain pointer is kept to switch
  // compression on and off and is valid only as long as m_stream.
  m_buffer = new CDwfOutputBuffer(std::move(file));
  m_stream = std::make_unique<CCheckedOStream>(m_buffer, open);
  m_stream->m_name = path ? path : "";
  m_state = new CDwfState(nullptr);
  // Layer "0" has number 0 from the start, matching the layer the first state begins with. That is
  // why m_next_layer hands out numbers from 1.
  m_layers["0"] = 0;
}

CDwfExporter::~CDwfExporter() {
  // A save that stopped inside a block can leave several states linked through m_parent, so the
  // whole chain is freed, innermost first.
  while (m_state) {
    CDwfState* parent = m_state->m_parent;
    delete m_state;
    m_state = parent;
  }
  if (m_palette) DeleteObject(m_palette);
}

void CDwfExporter::Check() { CheckStreamState(*m_stream); }

// All output of the exporter passes through here, so the stream state is checked after each write
// and a refused byte shows at once, not at the end of the save.
void CDwfExporter::Raw(const void* bytes, size_t n) {
  m_stream->write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  Check();
}

// The length comes from strlen, so a text ends at its first zero byte. Binary data has to go
// through Raw or the integer methods.
void CDwfExporter::Text(const char* text) { Raw(text, std::strlen(text)); }

void CDwfExporter::Int16(int16_t v) {
  // The shifts work on the unsigned value and fix the order as low byte first whatever the
  // machine's own order: 0x0102 goes out as 02 01.
  const uint16_t u = static_cast<uint16_t>(v);
  const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
  Raw(b, 2);
}

void CDwfExporter::Int32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                        static_cast<uint8_t>(u >> 24)};
  Raw(b, 4);
}

void CDwfExporter::Decimal(int64_t v) { Text(std::to_string(v)); }

void CDwfExporter::Crlf() { Raw("\r\n", 2); }

// Binary opcodes need no separator, and an added CR LF would only lengthen the file, so the line
// end is left out unless the readable form was chosen.
void CDwfExporter::LineEnd() {
  if (Readable()) Crlf();
}

void CDwfExporter::StartCompression() { m_buffer->StartCompression(); }

void CDwfExporter::StopCompression() {
  // The compressor reports its error as a return value that the stream knows nothing of. Setting
  // badbit lets Check treat it like any other failed write.
  if (m_buffer->StopCompression() != 0) m_stream->setstate(std::ios::badbit);
  Check();
}

// Turns a drawing coordinate into whole file units of the current state, cut toward zero and
// saturated. With a unit of 0.5, x = 10.4 gives 20.
int32_t CDwfExporter::DwfX(double x) const { return SaturateInt32(x / m_state->m_x_unit); }
int32_t CDwfExporter::DwfY(double y) const { return SaturateInt32(y / m_state->m_y_unit); }

// The text form writes absolute coordinates, the binary form the offset from the last point
// written. Callers that need binary offsets must therefore keep m_last_x and m_last_y equal to
// what a reader has reached.
void CDwfExporter::WritePoint(const CVertex3D& v) {
  const int32_t x = DwfX(v.x), y = DwfY(v.y);
  if (m_stream->m_binary == 0) {
    Text("\t" + std::to_string(x) + "," + std::to_string(y));
  } else {
    // Offsets wrap modulo 2^32; the reader's sum undoes it exactly.  Both
    // go out in one write, low bytes first.
    const uint32_t dx = static_cast<uint32_t>(x) - static_cast<uint32_t>(m_state->m_last_x);
    const uint32_t dy = static_cast<uint32_t>(y) - static_cast<uint32_t>(m_state->m_last_y);
    // The short form keeps just the low 16 bits of each offset, so m_offsets16 may be set only
    // when the offsets of the run fit. Going from x = 10 to x = 4 gives -6, written as FA FF.
    const int width = m_offsets16 ? 2 : 4;
    uint8_t bytes[8];
    for (int i = 0; i < width; ++i) {
      bytes[i] = static_cast<uint8_t>(dx >> (8 * i));
      bytes[width + i] = static_cast<uint8_t>(dy >> (8 * i));
    }
    Raw(bytes, static_cast<size_t>(2 * width));
  }
  // Updated in the text form too, so a binary point that follows a text one is measured from the
  // right place.
  m_state->m_last_x = x;
  m_state->m_last_y = y;
}

void CDwfExporter::WriteColor(uint32_t c, uint8_t alpha) {
  // Colours hold red in the low byte. The binary form goes out as blue, green, red, alpha, the
  // text form as red, green, blue, alpha: 0x0000FF with alpha 255 is written as 255,0,0,255.
  const uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (m_stream->m_binary) {
    const uint8_t bytes[4] = {b, g, r, alpha};
    Raw(bytes, 4);
  } else {
    Text(" " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(alpha));
  }
}

void CDwfExporter::ComputeUnits(const CRect3D& rect, double* x_unit, double* y_unit) const {
  auto unit = [&](double lo, double hi) {
    // Coordinates are written as value / unit, not relative to the corner, so the unit must cover
    // the largest absolute coordinate as well as the extent. For 100 to 200 with limit 32767 the
    // span is 200, which puts 200 at about 32767.
    double span = hi - lo;
    span = std::fmax(span, std::fabs(lo));
    span = std::fmax(span, std::fabs(hi));
    double u = span / m_options.limit;
    // The unit is later a divisor, so an empty, tiny or infinite range falls back to a small fixed
    // value. Written with a negation, the test also catches a NaN.
    if (!(std::fabs(u) > 1e-7) || !std::isfinite(u)) u = 2e-7;
    return u;
  };
  *x_unit = unit(rect.first.x, rect.second.x);
  *y_unit = unit(rect.first.y, rect.second.y);
}

// --- Colours ---------------------------------------------------------------------------

void CDwfExporter::AddColor(int32_t colour, GraphicRecord* graphic) {
  // A palette index is written as one byte, so the map stops at 256 entries. Colours met later are
  // left to the search in FindColorIndex.
  if (m_colors.size() >= 256) return;
  // Colour -3 stands for the colour of the object's layer and is looked up now. The test below
  // repeats -3 because the layer itself may give back a special value, which has no place in the
  // map.
  if (colour == -3) {
    const int16_t layer = GraphicGetLayer(graphic);
    colour = LayerGetColor(m_drawing, static_cast<uint16_t>(layer));
  }
  if (colour == -5 || colour == -4 || colour == -2 || colour == -3) return;
  const uint32_t c = static_cast<uint32_t>(colour);
  for (uint32_t have : m_colors)
    if (have == c) return;
  m_colors.push_back(c);
}

void CDwfExporter::CollectColors(GraphicRecord* graphic) {
  // The list of visited blocks lives for one top-level object. It bounds the recursion, while
  // AddColor keeps repeated colours out of the map across objects.
  std::vector<GraphicRecord*> active;
  CollectColorsOf(graphic, active);
}

void CDwfExporter::CollectColorsOf(GraphicRecord* graphic, std::vector<GraphicRecord*>& active) {
  if (!graphic) return;
  const int32_t kind = GraphicGetKind(graphic);
  if (kind == 14 || kind == 16) return;
  const int32_t pen = GraphicGetPenColor(graphic), brush = GraphicGetBrushColor(graphic);
  if (brush != pen) AddColor(brush, graphic);
  AddColor(pen, graphic);
  if (kind == GRAPHIC_KIND_INSERT) {
    // Each block is visited once: a block that inserts itself ends here.
    GraphicRecord* block = BlockGetGraphic(BlocksFromDrawing(m_drawing), InsertGetBlockID(graphic));
    bool seen = false;
    for (GraphicRecord* a : active) seen = seen || a == block;
    // Blocks are not taken off the list again, so a block inserted many times below one object is
    // walked once. The limit of 256 also bounds how deep insertions are followed.
    if (block && !seen && active.size() < 256) {
      active.push_back(block);
      CollectColorsOf(block, active);
    }
  }
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(graphic, &it, 0, -1); child; child = GraphicNext(graphic, &it, 0, -1))
    CollectColorsOf(child, active);
}

// An exact match wins. Without one, the result is the map's size when nearest is false, which
// callers test as "not in the map"; otherwise it is the closest entry.
uint16_t CDwfExporter::FindColorIndex(uint32_t colour, bool nearest) {
  for (size_t i = 0; i < m_colors.size(); ++i)
    if (m_colors[i] == colour) return static_cast<uint16_t>(i);
  if (!nearest || m_colors.empty()) return static_cast<uint16_t>(m_colors.size());
  // The palette is built once, on the first inexact search, and kept. The map must be complete by
  // then, since a colour added later would be missing from the palette.
  if (!m_palette) {
    // LOGPALETTE ends in an array declared with one entry, so the real entries need extra room
    // behind the structure.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * m_colors.size());
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(m_colors.size());
    auto* entries = reinterpret_cast<PALETTEENTRY*>(block.data() + offsetof(LOGPALETTE, palPalEntry));
    for (size_t i = 0; i < m_colors.size(); ++i)
      entries[i] = PALETTEENTRY{static_cast<BYTE>(m_colors[i]), static_cast<BYTE>(m_colors[i] >> 8),
                                static_cast<BYTE>(m_colors[i] >> 16), 0};
    m_palette = CreatePalette(lp);
  }
  // The top byte is cleared because in a Windows colour value it selects another meaning than
  // plain RGB. A failed search returns a value beyond the map, which the next line turns into
  // entry 0.
  const UINT index = m_palette ? GetNearestPaletteIndex(m_palette, colour & 0xFFFFFF) : 0;
  return static_cast<uint16_t>(index < m_colors.size() ? index : 0);
}

// --- Header and end ----------------------------------------------------------------------

void CDwfExporter::BeginDrawing() {
  char line[64];
  // Width 5 with leading zeros gives 0.25 as 00.25, so the header is (DWF V00.25). It is written
  // before compression starts and so stays readable as plain text.
  std::snprintf(line, sizeof line, "(DWF V%05.2f)", static_cast<double>(m_options.version));
  Text(line);
  Crlf();
  if (m_options.compress) StartCompression();
  Text("(DrawingInfo");
  Crlf();
  Text("\t(Creator Quovalen(tm) DWF Filter)");
  Crlf();

  TableRecord* vars = DrawingGetTable(m_drawing, "_DrawingDefaults_");
  CVertexHolder lo, hi;
  TableGetVertexVarEx(vars, "$LIMMIN", lo.Get());
  TableGetVertexVarEx(vars, "$LIMMAX", hi.Get());
  // The bounds are the union of the drawing's extents and its limits, so geometry outside the
  // limits still lies inside the range the units are computed for.
  m_bounds.first = CVertex3D(std::fmin(m_drawing_extents.first.x, VertexGetX(lo.Get())),
                             std::fmin(m_drawing_extents.first.y, VertexGetY(lo.Get())), 0.0);
  m_bounds.second = CVertex3D(std::fmax(m_drawing_extents.second.x, VertexGetX(hi.Get())),
                              std::fmax(m_drawing_extents.second.y, VertexGetY(hi.Get())), 0.0);
  double ux = 1, uy = 1;
  ComputeUnits(m_bounds, &ux, &uy);
  // One unit for both axes keeps circles round. The larger of the two is taken so that neither
  // axis exceeds the number range.
  if (m_options.whip) ux = uy = std::fmax(ux, uy);
  m_state->m_x_unit = ux;
  m_state->m_y_unit = uy;

  char name[256] = {};
  if (vars) TableGetStringVarEx(vars, "$LUNAME", name, sizeof name);
  const bool meter = std::strcmp(name, "m") == 0;
  // The scale is stated per file unit, in meters when the drawing's unit is "m" and in inches
  // otherwise. A unit of 0.01 in a drawing with 12 inches per unit gives 0.12.
  const double k = meter ? 1.0 : m_inches_per_unit;
  char scale[128];
  std::snprintf(scale, sizeof scale, "%.10G %.10G ", ux * k, uy * k);
  Text(std::string("\t(Scale ") + scale + (meter ? "meter" : "inch") + ")");
  Crlf();
  Text("\t(Bounds");
  WritePoint(m_bounds.first);
  WritePoint(m_bounds.second);
  Text(")");
  Crlf();
  Text(")");
  Crlf();
  Text("(View");
  WritePoint(m_bounds.first);
  WritePoint(m_bounds.second);
  Text(")");
  Crlf();
  // Bounds and view moved the last point, but they are not part of the drawn geometry. The first
  // binary offset has to count from 0,0.
  m_state->m_last_x = m_state->m_last_y = 0;

  char page[64] = {};
  if (vars) TableGetStringVarEx(vars, "$PAGECOLOR", page, sizeof page);
  const uint32_t page_colour = static_cast<uint32_t>(std::strtoul(page, nullptr, 10));
  // The page colour takes entry 0 before any object is looked at, so a drawing with more than 256
  // colours cannot crowd it out.
  m_colors.assign(1, page_colour);
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(m_container, &it, 0, static_cast<int32_t>(m_child_mask)); g;
       g = GraphicNext(m_container, &it, 0, static_cast<int32_t>(m_child_mask)))
    CollectColors(g);
  // When each collected colour is already among the reader's starting colours, no map is written.
  // The whole default map is taken over instead, so that indexes agree with the reader's.
  bool all_default = true;
  for (uint32_t c : m_colors) {
    bool found = false;
    for (uint32_t d : kDefaultColorMap) found = found || d == c;
    all_default = all_default && found;
  }
  if (all_default) {
    m_colors.assign(kDefaultColorMap, kDefaultColorMap + 256);
  } else if (Readable()) {
    Text("(ColorMap " + std::to_string(m_colors.size()));
    for (size_t i = 0; i < m_colors.size(); ++i) {
      if (i % 4 == 0) Crlf();
      WriteColor(m_colors[i], 255);
    }
    Text(")");
    Crlf();
  } else {
    Text("{");
    m_stream->m_binary = 1;
    // The length counts what follows it: two bytes of opcode, one of count, four per colour and
    // one for the closing brace. Two colours give 2 + 1 + 8 + 1 = 12.
    Int32(static_cast<int32_t>(4 * m_colors.size() + 4));
    Int16(1);
    // The count has one byte, so a full map of 256 colours is written as 0.
    Byte(static_cast<uint8_t>(m_colors.size() & 0xFF));
    for (uint32_t c : m_colors) WriteColor(c, 255);
    // Set back before the brace because the background and what follows start in text form again.
    m_stream->m_binary = 0;
    Text("}");
  }
  if (page_colour != 0) {
    Text("(Background " + std::to_string(FindColorIndex(page_colour, true)) + ")");
    Crlf();
  }
}

void CDwfExporter::EndDrawing() {
  // The compressed block has to end before the trailer, which is written as plain text like the
  // header. The flush comes before the check so that errors in the last buffered bytes are still
  // noticed.
  if (m_buffer->compressing()) StopCompression();
  m_stream->m_binary = 0;
  Text("(EndOfDWF)");
  Crlf();
  m_stream->flush();
  Check();
}

// --- Attributes --------------------------------------------------------------------------

void CDwfExporter::WriteColorAttributes(int32_t colour) {
  // Colour -4 leaves the current colour to the surrounding block, and a colour already in force
  // needs no opcode.
  if (colour == -4 || colour == m_state->m_pen_color) return;
  m_state->m_pen_color = colour;
  // With whip set, the nearest entry is accepted, so an index is written as long as the map has
  // entries. Otherwise a colour missing from the map is written in full below.
  const uint16_t index = FindColorIndex(static_cast<uint32_t>(colour), m_options.whip != 0);
  if (index < m_colors.size()) {
    if (Readable()) {
      Text("C " + std::to_string(index));
    } else {
      m_stream->m_binary = 1;
      Text("c");
      Byte(static_cast<uint8_t>(index));
    }
  } else if (Readable()) {
    Text("(Color");
    WriteColor(static_cast<uint32_t>(colour), 255);
    Text(")");
  } else {
    m_stream->m_binary = 1;
    Byte(0x03);
    WriteColor(static_cast<uint32_t>(colour), 255);
  }
  LineEnd();
}

void CDwfExporter::WriteLayerAttributes(const CCommonAttr& a) {
  if ((a.m_visible != 0) != (m_state->m_visible != 0)) {
    m_state->m_visible = a.m_visible;
    if (!Readable()) m_stream->m_binary = 1;
    Text(a.m_visible & 0xFF ? "V" : "v");
    LineEnd();
  }
  const char* layer = a.m_layer;
  if (std::strcmp(layer, m_state->m_layer) != 0) {
    // The state is updated along with the opcode. If only one of the two were done, later objects
    // would be compared with a layer the reader is not on.
    m_state->m_layer = layer;
    auto found = m_layers.find(layer);
    int16_t number;
    if (found != m_layers.end()) {
      number = found->second;
    } else {
      // A layer gets its number on first use and keeps it. Using A, B and then A again writes
      // numbers 1, 2 and 1.
      number = m_next_layer++;
      m_layers[layer] = number;
    }
    m_stream->m_binary = 0;
    Text("(Layer " + std::to_string(static_cast<uint16_t>(number)) + " " + Escaped(layer) + ")");
    LineEnd();
  }
  const char* info = a.m_info;
  // Only an info text starting with "URL " counts as a link. Any other gives an empty address, so
  // the first object after a linked one writes an empty URL and does not inherit the link.
  const char* url = std::strncmp(info, "URL ", 4) == 0 ? info + 4 : "";
  if (std::strcmp(url, m_state->m_info) != 0) {
    m_state->m_info = url;
    m_stream->m_binary = 0;
    Text(std::string("(URL ") + Escaped(url) + ")");
    LineEnd();
  }
}

void CDwfExporter::WriteLineAttributes(const CCommonAttr& a) {
  const char* style = a.m_line_style;
  // "BYBLOCK" writes nothing and leaves the state alone, so the pattern in force goes on.
  if (std::strcmp(style, "BYBLOCK") != 0 && std::strcmp(style, m_state->m_line_style) != 0) {
    m_state->m_line_style = style;
    m_stream->m_binary = 0;
    Text(std::string("(LinePattern ") + LineStyleToDwfPattern(style) + ")");
    LineEnd();
  }
  if (!Same(a.m_pen_width, m_state->m_pen_width)) {
    m_state->m_pen_width = a.m_pen_width;
    m_stream->m_binary = 0;
    // The width is given in file units of the x axis: a width of 0.5 with a unit of 0.01 is
    // written as 50.
    Text("(LineWeight " + std::to_string(SaturateUInt32(a.m_pen_width / m_state->m_x_unit)) + ")");
    LineEnd();
  }
  // Cap and join matter only for lines with a width. For thin lines the state stays unchanged, so
  // a pending difference is written with the next wide line.
  if (m_state->m_pen_width != 0.0) {
    static const char* const kCaps[] = {nullptr, "butt", "square", "round"};
    static const char* const kJoins[] = {nullptr, "miter", "bevel", "round"};
    // Values 0 and -3 mean that the object sets no cap of its own. Slot 0 of the name table is
    // therefore never used, and 1 to 3 index it directly.
    if (a.m_line_cap != -3 && a.m_line_cap != 0 && a.m_line_cap != m_state->m_line_cap) {
      m_state->m_line_cap = a.m_line_cap;
      m_stream->m_binary = 0;
      Text("(LineCap ");
      if (a.m_line_cap >= 1 && a.m_line_cap <= 3) Text(kCaps[a.m_line_cap]);
      Text(")");
      LineEnd();
    }
    if (a.m_line_join != -3 && a.m_line_join != 0 && a.m_line_join != m_state->m_line_join) {
      m_state->m_line_join = a.m_line_join;
      m_stream->m_binary = 0;
      Text("(LineJoin ");
      if (a.m_line_join >= 1 && a.m_line_join <= 3) Text(kJoins[a.m_line_join]);
      Text(")");
      LineEnd();
    }
  }
  WriteColorAttributes(a.m_pen_color);
  WriteLayerAttributes(a);
}

void CDwfExporter::WriteOutlineAttributes(const CCommonAttr& a) {
  // The brush style serves as the record of fill mode: empty means off. Fill mode must be off
  // before an outline, or the reader would fill the shape.
  if (!m_state->m_brush_style.IsEmpty()) {
    m_state->m_brush_style = "";
    if (!Readable()) m_stream->m_binary = 1;
    Text("f");
    LineEnd();
  }
  WriteLineAttributes(a);
}

// Fills and lines share one current colour in the file, so the brush colour goes through the same
// method and the same m_pen_color as a pen. A line after a fill of another colour then writes its
// own colour again.
void CDwfExporter::WriteFillAttributes(const CFillAttr& a) {
  if (m_state->m_brush_style.IsEmpty()) {
    m_state->m_brush_style = "SOLID";
    if (!Readable()) m_stream->m_binary = 1;
    Text("F");
    LineEnd();
  }
  WriteColorAttributes(a.m_brush_color);
  WriteLayerAttributes(a);
}

// --- The whole save ---------------------------------------------------------------------

int32_t WriteDwfTo(std::unique_ptr<std::streambuf> file, int32_t open, const char* path, GraphicRecord* container,
                   DrawingRecord* drawing, AppRecord* app, uint32_t flags, const DwfOptions& options) {
  return model3d::GuardedResult([&] {
    // The walker keeps the exporter's address, so the exporter is declared first and destroyed
    // last. Both are gone when the lambda returns, and the file buffer with them.
    CDwfExporter exporter(app, drawing, container, flags, path, std::move(file), open, options);
    CDrawingWalker walker(&exporter, app, container, drawing, CMatrixHolder(), flags, path ? path : "");
    return walker.ExportDrawingToModel();
  });
}

int32_t WriteDwfFile(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
                     uint32_t flags) {
  if (!path || !*path) return model3d::kFileNotOpen;
  char ini[256] = {};
  if (app) AppGetINIFileName(app, ini, sizeof ini);
  const DwfOptions options = ReadDwfOptions(ini);
  // Written beside the target and renamed over it only when whole.
  const std::string temporary = std::string(path) + ".~" + std::to_string(static_cast<long>(getpid())) + ".tmp";
  auto file = std::make_unique<WT_File>(temporary.c_str());
  // Asked before the move below, after which the pointer is empty. A file that failed to open is
  // still passed on, and the exporter learns of it through this value.
  const int32_t open = file->is_open() ? 1 : 0;
  int32_t result = WriteDwfTo(std::move(file), open, path, container, drawing, app, flags, options);
  // By now the exporter has closed the file. Until this rename the old target is untouched, so a
  // failed save leaves it as it was, and the temporary file is removed on any negative result.
  if (result >= 0 && std::rename(temporary.c_str(), path) != 0) result = model3d::kWriteError;
  if (result < 0) std::remove(temporary.c_str());
  return result;
}

}  // namespace dwf
