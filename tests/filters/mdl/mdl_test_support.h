// Shared by the MDL filter's tests: an application with an empty drawing,
// a builder of model files written from the format's tables (also the
// forms the writer never makes: older versions, the second identification,
// group kinds 1 and 2), a parser of the records of a written file, and one
// read of bytes through MdlReader.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "filters/filter_file.h"
#include "mdl_format.h"
#include "mdl_reader.h"
#include "mdl_writer.h"
#include "modlx/kinds.h"
#include "modlx40.h"
#include "support/test_env.h"
#include "win/metrics.h"

namespace mdltest {

using mdl::MdlPoint;

// Construction runs in a fixed order: temporary directory, ini file, application, drawing, root
// graphic. Each later step is skipped when the handle it needs is null, so a failed setup leaves
// null members and tests must expect Root() to return null.
struct Drawing {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::string dir, ini;
  explicit Drawing(const std::string& ini_text = "") {
    dir = qvtest::NewTempDir("mdl");
    ini = dir + "/host.ini";
    // The ini text has to be on disk before AppNewEx, which is handed this path. The temporary
    // stream closes, and so flushes, at the end of this statement.
    std::ofstream(ini) << ini_text;
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "mdl", 0, nullptr, nullptr);
    if (app) drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (drawing) DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  }
  // The drawing goes before the application it was created from; the null checks cover a
  // constructor that got only part of the way.
  ~Drawing() {
    if (drawing) DrawingDispose(&drawing);
    if (app) AppDispose(&app);
  }
  // A copy would hold the same two handles and dispose them a second time.
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  TableRecord* Vars() const { return DrawingGetTable(drawing, "_DrawingDefaults_"); }
  GraphicRecord* Root() const { return drawing ? DrawingGetRootGraphic(drawing) : nullptr; }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    return qvtest::WriteFile(Path(name), bytes);
  }
};

inline std::vector<GraphicRecord*> Children(GraphicRecord* g, int32_t mask = 1) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, mask); c; c = GraphicNext(g, &it, 0, mask)) out.push_back(c);
  return out;
}

// Takes the vertices in iteration order with the widest 16-bit mask and drops none by flag. For a
// curve, a caller who wants the control points alone must filter the vertices itself.
inline std::vector<MdlPoint> Points(GraphicRecord* g) {
  std::vector<MdlPoint> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
    out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
  return out;
}

inline std::string LayerName(DrawingRecord* d, GraphicRecord* g) {
  // The buffer starts zeroed, so a lookup that writes nothing gives an empty name and not stray
  // bytes.
  char name[64] = {};
  LayerGetName(d, static_cast<uint16_t>(GraphicGetLayer(g)), name, sizeof name);
  return name;
}

// Little-endian bytes appended field by field.
struct ByteRun {
  std::string s;
  // Keeps the low eight bits alone, which lets I16 pass its value unmasked: 768 is 0x0300 and
  // gives the bytes 00 03, while -1 gives FF FF.
  ByteRun& U8(int v) {
    s += static_cast<char>(v & 0xFF);
    return *this;
  }
  ByteRun& I16(int v) { return U8(v).U8(v >> 8); }
  ByteRun& F64(double v) {
    uint8_t b[8];
    mdl::PutDouble(b, v);
    s.append(reinterpret_cast<const char*>(b), 8);
    return *this;
  }
  ByteRun& Point(const MdlPoint& p) { return F64(p.x).F64(p.y).F64(p.z); }
  ByteRun& Raw(const std::string& r) {
    s += r;
    return *this;
  }
  ByteRun& Zeros(size_t n) {
    s.append(n, '\0');
    return *this;
  }
};

// A model file made from the format's tables.
struct ModelFile {
  // Set this before calling Group(): the group record's length is settled by the version at that
  // moment, while Bytes() picks the header length by the version at the end. Changing it in
  // between gives a stream that does not match its header.
  int version = 150;
  std::string ident = mdl::kIdentification;
  std::vector<uint8_t> header = std::vector<uint8_t>(mdl::kHeaderSize, 0);
  ByteRun stream;

