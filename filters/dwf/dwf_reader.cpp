// The DWF reader: construction, the header, the opcode loop with its
// single-byte and extended opcodes, colour maps, backgrounds, the drawing
// information, layers, symbol definitions and the end of the file.
#include "dwf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model3d/errors.h"

namespace dwf {

using model3d::kIllegalFormat;
using model3d::kIllegalValue;

// Turns a stream of DWF opcodes into model objects for the importer. ReadHeader checks the
// signature and version and puts the built-in symbols in front of the remaining input, so it has
// to run first. ParseUntilObject then takes one opcode at a time through Dispatch, which sets an
// attribute, calls a builder, or hands bracketed names to Extended and numbered blocks to
// ExtendedBinary. Attributes, units and the last point live in m_state, a chain to which a symbol
// definition adds a copy that its end removes. A null from ParseUntilObject closes the current
// definition or the file.
const char CDwfReader::kBuiltinSymbols[] =
    "(Glyph 0 0,0 1000000(L 0,0 0,0))(Glyph 1 0,0 2000000(L-1,0 1,0 L0,-1 0,1))"
    "(Glyph 2 0,0 2000000(L-1,-1 1,1 L-1,1 1,-1))(Glyph 3 0,0 10000000(L-5,0 5,0 L-3,-5 3,5 L-3,5 3,-5))"
    "(Glyph 4 0,0 2000000(fR0,0,1 0,0))(Glyph 5 0,0 2000000(FR0,0,1 0,0))";

namespace {
// Form feed must stay out of this set, though isspace accepts it: SkipWhite runs before each
// opcode, and 0x0C is itself a line opcode.
bool IsWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

// --- Construction ----------------------------------------------------------------

CDwfReader::CDwfReader(const char* path, AppRecord* app, GraphicRecord* container, DrawingRecord* drawing)
    : CModelImporter(app, container, drawing, nullptr) {
  auto* source = new CDwfLzSourceBuffer();
  m_in = std::make_unique<CCheckedIStream>(source);
  m_source = source;
  source->Open(path);
  Init(path);
}

CDwfReader::CDwfReader(std::unique_ptr<std::streambuf> file, const char* name, AppRecord* app,
                       GraphicRecord* container, DrawingRecord* drawing)
    : CModelImporter(app, container, drawing, nullptr) {
  auto* source = new CDwfLzSourceBuffer(std::move(file));
  m_in = std::make_unique<CCheckedIStream>(source);
  m_source = source;
  Init(name);
}

// Needs m_in, so both constructors create the stream first. The stream and the progress text are
// given the characters of m_path itself, which should therefore stay unchanged afterwards.
void CDwfReader::Init(const char* name) {
  m_path = name ? name : "";
  m_progress_text = m_path.c_str();
  m_in->m_name = m_path.c_str();
  m_state = new CDwfState(nullptr);
  m_state->m_size_position = 1000000;  // the outermost design size
  std::memcpy(m_colors, kDefaultColorMap, sizeof m_colors);
}

// An import that failed inside a symbol definition leaves several states linked, so the chain is
// freed from the innermost to the outermost.
CDwfReader::~CDwfReader() {
  while (m_state) {
    CDwfState* parent = m_state->m_parent;
    delete m_state;
    m_state = parent;
  }
}

// The estimate is the file size in bytes, to match the byte positions that ParseUntilObject
// reports as progress. An unknown or empty size gives 1.
int32_t CDwfReader::EstimateObjectCount() {
  const int64_t size = m_source->FileSize();
  if (size < 1) return 1;
  return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(size);
}

int32_t CDwfReader::Read() {
  int32_t result = Import();
  // A fault in compressed data ends the input; its own code is the answer.
  if (result < 0 && m_source->Error() != 0) result = m_source->Error();
  return result;
}

// --- Primitives ------------------------------------------------------------------

void CDwfReader::Fail(int32_t code) { model3d::ThrowModelError(code); }

// The source's own code goes first: a fault in compressed data reaches the stream as a plain end
// of input, which would hide the cause.
void CDwfReader::Check() {
  if (m_source->Error() != 0) Fail(m_source->Error());
  CheckReadState(*m_in);
}

int CDwfReader::Get() {
  const int c = m_in->get();
  if (c == std::char_traits<char>::eof()) Check();
  return c;
}

int CDwfReader::Peek() {
  const int c = m_in->peek();
  if (c == std::char_traits<char>::eof()) Check();
  return c;
}

void CDwfReader::SkipWhite() {
  for (;;) {
    const int c = m_in->peek();
    if (c == std::char_traits<char>::eof() || !IsWhite(c)) return;
    m_in->get();
  }
}

void CDwfReader::Expect(char c) {
  if (!Binary()) SkipWhite();
  if (Get() != static_cast<unsigned char>(c)) Fail(kIllegalFormat);
}

bool CDwfReader::Binary() const { return m_in->IsBinary() != 0; }
void CDwfReader::SetBinary() { m_in->SetBinary(); }
void CDwfReader::SetText() { m_in->SetText(); }

// Runs one of the stream's typed readers through a member pointer. The stream's current mode
// decides between digits and raw bytes, which lets text and binary opcodes share their parsing
// code.
template <typename T>
T CDwfReader::Value(CCheckedIStream& (CCheckedIStream::*read)(T&)) {
  T v{};
  (m_in.get()->*read)(v);
  return v;
}

uint8_t CDwfReader::U8() { return Value(&CCheckedIStream::ReadUnsignedChar); }
uint16_t CDwfReader::U16() { return Value(&CCheckedIStream::ReadUnsignedShort); }
int16_t CDwfReader::I16() { return Value(&CCheckedIStream::ReadShort); }
uint32_t CDwfReader::U32() { return Value(&CCheckedIStream::ReadUnsignedLong); }
int32_t CDwfReader::I32() { return Value(&CCheckedIStream::ReadLong); }
double CDwfReader::Double() { return Value(&CCheckedIStream::ReadDouble); }
float CDwfReader::Float() { return Value(&CCheckedIStream::ReadFloat); }

// Stops before white space or ")" and leaves the bracket unread, so the caller can still see an
// opcode without operands. Characters past 64 are consumed but dropped; no known name is that
// long, so such an opcode is skipped as unknown.
std::string CDwfReader::ReadName() {
  std::string name;
  for (;;) {
    const int c = m_in->peek();
    if (c == std::char_traits<char>::eof() || IsWhite(c) || c == ')') break;
    m_in->get();
    if (name.size() < 64) name += static_cast<char>(c);
  }
  if (m_source->Error() != 0) Fail(m_source->Error());
  SkipWhite();
  return name;
}

// The result has red in the low byte in both modes. Text 1,2,3,255 gives 0x030201; the binary
// bytes 3, 2, 1, 255 come blue first and give the same value.
uint32_t CDwfReader::ReadColor(uint8_t* alpha) {
  uint8_t c[4];
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !Binary()) Expect(',');
    c[i] = U8();
  }
  if (alpha) *alpha = c[3];
  if (Binary()) return static_cast<uint32_t>(c[2]) | (c[1] << 8) | (c[0] << 16);
  return static_cast<uint32_t>(c[0]) | (c[1] << 8) | (c[2] << 16);
}

