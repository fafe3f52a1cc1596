// The tests' own model format: its records read and written through the
// checked streams in text and binary form, the reader that turns them into
// model objects, and the dump of the drawings it builds.
#include "fixture_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>

namespace modeltest {

namespace {

// One table drives both directions: ReadField and WriteField are called once per letter of fields,
// in file order, so a changed letter changes the text and the binary form alike. Text files name a
// record by its keyword, binary ones by its index in kTags.
struct TagInfo {
  const char* keyword;
  const char* fields;  // d double, f float, l signed 32, h signed 16, H unsigned 16, b unsigned 8, S word
};

// Indexed by tag; a PLINE's count is followed by that many "ddb" vertices.
const TagInfo kTags[] = {
    {"", ""},          {"UNITS", "S"},  {"GRID", "d"},       {"LAYER", "S"},    {"PEN", "lf"},
    {"LINE", "dddd"},  {"PLINE", "bH"}, {"CIRCLE", "ddd"},   {"ARC", "ddddd"},  {"TEXT", "ddddS"},
    {"BLOCK", "Sdd"},  {"END", ""},     {"INSERT", "Sddddd"}, {"DIM", "dddddddh"}, {"EXTENT", "dddd"},
};

// Numbers of every type are kept as double, which holds each 32-bit integer and float exactly;
// words go into a list of their own. A TEXT record, "ddddS", thus fills numbers[0] to numbers[3]
// and words[0].
void ReadField(CCheckedIStream& in, char type, FixtureRecord& r) {
  switch (type) {
    case 'd': {
      double v = 0;
      in.ReadDouble(v);
      r.numbers.push_back(v);
      break;
    }
    case 'f': {
      float v = 0;
      in.ReadFloat(v);
      r.numbers.push_back(v);
      break;
    }
    case 'l': {
      int32_t v = 0;
      in.ReadLong(v);
      r.numbers.push_back(v);
      break;
    }
    case 'h': {
      int16_t v = 0;
      in.ReadShort(v);
      r.numbers.push_back(v);
      break;
    }
    case 'H': {
      uint16_t v = 0;
      in.ReadUnsignedShort(v);
      r.numbers.push_back(v);
      break;
    }
    case 'b': {
      uint8_t v = 0;
      in.ReadUnsignedChar(v);
      r.numbers.push_back(v);
      break;
    }
    case 'S': {
      CString word;
      in.ReadString(word);
      // A binary word ends with one space, written by WriteField, which must be taken here or it
      // would be read as the start of the next field. It also means that a word cannot hold a
      // space.
      if (in.IsBinary()) in.ReadExpectedChar(' ');
      r.words.emplace_back(static_cast<const char*>(word));
      break;
    }
  }
}

// number and word are the caller's positions in the two lists and move on with each field, so
// successive calls walk through the record. A record with too few values makes at() throw
// std::out_of_range.
void WriteField(CCheckedOStream& out, char type, const FixtureRecord& r, size_t& number, size_t& word) {
  // In text the separator goes before the field, because neither the keyword nor the previous
  // field writes one after itself.
  if (!out.m_binary) {
    out << ' ';
    CheckStreamState(out);
  }
  switch (type) {
    case 'd': out.WriteDouble(r.numbers.at(number++)); break;
    case 'f': out.WriteFloat(static_cast<float>(r.numbers.at(number++))); break;
    case 'l': out.WriteLong(static_cast<int32_t>(r.numbers.at(number++))); break;
    case 'h': out.WriteShort(static_cast<int16_t>(r.numbers.at(number++))); break;
    case 'H': out.WriteUnsignedShort(static_cast<uint16_t>(r.numbers.at(number++))); break;
    case 'b': out.WriteUnsignedChar(static_cast<uint8_t>(r.numbers.at(number++))); break;
    case 'S':
      out << r.words.at(word++);
      if (out.m_binary) out << ' ';
      CheckStreamState(out);
      break;
  }
}

// At the end of the input: only white space (text) or nothing (binary) left.
bool AtEnd(CCheckedIStream& in) {
  // White space may be skipped in text only. In binary the tags 9 to 13 (TEXT, BLOCK, END, INSERT,
  // DIM) have the codes of tab, line feed, vertical tab, form feed and carriage return, and would
  // be swallowed.
  if (!in.IsBinary()) in >> std::ws;
  return in.peek() == std::char_traits<char>::eof();
}

}  // namespace

// Returns false only when the input ends before a record starts. An end in the middle of a record
// is left to the checked stream's reads.
bool ReadFixtureRecord(CCheckedIStream& in, FixtureRecord& r) {
  r = FixtureRecord();
  if (AtEnd(in)) return false;
  if (in.IsBinary()) {
    in.ReadUnsignedChar(r.tag);
  } else {
    CString keyword;
    in.ReadString(keyword);
    // The search starts at 1, so the empty keyword of entry 0 is never a match.
    for (uint8_t t = 1; t <= kLastTag; ++t)
      if (keyword == kTags[t].keyword) r.tag = t;
  }
  // Must come before kTags is indexed, since a binary tag is whatever byte the file holds.
  if (r.tag < 1 || r.tag > kLastTag) model3d::ThrowModelError(model3d::kIllegalFormat);
  for (const char* f = kTags[r.tag].fields; *f; ++f) ReadField(in, *f, r);
  // numbers[1] is the vertex count, read as an unsigned 16-bit value, so at most 65535 vertices
  // follow. A count of 2 leaves 2 + 2 * 3 = 8 numbers in the record.
  if (r.tag == kPline)
    for (double i = 0; i < r.numbers[1]; ++i)
      for (const char* f = "ddb"; *f; ++f) ReadField(in, *f, r);
  return true;
}

// The header is text in every form, so that BeginRead can read the form word before it knows the
// mode.
void WriteFixtureHeader(CCheckedOStream& out, char form) {
  BinaryOff(out);
  out << "QVFIX " << form;
  CheckStreamState(out);
  if (form == 'T') {
    out << TextNewLine;
    return;
  }
  // A single line feed, as BeginRead expects exactly this character before the first binary
  // record.
  out << '\n';
  CheckStreamState(out);
  // The same values as in BeginRead: 1 for 'B', 0 for 'L'. The order is set before any binary
  // number is written.
  out.m_byte_order = form == 'B' ? 1 : 0;
  out << BinaryOn;
}

// The tag indexes kTags unchecked, so it must be one that ReadFixtureRecord would accept.
void WriteFixtureRecord(CCheckedOStream& out, const FixtureRecord& r) {
  if (out.m_binary) {
    out.WriteUnsignedChar(r.tag);
  } else {
    out << kTags[r.tag].keyword;
    CheckStreamState(out);
  }
  size_t number = 0, word = 0;
  for (const char* f = kTags[r.tag].fields; *f; ++f) WriteField(out, *f, r, number, word);
  // Goes on until the numbers run out and does not look at the count in numbers[1]. The two must
  // agree, or the record reads back wrongly.
  while (r.tag == kPline && number < r.numbers.size())
    for (const char* f = "ddb"; *f; ++f) WriteField(out, *f, r, number, word);
  // In binary the next tag byte is read straight after the last field, so nothing may be added
  // here in that form.
  out << TextNewLine;
}

// --- CFixtureReader -------------------------------------------------------------

CFixtureReader::CFixtureReader(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, const char* path,
                               CCheckedIStream* stream)
    : CModelImporter(app, container, drawing, path), m_stream(stream) {}

// The reader owns the stream given to its constructor: it must come from new, and the caller must
// not delete it.
CFixtureReader::~CFixtureReader() { delete m_stream; }

void CFixtureReader::BeginRead() {
  CString magic, form;
  m_stream->ReadString(magic).ReadString(form);
  if (magic != "QVFIX" || (form != "T" && form != "B" && form != "L"))
    model3d::ThrowModelError(model3d::kIllegalFormat);
  // The line end after the form word can stay unread here, because the text form skips white space
  // before each record.
  if (form == "T") return;
  m_stream->SetBinary();
  m_stream->SetByteOrder(form == "B" ? 1 : 0);
  // Left in the stream, the line feed would be taken for a tag: its code is 10, the tag of BLOCK.
  m_stream->ReadExpectedChar('\n');
}

// Leaves rect untouched and returns 0 until an EXTENT record has been read by NextObject. A later
// EXTENT replaces an earlier one.
int32_t CFixtureReader::GetContentRect(CRect3D& rect) {
  if (!m_have_rect) return 0;
  rect.first = m_rect.first;
  rect.second = m_rect.second;
  return 1;
}

// The pointer is into m_units and is good only until the next UNITS record or the end of the
// reader.
const char* CFixtureReader::GetUnitsName() { return m_units.c_str(); }

// Setting records only change members and the loop goes on; the first record that makes an object
// returns it, newly allocated. A null result ends the current level: the END of a block, or the
// end of the input outside any block.
CCommonGr* CFixtureReader::NextObject() {
  FixtureRecord r;
  while (ReadFixtureRecord(*m_stream, r)) {
    StepProgress(++m_records);
    const std::vector<double>& n = r.numbers;
    // Built anew for each record from the current attributes, so a LAYER or PEN record affects the
    // objects after it and not those already returned.
    const CFillAttr fill(m_attributes, "", -2, 1);
    switch (r.tag) {
      case kUnits: m_units = r.words[0]; break;
      case kGrid: m_grid_step = n[0]; break;
      case kLayer: m_attributes.m_layer = r.words[0].c_str(); break;
      case kPen:
        m_attributes.m_pen_color = static_cast<int32_t>(n[0]);
        m_attributes.m_pen_width = n[1];
        break;
      case kExtent:
        m_have_rect = 1;
        m_rect.first = CVertex3D(n[0], n[1], 0);
        m_rect.second = CVertex3D(n[2], n[3], 0);
        break;
      case kLine: {
        auto* line = new CPolyLine3D(fill, 0);
        line->AddVertex(new CVertex3D(n[0], n[1], 0));
        line->AddVertex(new CVertex3D(n[2], n[3], 0));
        return line;
      }
      case kPline: {
        auto* line = new CPolyLine3D(fill, static_cast<int32_t>(n[0]));
        // Vertices start after the two leading numbers and take three each. With eight numbers i
        // is 2 and then 5, and at 8 the loop stops.
        for (size_t i = 2; i + 2 < n.size(); i += 3)
          line->AddVertex(new CVertex3D(n[i], n[i + 1], 0, static_cast<int32_t>(n[i + 2])));
        return line;
      }
      case kCircle:
      case kArc: {
        auto* arc = new CArc3D;
        // Assigns only the attribute base of the arc; its geometry is set below.
        static_cast<CFillAttr&>(*arc) = fill;
        if (r.tag == kCircle)
          arc->SetCircle(CVertex3D(n[0], n[1], 0), n[2]);
        else
          arc->SetArc(CVertex3D(n[0], n[1], 0), n[2], n[3], n[4]);
        return arc;
      }
      case kText:
        // The record's last two numbers are passed in reverse, n[3] before n[2].
        return new CText3D(m_attributes, CVertex3D(n[0], n[1], 0, 1), r.words[0].c_str(), "", n[3], n[2], 0, 1, 0,
                           2);
      case kBlock:
        // m_depth counts the open blocks. It lets END without a BLOCK be refused, and the end of
        // the input inside a block be told from a proper end.
        ++m_depth;
        return new CBlock3D(fill, r.words[0].c_str(), CVertex3D(n[0], n[1], 0));
      case kEnd:
        if (m_depth == 0) model3d::ThrowModelError(model3d::kIllegalFormat);
        --m_depth;
        return nullptr;
      case kInsert: {
        // The file holds flat placements, so the third offset is fixed at 0 and the third factor
        // at 1.
        CMatrixHolder place(CVertex3D(), CVertex3D(n[0], n[1], 0), CVertex3D(n[2], n[3], 1), n[4]);
        return new CInsert3D(fill, r.words[0].c_str(), place);
      }
      // The eight numbers are three x,y pairs, the text height and the arrow value. The last was
      // read as a signed 16-bit number, so the cast back loses nothing.
      case kDim: {
        auto* dim = new CDimension3D;
        static_cast<CCommonAttr&>(*dim) = m_attributes;
        dim->m_first = CVertex3D(n[0], n[1], 0);
        dim->m_second = CVertex3D(n[2], n[3], 0);
        dim->m_third = CVertex3D(n[4], n[5], 0);
        dim->m_text_height = n[6];
        dim->m_arrow_block = static_cast<int16_t>(n[7]);
        return dim;
      }
    }
  }
  // The end of the file inside a block is a cut file.
  if (m_depth > 0) model3d::ThrowModelError(model3d::kUnexpectedEof);
  return nullptr;
}

std::string FixturePath(const std::string& name) {
  // A name with a slash is taken as a path as it stands; a bare name is looked up in the fixtures
  // directory of the test sources.
  return name.find('/') != std::string::npos ? name : std::string(QV_TEST_SOURCE_DIR) + "/fixtures/" + name;
}

int32_t ImportFixture(AppRecord* app, DrawingRecord* drawing, const std::string& path) {
  // Kept in a variable declared before the reader, so that the pointer handed over stays valid for
  // the reader's whole life.
  const std::string full = FixturePath(path);
  CFixtureReader reader(app, DrawingGetRootGraphic(drawing), drawing, full.c_str(),
                        CCheckedIStream::OpenFile(full.c_str()));
  return reader.Import();
}

// --- Dumps ----------------------------------------------------------------------

namespace {

std::string Number(double v) {
  char buf[48];
  // Values below 1e-9 in size print as 0, so that rounding noise or a negative zero does not make
  // two dumps differ. The rest is cut to six significant digits: 1234567 prints as 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%.6g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return buf;
}

// Writes one line per graphic and then calls itself for the children one level deeper, appending
// to the same string. Lines are indented by two spaces per level, so depth 2 gives four.
void DumpGraphics(AppRecord* app, DrawingRecord* drawing, GraphicRecord* parent, int depth, std::string& out) {
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) {
    // Zeroed for each graphic, so one without a regen method prints no name for it.
    char layer[64] = {}, regen[64] = {};
    LayerGetName(drawing, static_cast<uint16_t>(GraphicGetLayer(g)), layer, sizeof layer);
    if (GraphicGetRegenMethod(g)) RegenMethodName(app, GraphicGetRegenMethod(g), regen, sizeof regen);
    char line[200];
    std::snprintf(line, sizeof line, "%*skind %d%s%s closed %d pen %d width %s layer %s:", depth * 2, "",
                  GraphicGetKind(g), *regen ? " " : "", regen, GraphicGetClosed(g), GraphicGetPenColor(g),
                  Number(GraphicGetPenWidth(g)).c_str(), layer);
    out += line;
    if (GraphicGetKind(g) == GRAPHIC_KIND_TEXT) {
      char text[128] = {};
      GraphicGetInfoString(g, text, sizeof text, nullptr);
      out += std::string(" \"") + text + "\"";
    } else if (GraphicGetKind(g) == GRAPHIC_KIND_INSERT) {
      char name[64] = {};
      TableEntryGetName(BlocksFromDrawing(drawing), InsertGetBlockID(g), name, sizeof name);
      out += std::string(" of ") + name;
    }
    if (GraphicGetKind(g) != GRAPHIC_KIND_ARC) {
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, 0xFFFF); v; v = GraphicVertexNext(g, &vi, 0, 0xFFFF))
        out += " " + Number(VertexGetX(v)) + "," + Number(VertexGetY(v)) +
               ((VertexGetFlags(v) & VERTEX_PEN_DOWN) ? "+" : "-");
    } else {
      // An arc is described by the box around it instead of by its vertices. The extents object is
      // created for this one graphic and disposed of below.
      Extents* e = ExtentsNewEx();
      ExtentsRegenSelectorEx(e, g, 0, 1);
      out += " box " + Number(ExtentsGetX1(e)) + "," + Number(ExtentsGetY1(e)) + " " + Number(ExtentsGetX2(e)) +
             "," + Number(ExtentsGetY2(e));
      ExtentsDispose(&e);
    }
    out += "\n";
    // A dimension's drawn children are the kind's, not the import's.
    if (!GraphicGetRegenMethod(g)) DumpGraphics(app, drawing, g, depth + 1, out);
  }
}

}  // namespace