  // The defaults describe a plain model: three views with the angle pairs (0, 0), (0, 90) and (90,
  // 0), the scale field 10, and byte 31 of all 256 layer records set, so that the layers count as
  // visible. A test then changes just the fields it is about.
  ModelFile() {
    View(0, {}, 0, 0, 1);
    View(1, {}, 0, 90, 1);
    View(2, {}, 90, 0, 1);
    Scale(10);
    for (int i = 0; i < 256; ++i) header[static_cast<size_t>(mdl::kLayersAt + i * 32 + 31)] = 1;
  }
  ModelFile& View(int i, const MdlPoint& centre, double first, double second, double zoom) {
    mdl::PutView(header.data(), i, {centre, first, second, zoom});
    return *this;
  }
  ModelFile& Scale(double field) {
    mdl::PutDouble(header.data() + mdl::kScaleAt, field);
    return *this;
  }
  ModelFile& Grid(double step) {
    mdl::PutDouble(header.data() + mdl::kGridStepAt, step);
    return *this;
  }
  ModelFile& Palette(int index, int r, int g, int b) {
    uint8_t* p = header.data() + mdl::kPaletteAt + 4 * index;
    p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(b);
    return *this;
  }
  // Clears the 32-byte record first, so a shorter name leaves nothing of an earlier one. The name
  // may fill bytes 0 to 30; byte 31 is the visible flag, so a name of 31 characters has no
  // terminator of its own.
  ModelFile& Layer(int index, const std::string& name, bool visible) {
    uint8_t* p = header.data() + mdl::kLayersAt + index * 32;
    std::memset(p, 0, 32);
    std::memcpy(p, name.data(), name.size() < 31 ? name.size() : 31);
    p[31] = visible ? 1 : 0;
    return *this;
  }
  // Six bytes of head, then 24 bytes a point. The count is a single byte, so pass at most 255
  // points: with 256 it would read 0 while all the points still followed.
  ModelFile& Poly(int type, const std::vector<MdlPoint>& points, int colour = 0, int layer = 0) {
    stream.U8(type).I16(0).U8(colour).U8(layer).U8(static_cast<int>(points.size()));
    for (const MdlPoint& p : points) stream.Point(p);
    return *this;
  }
  ModelFile& Text(const MdlPoint& p1, const MdlPoint& p2, const MdlPoint& p3, const std::string& text,
                  int colour = 0, int layer = 0) {
    stream.U8(mdl::kText).I16(0).U8(colour).U8(layer).Point(p1).Point(p2).Point(p3);
    // The length counts the closing zero: "Room" is stored as 5. One zero byte stands between the
    // length and the characters.
    stream.I16(static_cast<int>(text.size() + 1)).U8(0).Raw(text).U8(0);
    return *this;
  }
  // A text record with its length field as given and these bytes after it.
  ModelFile& RawText(const MdlPoint& p1, const MdlPoint& p2, const MdlPoint& p3, int length,
                     const std::string& bytes) {
    // Neither checks the length against the bytes nor adds a terminator, so a test can state a
    // length that disagrees with what follows.
    stream.U8(mdl::kText).I16(0).U8(0).U8(0).Point(p1).Point(p2).Point(p3).I16(length).U8(0).Raw(bytes);
    return *this;
  }
  ModelFile& Group(int layer = 0, int kind = 0) {
    stream.U8(mdl::kGroupStart).I16(0).U8(layer);
    // Before version 150 the record is 4 bytes: type, word and layer. From 150 on, the kind byte
    // and 74 data bytes make it 79.
    if (version >= 150) {
      stream.U8(kind);
      ByteRun data;
      // Kinds other than 0 get a recognisable pattern cut to a byte: for kind 1 it runs 1, 8, 15
      // and so on, and at i = 37 the value 260 becomes 4.
      for (int i = 0; i < 74; ++i) data.U8(kind ? (i * 7 + kind) : 0);
      stream.Raw(data.s);
    }
    return *this;
  }
  ModelFile& EndGroup() {
    stream.U8(mdl::kGroupEnd);
    return *this;
  }
  ModelFile& End() {
    stream.U8(mdl::kEndOfModel);
    return *this;
  }
  std::string Bytes() const {
    // Works on a copy, so the builder keeps its full-size header and can be changed and asked for
    // its bytes again.
    std::vector<uint8_t> h = header;
    std::memset(h.data(), 0, 40);
    std::memcpy(h.data(), ident.data(), ident.size() < 40 ? ident.size() : 40);
    mdl::PutInt16(h.data() + 40, version);
    // The header's length by version, from the format's table.
    const size_t length = version >= 150 ? 23853 : version >= 110 ? 16697 : 10632;
    return std::string(reinterpret_cast<const char*>(h.data()), length) + stream.s;
  }
};