uint64_t CDwfReader::ReadCount() {
  if (!Binary()) return U32();
  const uint8_t n = U8();
  return n != 0 ? n : U16();
}

CVertex3D CDwfReader::ReadPointToModel() {
  int32_t x, y;
  // Text points are absolute, binary ones are offsets from the last point: after 100,50 the
  // offsets -10,5 give 90,55. Either way the result becomes the new last point, so points must be
  // read in file order, even those whose value is not used.
  if (!Binary()) {
    x = I32();
    Expect(',');
    y = I32();
  } else {
    int32_t dx, dy;
    if (m_offsets16) {
      dx = I16();
      dy = I16();
    } else {
      dx = I32();
      dy = I32();
    }
    // Offsets add with 32-bit wrap-around, as the writer wrote them.
    x = static_cast<int32_t>(static_cast<uint32_t>(m_state->m_last_x) + static_cast<uint32_t>(dx));
    y = static_cast<int32_t>(static_cast<uint32_t>(m_state->m_last_y) + static_cast<uint32_t>(dy));
  }
  // Has to be compared before the last point is overwritten; afterwards it would always hold.
  m_same_as_last = x == m_state->m_last_x && y == m_state->m_last_y;
  m_state->m_last_x = x;
  m_state->m_last_y = y;
  return CVertex3D(m_state->m_x_unit * x, m_state->m_y_unit * y, 0.0);
}