// The root's graphics come first and the blocks after them; RootPart in the import test relies on
// this order.
std::string DumpDrawing(AppRecord* app, DrawingRecord* drawing) {
  std::string out;
  DumpGraphics(app, drawing, DrawingGetRootGraphic(drawing), 0, out);
  TableRecord* blocks = BlocksFromDrawing(drawing);
  uintptr_t it = 0;
  // An id of 0 ends the walk through the table.
  for (uint16_t id = TableEntryFirst(blocks, &it); id; id = TableEntryNext(blocks, &it)) {
    char name[64] = {};
    TableEntryGetName(blocks, id, name, sizeof name);
    GraphicRecord* g = BlockGetGraphic(blocks, id);
    VertexRecord* base = BlockGetBasePoint(blocks, id);
    // A block without a base point prints "-" in place of the coordinates.
    out += std::string("block ") + name + " at " + (base ? Number(VertexGetX(base)) + "," + Number(VertexGetY(base)) : "-") +
           " pen " + std::to_string(GraphicGetPenColor(g)) + "\n";
    DumpGraphics(app, drawing, g, 1, out);
  }
  return out;
}

std::string DumpSetup(DrawingRecord* drawing) {
  TableRecord* vars = DrawingGetTable(drawing, "_DrawingDefaults_");
  std::string out;
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(drawing, &w, &h);
  out += "paper " + std::to_string(w) + "x" + std::to_string(h) + "\n";
  char buf[128];
  for (const char* name : {"$VPXMIN", "$VPXMAX", "$VPYMIN", "$VPYMAX"}) {
    // Starts at 0 for each name, so the value of the variable before cannot carry over.
    double v = 0;
    TableGetNumericVarEx(vars, name, &v);
    out += std::string(name) + " " + Number(v) + "\n";
  }
  for (const char* name : {"$LIMMIN", "$LIMMAX", "$LUNAME", "$LUPAPER1", "$LUPAPER2", "$LUPAPER3", "$PSCALE",
                           "$LUNITSYS", "$GRIDORTHOORIGIN", "$GRIDORTHOSTYLE", "$GRIDORTHOSTEP", "$GRIDS"}) {
    // The buffer is shared by all the names, so it is emptied before each call to keep the
    // previous string from showing up again.
    buf[0] = 0;
    TableGetStringVarEx(vars, name, buf, sizeof buf);
    out += std::string(name) + " " + buf + "\n";
  }
  return out;
}

}  // namespace modeltest