// One read of the bytes into the drawing's root (or `target`).
inline int32_t Read(Drawing& d, const std::string& bytes, mdl::ImportOptions options = {},
                    GraphicRecord* target = nullptr, std::vector<uint8_t>* header = nullptr) {
  const std::string path = d.Write("model.mdl", bytes);
  CFile* file = FilterFileOpen(path.c_str(), "rb");
  // 99 and 98 are the helper's own results, for a file that does not open and a reader whose
  // construction reports a status. They keep setup failures apart from what Read() returns.
  if (!file) return 99;
  int32_t r;
  {
    // The inner scope ends the reader's life before the file it works on is closed; the header has
    // to be copied out inside it as well.
    mdl::MdlReader reader(file, d.app, target ? target : d.Root(), d.drawing, path.c_str(), &options);
    r = reader.Status() ? 98 : reader.Read();
    if (header) *header = reader.Header();
  }
  FilterFileClose(file);
  return r;
}

// A record of a written file.
struct Record {
  int type = 0;
  int colour = 0, layer = 0, kind = 0;
  std::vector<MdlPoint> points;
  std::string text;
};

// The records after the header, up to and with the end byte; false when
// they do not parse.
inline bool ParseRecords(const std::string& file, std::vector<Record>* out) {
  // Expects the full-size header, so this parses what the writer makes and not the shorter files
  // of older versions. Records are appended to `out`, which is not cleared, and those read before
  // a failure stay in it.
  if (file.size() < static_cast<size_t>(mdl::kHeaderSize)) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  size_t at = mdl::kHeaderSize;
  const size_t size = file.size();
  // Checks that n more bytes exist without moving on; each branch asks before it reads and
  // advances `at` itself.
  auto need = [&](size_t n) { return at + n <= size; };
  while (need(1)) {
    Record r;
    r.type = p[at++];
    if (r.type == 0 || r.type == 4) {
      out->push_back(r);
      // The end byte must also be the last byte of the file: anything after it is a failure.
      if (r.type == 0) return at == size;
      continue;
    }
    if (r.type == 1 || r.type == 2 || r.type == 5) {
      if (!need(5)) return false;
      r.colour = p[at + 2], r.layer = p[at + 3];
      const int n = p[at + 4];
      at += 5;
      if (!need(static_cast<size_t>(n) * 24)) return false;
      for (int i = 0; i < n; ++i) r.points.push_back(mdl::GetPoint(p + at + i * 24));
      at += static_cast<size_t>(n) * 24;
    } else if (r.type == 3) {
      // After the type byte: a word, the layer, the kind and 74 data bytes, 78 in all.
      if (!need(78)) return false;
      r.layer = p[at + 2], r.kind = p[at + 3];
      at += 78;
    } else if (r.type == 6) {
      // After the type byte: a word, colour, layer, three points of 24 bytes, the length word and
      // one more byte, 2 + 1 + 1 + 72 + 2 + 1 = 79.
      if (!need(79)) return false;
      r.colour = p[at + 2], r.layer = p[at + 3];
      for (int i = 0; i < 3; ++i) r.points.push_back(mdl::GetPoint(p + at + 4 + i * 24));
      const int length = mdl::GetInt16(p + at + 76);
      at += 79;
      // The length includes the terminator, so 1 is an empty text and the last counted byte has to
      // be zero.
      if (length < 1 || !need(static_cast<size_t>(length)) || p[at + static_cast<size_t>(length) - 1] != 0)
        return false;
      r.text.assign(reinterpret_cast<const char*>(p + at), static_cast<size_t>(length) - 1);
      at += static_cast<size_t>(length);
    } else {
      // Records carry no general length, so an unknown type cannot be stepped over.
      return false;
    }
    out->push_back(r);
  }
  // The bytes ran out with no end byte seen.
  return false;
}