void CDwfReader::ReadRect(int32_t out[4]) {
  for (int i = 0; i < 4; i += 2) {
    out[i] = I32();
    Expect(',');
    out[i + 1] = I32();
  }
}

// Reads instead of seeking: a seek would drop the pushed sources, and with them the current chunk
// of a compressed block.
void CDwfReader::SkipBytes(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) Get();
}

// --- Texts -----------------------------------------------------------------------

void CDwfReader::ReadText(CString* out) {
  SetBinary();
  std::string text;
  auto keep = [&](char c) {
    if (out && text.size() < kMaxKeptText) text += c;
  };
  // Counts the brackets opened inside the text: from "a(b)c)" the result is "a(b)c", and the last
  // bracket ends it. Brackets between quotes do not count.
  int depth = 0;
  bool quoted = false;
  for (;;) {
    const int c = Get();
    if (c == '\'') {
      quoted = !quoted;
      keep('\'');
    } else if (c == '\\') {
      const int next = Get();
      if (depth > 0) keep('\\');
      keep(static_cast<char>(next));
    } else if (c == '{') {
      // A counted run of raw bytes, read as they arrive.
      uint32_t n = 0;
      // The length is four bytes, lowest first: 05 00 00 00 announces five bytes, in which quotes
      // and brackets have no meaning.
      for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(Get()) << (8 * i);
      for (uint32_t i = 0; i < n; ++i) keep(static_cast<char>(Get()));
    } else if (!quoted && c == '(') {
      ++depth;
      keep('(');
    } else if (!quoted && c == ')') {
      if (depth == 0) break;
      --depth;
      keep(')');
    } else {
      keep(static_cast<char>(c));
    }
  }
  SetText();
  if (out) *out = text.c_str();
}

// --- Header ----------------------------------------------------------------------

void CDwfReader::ReadHeader() {
  if (!m_source->IsOpen()) Fail(model3d::kFileNotOpen);
  SetBinary();
  SkipWhite();
  for (const char* p = "(DWF"; *p; ++p)
    if (Get() != *p) Fail(kIllegalFormat);
  SetText();
  Expect('V');
  m_info.version = Float();
  Expect(')');
  if (!std::isfinite(m_info.version)) Fail(kIllegalFormat);
  // The expansion of compressed blocks depends on the version, so the source must know it before
  // the first opcode is read.
  m_source->SetVersion(m_info.version);
  // Pushed only after the header's ")" is consumed: the symbols are parsed next, then the file
  // goes on where it stopped. The length leaves out the terminating zero, which would be taken for
  // an opcode.
  m_source->PushSource(kBuiltinSymbols, sizeof kBuiltinSymbols - 1);
  if (m_info.version < 0.25f) m_colors[7] = 0xFFFFFF;
}

// --- The opcode loop -------------------------------------------------------------

