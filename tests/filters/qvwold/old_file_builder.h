// Builds 2.x drawing files byte by byte from their layouts: the 2101-byte
// header, top-level records, graphic records with their object heads and
// sub-records, all little-endian, lengths as 6-byte reals (encoded here on
// their own, not through the engine).  Record sizes are counted from the
// kind word and filled in when a record is finished.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace oldfile {

using Bytes = std::vector<uint8_t>;

// A 6-byte real: exponent byte biased by 129, a 39-bit fraction below the
// implied leading one, the sign in the top bit of the last byte.
inline void EncodeReal(double v, uint8_t out[6]) {
  std::memset(out, 0, 6);
  if (v == 0) return;
  const bool negative = v < 0;
  int e = 0;
  const double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
  double f = (m * 2 - 1) * 549755813888.0;         // 2^39
  uint64_t fraction = static_cast<uint64_t>(std::llround(f));
  int exponent = e - 1 + 129;
  if (fraction >= (1ull << 39)) {
    fraction = 0;
    ++exponent;
  }
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  out[5] = static_cast<uint8_t>(((fraction >> 32) & 0x7F) | (negative ? 0x80 : 0));
}

struct Writer {
  Bytes b;
  Writer& U8(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Writer& S16(int v) {
    U8(v & 0xFF);
    return U8((v >> 8) & 0xFF);
  }
  Writer& S32(int64_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<int>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Writer& F64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) U8(static_cast<int>((bits >> (8 * i)) & 0xFF));
    return *this;
  }
  Writer& Real(double v) {
    uint8_t r[6];
    EncodeReal(v, r);
    b.insert(b.end(), r, r + 6);
    return *this;
  }
  Writer& Raw(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  Writer& Text(const std::string& s) {
    S16(static_cast<int>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  void Patch32(size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
  }

  // Sub-records.
  Writer& Rgb(int r, int g, int bl) { return S16(10004).S32(0).S16(r).S16(g).S16(bl).U8(0); }
  Writer& Palette(int n) { return S16(10036).S32(0).S16(n); }
  Writer& PenBody(int colour, int style, int width) {
    S32(0).Rgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return U8(style).S16(width).U8(0).U8(0);
  }
  Writer& Pen(int colour, int style, int width) { return S16(10005).PenBody(colour, style, width); }
  Writer& BrushBody(int colour, int pattern, double scale, double angle, int cross) {
    S32(0).Rgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return U8(pattern).F64(scale).F64(angle).U8(cross);
  }
  Writer& Brush(int colour, int pattern, double scale = 0, double angle = 0, int cross = 0) {
    return S16(10007).BrushBody(colour, pattern, scale, angle, cross);
  }
  struct Style {
    int colour = 0;
    int bits = 0;
    double height = 0.1;
    int font = 0;
    std::string font_name;
    int mode = 0;
    int points = 12;
    int extra = 0;  // bytes beyond the fields, covered by the size
  };
  Writer& TextStyle(const Style& s) {
    S16(10006);
    const size_t at = b.size();
    S32(0).Rgb(s.colour & 0xFF, (s.colour >> 8) & 0xFF, (s.colour >> 16) & 0xFF).Rgb(0, 0, 0);
    U8(s.bits).Real(s.height).U8(0).U8(s.font);
    if (s.font >= 11 && s.font <= 30) Text(s.font_name);
    U8(0).U8(s.mode).S16(s.points);
    for (int i = 0; i < s.extra; ++i) U8(0xEE);
    Patch32(at, static_cast<int64_t>(b.size() - at));
    return *this;
  }
  Writer& Point(double x, double y) { return S16(10008).S32(0).Real(x).Real(y); }
  Writer& Rect(double x1, double y1, double x2, double y2) {
    return S16(10023).S32(0).Real(x1).Real(y1).Real(x2).Real(y2);
  }
  Writer& NoRect() { return S16(0); }
  struct SetUp {
    bool limits = true;
    double x1 = 0, y1 = 0, x2 = 10, y2 = 8;
    double step = 0.5, origin_x = 0, origin_y = 0;
  };
  Writer& SetUpBody(const SetUp& s) {
    S32(0).U8(0).S16(0);
    if (s.limits) Rect(s.x1, s.y1, s.x2, s.y2);
    else NoRect();
    NoRect().U8(0).Point(0, 0).Point(s.step, s.step).Point(s.origin_x, s.origin_y).Real(0);
    return *this;
  }
  Writer& VertexList(const std::vector<std::pair<double, double>>& points) {
    S16(static_cast<int>(points.size())).S32(0);
    for (const auto& [x, y] : points) Point(x, y);
    return *this;
  }
};

struct Head {
  double ax = 0, ay = 0, bx = 1, by = 1;
  int precision = -1;  // -1: f 0 with no skipped bytes
  std::string info;
  double rotation = 0;
  int layer = -1, pen = -1, brush = -1;
  int dimensions = 0;
};

// A record in the making: its kind word, then the body; Done fills the
// head's size (when it has one) and answers the bytes.
struct Record : Writer {
  size_t size_at = 0;
  bool has_head = false;
  explicit Record(int kind) { S16(kind); }
  Record& WithHead(const Head& h) {
    has_head = true;
    size_at = b.size();
    S32(0).Real(h.ax).Real(h.ay).Real(h.bx).Real(h.by);
    if (h.precision < 0) {
      U8(0).S16(0);
    } else {
      U8(1).S32(h.precision);
    }
    Text(h.info).Real(h.rotation).U8(0).S16(h.layer).Real(0).Real(0).S16(h.pen).S16(h.brush).S16(h.dimensions);
    return *this;
  }
  Bytes Done() {
    if (has_head) Patch32(size_at, static_cast<int64_t>(b.size()));
    return b;
  }
};

// The whole file: the header and the records after it.
struct File {
  Bytes header = Bytes(2101, 0);
  Bytes records;
  File() {
    Version(0x20);
    PaperScale(1);
    DrawingScale(1);
    header[61] = 4;  // paper unit "in"
    header[68] = 4;  // drawing unit "in"
    header[22] = 0;
  }
  void Version(int v) {
    header[10] = static_cast<uint8_t>(v & 0xFF);
    header[11] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  void PutReal(size_t at, double v) { EncodeReal(v, header.data() + at); }
  void PaperScale(double v) { PutReal(55, v); }
  void DrawingScale(double v) { PutReal(62, v); }
  void Hide(int layer) { header[70 + layer / 8] |= static_cast<uint8_t>(1 << (layer % 8)); }
  void Add(const Bytes& r) { records.insert(records.end(), r.begin(), r.end()); }
  Bytes Bytes_() const {
    Bytes all = header;
    all.insert(all.end(), records.begin(), records.end());
    return all;
  }
};

// A top-level table record of pens and brushes (in that order).
inline Bytes Table(const std::vector<std::pair<int, std::vector<double>>>& entries) {
  Writer w;
  w.S16(50).S16(static_cast<int>(entries.size())).S32(0);
  for (const auto& [tag, v] : entries) {
    if (tag == 10039) {
      w.S16(10039).S16(10005).PenBody(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])).S16(0);
    } else if (tag == 10040) {
      w.S16(10040).S16(10007).BrushBody(static_cast<int>(v[0]), static_cast<int>(v[1]), v[2], v[3],
                                        static_cast<int>(v[4]))
          .S16(0);
    }
  }
  return w.b;
}
inline std::pair<int, std::vector<double>> TablePen(int colour, int style, int width) {
  return {10039, {double(colour), double(style), double(width)}};
}
inline std::pair<int, std::vector<double>> TableBrush(int colour, int pattern, double scale = 0, double angle = 0,
                                                      int cross = 0) {
  return {10040, {double(colour), double(pattern), scale, angle, double(cross)}};
}

// A page record holding the graphic records, then the two table records
// (pens, then brushes).
inline Bytes Page(const std::vector<Bytes>& graphics, const Bytes& pens_table, const Bytes& brushes_table) {
  Record r(10121);
  r.WithHead({});
  r.S16(0).S16(0).S16(0).S16(static_cast<int>(graphics.size()));
  for (const Bytes& g : graphics) r.Raw(g);
  r.Raw(pens_table).Raw(brushes_table);
  return r.Done();
}

inline Bytes Line(double x1, double y1, double x2, double y2, int pen = -1, int layer = -1) {
  Head h;
  h.ax = x1, h.ay = y1, h.bx = x2, h.by = y2, h.pen = pen, h.layer = layer;
  Record r(10012);
  r.WithHead(h).S16(0);
  return r.Done();
}

inline void Save(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                             static_cast<std::streamsize>(b.size()));
}

}  // namespace oldfile