// One write of the target (the root when null) through MdlWriter; the
// file's bytes into `bytes`.
inline int32_t WriteModel(Drawing& d, std::string* bytes, GraphicRecord* target = nullptr, uint32_t mask = 1,
                          int32_t explode = 0, const std::string& name = "written.mdl") {
  const std::string path = d.Path(name);
  CFile* file = FilterFileOpen(path.c_str(), "wb");
  if (!file) return 99;
  int32_t r;
  {
    // The writer is gone before the file is closed, and the file is closed before it is read back,
    // so the bytes compared are the finished file.
    mdl::MdlWriter writer(file, d.app, target ? target : d.Root(), d.drawing, mask, path.c_str(), explode);
    r = writer.Status() ? 98 : writer.Write();
  }
  FilterFileClose(file);
  if (bytes) *bytes = qvtest::ReadFile(path);
  return r;
}

// Compares axis by axis, with the tolerance itself still counted as near; a NaN coordinate makes
// the result false.
inline bool Near(const MdlPoint& a, const MdlPoint& b, double tolerance = 1e-9) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// A screen height for the test's duration.
struct ScreenHeight {
  int previous;
  // The setter hands back the height it replaces, which the destructor puts back. Declare this
  // ahead of the write that depends on it.
  explicit ScreenHeight(int height) : previous(qv::win::SetSystemMetric(SM_CYSCREEN, height)) {}
  ~ScreenHeight() { qv::win::SetSystemMetric(SM_CYSCREEN, previous); }
};

// A vertex graphic of the points (all pen-down) added to the parent.
inline GraphicRecord* AddPolyline(AppRecord* app, GraphicRecord* parent, const std::vector<MdlPoint>& points,
                                  int32_t colour = 0x0000FF) {
  GraphicRecord* g = GraphicNewEx(app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  // One vertex record is refilled for each point and disposed once after the loop.
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (const MdlPoint& p : points) {
    VertexSet(v, p.x, p.y, p.z);
    GraphicVertexAdd(g, v);
  }
  VertexDispose(&v);
  GraphicSetPenColor(g, colour);
  if (parent) GraphicAdd(parent, g);
  return g;
}

// A curve of the curve kind (spline type 1) through the control points,
// added to the drawing's root.
inline GraphicRecord* AddCurve(Drawing& d, const std::vector<MdlPoint>& points, uint16_t layer = 0,
                               int32_t colour = 0x00FF00) {
  // Built without a parent so that the curve method and spline type are in place before the
  // graphic enters the root. A layer of 0 leaves the graphic's layer as it was created.
  GraphicRecord* g = AddPolyline(d.app, nullptr, points, colour);
  if (layer) GraphicSetLayer(g, static_cast<int16_t>(layer));
  const int32_t method = RegenMethodFromName(d.app, "QVW30CURVE");
  GraphicAttach(g, d.drawing);
  GraphicSetRegenMethod(g, method);
  // Has to be a 16-bit variable: it is passed by address under the tag VT_I2.
  int16_t spline = 1;
  RegenMethodSetProperty(d.app, method, g, RegenMethodGetBaseID(d.app, method) + 3, VT_I2, &spline);
  GraphicAdd(d.Root(), g);
  GraphicSetDirty(g, 1);
  return g;
}

}  // namespace mdltest