CCommonGr* CDwfReader::ParseUntilObject() {
  m_end = 0;
  for (;;) {
    m_offsets16 = 0;
    SetBinary();
    SkipWhite();
    m_opcode = static_cast<uint8_t>(Get());
    CCommonGr* made = Dispatch(m_opcode);
    // Asking for the current position disturbs nothing: seekoff answers from the file's own area
    // and leaves pushed sources in place. Expanded bytes do not count, so progress follows the
    // file itself.
    const int64_t at = static_cast<int64_t>(m_source->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    StepProgress(at < 0 ? 0 : at > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                        : static_cast<int32_t>(at));
    // BeginSymbol, EndSymbol and EndOfFile set m_end. The last two give no object, and that null
    // tells the importer that the definition or the file is over.
    if (m_end) return made;
    delete made;
  }
}

// Works in three steps: opcodes with 16-bit offsets set m_offsets16, then those with binary
// operands run while the stream is still in binary mode, and only then does SetText prepare for
// the readable ones. A new opcode has to go into the switch that matches its operands.
CCommonGr* CDwfReader::Dispatch(uint8_t op) {
  CDwfState& s = *m_state;
  switch (op) {
    case 0x03:
      s.m_pen_color = static_cast<int32_t>(ReadColor(nullptr));
      return nullptr;
    case 0x07:
    case 0x0C:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x8C:
    case 0x8D:
      m_offsets16 = 1;
      break;
    default:
      break;
  }
  switch (op) {
    case 0x07:
    case 'g':
      BuildGouraud();
      return nullptr;
    case 0x0C:
    case 0x10:
    case 0x8C:
    case 'l':
    case 'p':
      BuildLine(op);
      return nullptr;
    case 0x12:
    case 0x92:
    case 'r':
    case 'e':
      BuildArc(op);
      return nullptr;
    case 0x14:
    case 't':
    case 'w':
      BuildTriangleStrip();
      return nullptr;
    case 0x8D:
    case 'm':
      BuildMarkers();
      return nullptr;
    case 'b':
      BuildBezier();
      return nullptr;
    case '(':
      SetText();
      return Extended();
    case ')':
      // A text definition ends with "))": the first bracket closes the list opened after the
      // design size, the second the Glyph itself. The binary form ends with a single "}".
      if (Get() != ')') Fail(kIllegalFormat);
      EndSymbol();
      return nullptr;
    case '}':
      EndSymbol();
      return nullptr;
    case '{':
      return ExtendedBinary();
    case 'F':
      s.m_brush_style = "SOLID";
      return nullptr;
    case 'f':
      s.m_brush_style = "";
      return nullptr;
    case 'V':
      s.m_visibility[0] = 1;
      s.m_visible = 1;
      return nullptr;
    case 'v':
      s.m_visibility[0] = 0;
      if (s.m_visibility[1] != 0) s.m_visible = 0;
      return nullptr;
    case 'O':
      s.m_last_x = I32();
      s.m_last_y = I32();
      return nullptr;
    case 's':
      s.m_marker_size = U32();
      return nullptr;
    case 'c': {
      const uint8_t index = U8();
      s.m_pen_color = static_cast<int32_t>(index < m_color_count ? m_colors[index] : 0x808080);
      return nullptr;
    }
    case 0x87:
      s.m_current_symbol = I16();
      return nullptr;
    default:
      break;
  }
  // The readable single-byte opcodes.
  SetText();
  switch (op) {
    case 'C': {
      const int32_t index = I32();
      s.m_pen_color = static_cast<int32_t>(index >= 0 && index < m_color_count ? m_colors[index] : 0x808080);
      return nullptr;
    }
    case 'E':
    case 'R':
      BuildArc(op);
      return nullptr;
    case 'G':
      s.m_current_symbol = static_cast<int16_t>(U16());
      return nullptr;
    case 'L':
    case 'P':
      BuildLine(op);
      return nullptr;
    case 'M':
      BuildMarkers();
      return nullptr;
    case 'S':
      s.m_marker_size = U32();
      return nullptr;
    default:
      Fail(kIllegalFormat);
  }
}

// Runs in text mode, after the "(" was read. The closing ")" has to be consumed here or in the
// function called, and ReadText takes it by itself. Glyph is the exception: its brackets stay in
// the input until the definition ends.
CCommonGr* CDwfReader::Extended() {
  CDwfState& s = *m_state;
  const std::string name = ReadName();
  if (name == "Background") {
    ReadBackground();
  } else if (name == "Bezier") {
    BuildBezier();
    Expect(')');
  } else if (name == "Clip") {
    if (Peek() == ')') {
      Get();
      s.m_clip = 1;
    } else {
      ReadPointToModel();
      ReadPointToModel();
      s.m_clip = 0;
      Expect(')');
    }
  } else if (name == "Color") {
    s.m_pen_color = static_cast<int32_t>(ReadColor(nullptr));
    Expect(')');
  } else if (name == "ColorMap") {
    ReadColorMap();
    Expect(')');
  } else if (name == "DrawingInfo") {
    ReadDrawingInfo();
  } else if (name == "EndOfDWF") {
    Expect(')');
    EndOfFile();
  } else if (name == "Glyph") {
    return BeginSymbol();
  } else if (name == "Gouraud") {
    BuildGouraud();
    Expect(')');
  } else if (name == "Image") {
    BuildImage();
    Expect(')');
  } else if (name == "Layer") {
    ReadLayer();
  } else if (name == "LineCap" || name == "LineJoin") {
    CString text;
    ReadText(&text);
    static const char* const kCaps[] = {"butt", "square", "round"};
    static const char* const kJoins[] = {"miter", "bevel", "round"};
    const char* const* names = name == "LineCap" ? kCaps : kJoins;
    int16_t& code = name == "LineCap" ? s.m_line_cap : s.m_line_join;
    // An unknown word leaves the earlier setting as it is.
    for (int i = 0; i < 3; ++i)
      if (std::strcmp(text, names[i]) == 0) code = static_cast<int16_t>(i + 1);
  } else if (name == "LinePattern") {
    CString text;
    ReadText(&text);
    s.m_line_style = DwfPatternToLineStyle(text);
  } else if (name == "LineWeight") {
    const uint32_t w = U32();
    Expect(')');
    if (w != 0) {
      s.m_pen_width = s.m_x_unit * w;
      s.m_dash_scale = 20.0 * s.m_pen_width;
      s.m_scale_system = 0;
    } else {
      s.m_pen_width = 0.0;
      s.m_scale_system = 2;
    }
  } else if (name == "Text") {
    BuildText();
  } else if (name == "Texture") {
    BuildTriangleStrip();
    Expect(')');
  } else if (name == "URL") {
    CString url;
    ReadText(&url);
    // "(URL )" ends the link: no information string, not an empty link.
    s.m_info = url.IsEmpty() ? CString() : CString("URL ") + url;
  } else if (name == "View") {
    ReadRect(m_info.view);
    Expect(')');
    m_info.no_view = 0;
    // Without a Scale from the drawing information, the view sets the units so that the larger
    // coordinate of its second corner maps to 1000. A view of 0,0 2000,1000 gives 0.5 on both
    // axes.
    const int32_t larger = std::max(m_info.view[2], m_info.view[3]);
    // A view without a positive corner gives no unit: the units stay.
    if (m_no_scale && larger > 0) s.m_x_unit = s.m_y_unit = 1000.0 / larger;
  } else {
    ReadText(nullptr);
  }
  return nullptr;
}

CCommonGr* CDwfReader::ExtendedBinary() {
  // The size counts the bytes after itself: two for the number, then the data and the "}". A size
  // of 10 therefore leaves 8 bytes to skip for an unknown number.
  const uint32_t size = U32();
  const uint16_t number = U16();
  switch (number) {
    case 1:
      ReadColorMap();
      if (Get() != '}') Fail(kIllegalFormat);
      return nullptr;
    case 2:
      BuildImage();
      SetBinary();
      if (Get() != '}') Fail(kIllegalFormat);
      return nullptr;
    case 3:
      return BeginSymbol();
    case 0x0123:
      // The first token is expanded at once and pushed, so the normal loop reads the opcodes that
      // follow from expanded data. The closing "}" is taken by the decoder at the end of the
      // block, not here.
      if (!m_source->StartDecompression()) Check();
      if (m_source->Error() != 0) Fail(m_source->Error());
      return nullptr;
    default:
      // Up to and including its "}", read as it arrives.
      if (size < 2) Fail(kIllegalFormat);
      SkipBytes(static_cast<uint64_t>(size) - 2);
      return nullptr;
  }
}

// --- Colours ---------------------------------------------------------------------

void CDwfReader::ReadColorMap() {
  int count;
  if (Binary()) {
    const uint8_t n = U8();
    // A binary count is a single byte, so 0 stands for a full map of 256.
    count = n == 0 ? 256 : n;
  } else {
    count = U16();
    if (count > 256) Fail(kIllegalValue);
  }
  uint32_t colors[256];
  uint8_t alpha = 0, first_alpha = 0;
  for (int i = 0; i < count; ++i) {
    colors[i] = ReadColor(&alpha);
    if (i == 0) first_alpha = alpha;
  }
  // Before version 0.25 the opcode changes no map: its first colour becomes the background. From
  // 0.25 on it replaces entries and count, so after a map of 16 colours index 16 is out of range
  // and draws grey.
  if (m_info.version >= 0.25f) {
    m_color_count = count;
    std::memcpy(m_colors, colors, sizeof(uint32_t) * static_cast<size_t>(count));
  } else if (count > 0) {
    m_info.background = colors[0];
    m_info.background_alpha = first_alpha;
  }
}

// One number followed by ")" is a colour index, four numbers are red, green, blue and alpha. An
// index outside the map, or any index before version 0.25, falls back to entry 0.
void CDwfReader::ReadBackground() {
  const uint8_t first = U8();
  SkipWhite();
  if (Peek() == ')') {
    const int index = first < m_color_count && m_info.version >= 0.25f ? first : 0;
    m_info.background = m_color_count > 0 ? m_colors[index] : 0;
    m_info.background_alpha = 255;
  } else {
    Expect(',');
    const uint8_t g = U8();
    Expect(',');
    const uint8_t b = U8();
    Expect(',');
    const uint8_t a = U8();
    m_info.background = static_cast<uint32_t>(first) | (g << 8) | (b << 16);
    m_info.background_alpha = a;
  }
  Expect(')');
}

// --- Drawing information ----------------------------------------------------------

void CDwfReader::ReadDrawingInfo() {
  for (;;) {
    SkipWhite();
    const int c = Get();
    if (c == ')') return;
    if (c != '(') Fail(kIllegalFormat);
    const std::string name = ReadName();
    if (name == "AspectRatio") {
      const double r = Double();
      Expect(')');
      // Uses the x unit as it stands now: a Scale read later sets both units and overrides the
      // ratio.
      m_state->m_y_unit = m_state->m_x_unit * r;
    } else if (name == "Background") {
      ReadBackground();
    } else if (name == "Scale") {
      const double x = Double(), y = Double();
      CString word;
      ReadText(&word);
      word.TrimLeft();
      word.TrimRight();
      m_state->m_x_unit = x;
      m_state->m_y_unit = y;
      m_info.units = word == "meter" ? "m" : "in";
      m_no_scale = 0;
    } else if (name == "Bounds") {
      ReadRect(m_info.bounds);
      Expect(')');
      m_info.no_bounds = 0;
    } else {
      ReadText(nullptr);
    }
  }
}

void CDwfReader::EndOfFile() {
  m_end = 1;
  // A background less than half opaque, like the initial alpha of 0, is not carried over to the
  // drawing.
  if (m_info.background_alpha < 128) return;
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(m_info.background));
  if (m_app) TableSetStringVar(AppGetTable(m_app, "_SystemDefaults_"), 20771, text);
  // The drawing keeps it too, so that saving it again writes the same page.
  if (TableRecord* vars = DrawingGetTable(m_drawing, "_DrawingDefaults_")) TableSetStringVarEx(vars, "$PAGECOLOR", text);
}

// --- Layers ----------------------------------------------------------------------

void CDwfReader::ReadLayer() {
  CDwfState& s = *m_state;
  const uint16_t n = U16();
  SkipWhite();
  CString text;
  ReadText(&text);
  CString name;
  if (n == 0) {
    name = "0";
    s.m_visibility[1] = 1;
  } else if (auto found = m_layer_names.find(n); found != m_layer_names.end()) {
    name = found->second;
    s.m_visibility[1] = LayerGetVisible(m_drawing, LayerGetID(m_drawing, name)) ? 1 : 0;
  } else {
    if (text.IsEmpty()) text.Format("%d", n);
    name = text;
    m_layer_names[n] = name;
    // The new layer takes over the visibility set by the V and v opcodes. m_visible is set as well
    // because the layer is made from a copy of these attributes.
    s.m_visibility[1] = s.m_visibility[0];
    s.m_visible = s.m_visibility[1];
    // Only a layer the drawing lacks is made; an existing one stays as it is.
    if (LayerGetID(m_drawing, name) == 0 && std::strcmp(name, "0") != 0) {
      CCommonAttr attributes = s;
      attributes.m_layer = name;
      CLayer3D layer(attributes);
      layer.CreateGraphic(m_app, nullptr, m_drawing);
    }
  }
  s.m_layer = name;
  // While the layer is shown, objects follow the V and v opcodes; on a hidden layer they are
  // marked visible, as the layer does the hiding.
  s.m_visible = s.m_visibility[1] != 0 ? s.m_visibility[0] : 1;
}

// --- Symbols ---------------------------------------------------------------------

CCommonGr* CDwfReader::BeginSymbol() {
  const bool text = !Binary();
  const uint16_t n = U16();
  const int32_t x = I32();
  if (text) Expect(',');
  const int32_t y = I32();
  const uint32_t design = U32();
  if (text) Expect('(');
  if (design == 0) Fail(kIllegalValue);

  uint32_t version = 0;
  // A redefined symbol gets the next version, Marker_7-1 after Marker_7-0, so the block of the
  // earlier definition stays as it was.
  if (auto found = m_symbol_versions.find(n); found != m_symbol_versions.end()) version = found->second + 1u;
  // A block the drawing had before is never replaced: the version goes up
  // until the name is free.  Versions past 16 bits are refused (they would
  // come round to names already taken).
  char block_name[48];
  TableRecord* blocks = BlocksFromDrawing(m_drawing);
  for (;;) {
    if (version > 0xFFFF) Fail(kIllegalValue);
    std::snprintf(block_name, sizeof block_name, "Marker_%d-%u", n, version);
    if (BlocksFindBlock(blocks, block_name) == 0) break;
    ++version;
  }
  m_symbol_versions[n] = static_cast<uint16_t>(version);

  // The inner state starts as a copy, so the symbol inherits the current attributes, and changes
  // made inside it vanish at EndSymbol.
  auto* inner = new CDwfState(*m_state);
  inner->m_parent = m_state;
  m_state = inner;
  // The units shrink as the design size grows: inside the outermost size of 1000000, a design size
  // of 2000000 gives a factor of 0.5.
  const double factor = static_cast<double>(inner->m_parent->m_size_position) / design;
  inner->m_x_unit *= factor;
  inner->m_y_unit *= factor;
  inner->m_size_position = design;
  // The symbol's point is absolute: offsets inside go on from it.
  inner->m_last_x = x;
  inner->m_last_y = y;
  ++m_depth;

  CFillAttr attributes = Attributes();
  auto* block = new CBlock3D(attributes, block_name, CVertex3D(inner->m_x_unit * x, inner->m_y_unit * y, 0.0));
  // Makes ParseUntilObject return the block at once; the symbol's contents are read by later
  // calls.
  m_end = 1;
  return block;
}

// Only a state made by BeginSymbol has a parent, so a closing opcode without an open definition
// fails here instead of removing the outermost state. Last point, units and attributes return to
// what they were before the definition.
void CDwfReader::EndSymbol() {
  CDwfState* inner = m_state;
  if (!inner->m_parent) Fail(kIllegalFormat);
  m_state = inner->m_parent;
  delete inner;
  --m_depth;
  m_end = 1;
}

// The view wins over the bounds, and without either the result is 0. The units are those of the
// current state, so opcodes that set them must have been read before.
int32_t CDwfReader::GetExtents(CRect3D& rect) {
  const int32_t* corners = !m_info.no_view ? m_info.view : !m_info.no_bounds ? m_info.bounds : nullptr;
  if (!corners) return 0;
  rect.first = CVertex3D(m_state->m_x_unit * corners[0], m_state->m_y_unit * corners[1], 0.0);
  rect.second = CVertex3D(m_state->m_x_unit * corners[2], m_state->m_y_unit * corners[3], 0.0);
  return 1;
}

}  // namespace dwf
