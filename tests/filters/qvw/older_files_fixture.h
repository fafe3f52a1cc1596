// A real application with the curve and dimension kinds bound from
// lib/Regens, a drawing to save and one to read into, whole drawing files
// through the frame with every section, older versions made by patching the
// header's version word, and a reader of graphic-record items so that tests
// can name the items a record holds in their order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphic_records.h"
#include "native_file.h"
#include "ole/storage.h"
#include "support/test_env.h"
#include "table_sections.h"
#include "win/profile.h"
#include "win/ui.h"

namespace oldfiles {

using Bytes = std::vector<uint8_t>;

inline Bytes Le32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline bool Contains(const Bytes& hay, const Bytes& needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// One item of a graphic record: its tag, its type code (0 for the markers
// 21 and 22) and its value's bytes.
struct Item {
  uint8_t tag = 0, type = 0;
  Bytes value;
  int32_t Long() const {
    int32_t v = 0;
    std::memcpy(&v, value.data(), std::min<size_t>(4, value.size()));
    return v;
  }
  std::string Text() const { return value.empty() ? std::string() : std::string(value.begin() + 1, value.end()); }
};

// Splits record bytes into items; reals are `real` bytes wide.  Stops (and
// fails the test) at anything it does not know.
inline std::vector<Item> Items(const Bytes& b, size_t real) {
  std::vector<Item> out;
  size_t at = 0;
  auto take = [&](size_t n) {
    Bytes v(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), at + n)));
    at += n;
    return v;
  };
  while (at < b.size()) {
    Item it;
    it.tag = b[at++];
    if (it.tag == 21 || it.tag == 22) {
      out.push_back(it);
      continue;
    }
    if (at >= b.size()) break;
    it.type = b[at++];
    size_t n = 0;
    switch (it.type) {
      case 1: n = 1 + (at < b.size() ? b[at] : 0); break;
      case 5: n = 1; break;
      case 6: n = 2; break;
      case 7:
        n = 4;
        if (it.tag == 18) {  // kind data: its length, then the bytes
          int32_t len = 0;
          std::memcpy(&len, &b[at], 4);
          n = 4 + static_cast<size_t>(len);
        }
        break;
      case 8: n = 4; break;
      case 10: n = it.tag == 33 ? 8 : real; break;
      case 13: n = 16; break;
      case 14: n = 24; break;
      case 15: n = 8; break;
      case 16: n = 2 * real; break;
      case 17: case 18: n = 3 * real; break;
      case 19: n = 1 + (at < b.size() ? b[at] : 0) * real; break;
      case 20: n = 128; break;
      case 21: case 23: n = 4; break;
      case 22: n = 16; break;
      case 25: n = 2 + (at + 1 < b.size() ? (b[at] | (b[at + 1] << 8)) : 0); break;
      default: ADD_FAILURE() << "unknown type " << int(it.type) << " at " << at; return out;
    }
    it.value = take(n);
    out.push_back(it);
  }
  return out;
}
inline std::vector<uint8_t> Tags(const std::vector<Item>& items) {
  std::vector<uint8_t> t;
  for (const Item& i : items) t.push_back(i.tag);
  return t;
}
inline std::optional<Item> Find(const std::vector<Item>& items, uint8_t tag) {
  for (const Item& i : items)
    if (i.tag == tag) return i;
  return std::nullopt;
}
// The attribute items before the first start marker.
inline std::vector<Item> Head(const std::vector<Item>& items) {
  std::vector<Item> out;
  for (const Item& i : items) {
    if (i.tag == 21) break;
    out.push_back(i);
  }
  return out;
}

constexpr uint32_t kFile30 = 0x100;
constexpr uint32_t kHandle = 0x1000;

class OlderFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::NewTempDir("qvwold");
    ini_ = dir_ + "/qvw.ini";
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "qvw", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    SetIni(7);
    drawing_ = NewDrawing();
    back_ = NewDrawing();
    curve_ = RegenMethodFromName(app_, "QVW30CURVE");
    dim_lin_ = RegenMethodFromName(app_, "QVW25DimLin");
    dim_ang_ = RegenMethodFromName(app_, "QVW25DimAng");
    ASSERT_NE(curve_, 0) << "SPLINEGEN40 not bound";
    ASSERT_NE(dim_lin_, 0) << "RULEGEN40 not bound";
    qv::win::ClearRecorded();
  }
  void TearDown() override {
    DrawingDispose(&back_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    qv::win::ClearRecorded();
  }
  void SetIni(uint32_t settings) {
    WritePrivateProfileString("QVW 3.0 Filter", "Settings", std::to_string(settings).c_str(), ini_.c_str());
  }
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  GraphicRecord* Root(DrawingRecord* d = nullptr) { return DrawingGetRootGraphic(d ? d : drawing_); }

  GraphicRecord* Poly(const std::vector<std::pair<double, double>>& points, int32_t method = 0,
                      GraphicRecord* parent = nullptr) {
    GraphicRecord* g = GraphicNewEx(app_, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (size_t i = 0; i < points.size(); ++i) {
      VertexRecord* v = VertexNewEx(points[i].first, points[i].second, 0);
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    GraphicAdd(parent ? parent : Root(), g);
    return g;
  }
  uint16_t Get(GraphicRecord* g, int32_t number) {
    uint16_t v = 0xABAB;
    const int32_t method = GraphicGetRegenMethod(g);
    RegenMethodGetPropertyEx(app_, method, g, RegenMethodGetBaseID(app_, method) + number, 0, VT_UI2, &v);
    return v;
  }
  void Set(GraphicRecord* g, int32_t number, uint16_t v) {
    const int32_t method = GraphicGetRegenMethod(g);
    RegenMethodSetProperty(app_, method, g, RegenMethodGetBaseID(app_, method) + number, VT_UI2, &v);
  }
  static std::vector<GraphicRecord*> Children(GraphicRecord* g, int32_t mask = 1) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, mask); c; c = GraphicNext(g, &it, 0, mask)) out.push_back(c);
    return out;
  }
  static std::vector<GraphicRecord*> DataChildren(GraphicRecord* g) {
    std::vector<GraphicRecord*> out;
    for (GraphicRecord* c : Children(g, -1))
      if (GraphicGetKind(c) == GRAPHIC_KIND_DATA) out.push_back(c);
    return out;
  }
  struct P {
    double x, y;
    uint32_t flags;
  };
  static std::vector<P> Points(GraphicRecord* g) {
    std::vector<P> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetFlags(v)});
    return out;
  }

  // A whole drawing file written through the frame with every section.
  Bytes Save(uint32_t settings, int32_t* result = nullptr, DrawingRecord* d = nullptr) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c;
      c.archive = &a;
      c.app = app_;
      c.drawing = d ? d : drawing_;
      c.settings = settings;
      c.sections = &qvw::DrawingFileSections();
      r = qvw::WriteNativeFile(c, 1);
    }
    if (result) *result = r;
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }
  // Reads a file into `d` (back_ by default) with the reading side's
  // settings; `flags` receives the header version flags.
  int32_t Load(const Bytes& b, uint32_t settings = 7, DrawingRecord* d = nullptr,
               qvw::HeaderVersionFlags* flags = nullptr) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create(b.data(), b.size());
    int32_t r;
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c;
      c.archive = &a;
      c.app = app_;
      c.drawing = d ? d : back_;
      c.settings = settings;
      c.suppress_warning = 1;
      c.sections = &qvw::DrawingFileSections();
      r = qvw::ReadNativeFile(c);
      if (flags) *flags = c.header_flags;
    }
    s->Release();
    return r;
  }
  // The file with another version in its header (the word after the
  // section code, the item count, tag 1 and type 6).
  static Bytes WithVersion(Bytes b, uint16_t version) {
    EXPECT_GE(b.size(), 9u);
    EXPECT_EQ(b[0], 2);
    b[7] = static_cast<uint8_t>(version);
    b[8] = static_cast<uint8_t>(version >> 8);
    return b;
  }

  // The records of graphics written one after another from one coder
  // state, `marks` the stream size before each.
  Bytes Records(const std::vector<GraphicRecord*>& graphics, uint32_t settings, std::vector<size_t>* marks = nullptr,
                int32_t* result = nullptr) {
    qv::ole::MemoryStream* s = qv::ole::MemoryStream::Create();
    {
      qvw::StreamArchive a(s);
      qvw::NativeFileContext c;
      c.archive = &a;
      c.app = app_;
      c.drawing = drawing_;
      c.settings = settings;
      c.sections = &qvw::DrawingFileSections();
      EXPECT_EQ(qvw::MakeCoderState(c, -1), 0);
      c.nesting = 1;
      for (GraphicRecord* g : graphics) {
        a.Flush();
        if (marks) marks->push_back(s->Bytes().size());
        int32_t r = qvw::WriteGraphicRecord(c, g);
        if (result) *result = r;
        if (r != 0) break;
      }
      qvw::FreeCoderState(c);
    }
    Bytes b = s->Bytes();
    s->Release();
    return b;
  }
  static Bytes Part(const Bytes& b, const std::vector<size_t>& marks, size_t k) {
    size_t end = k + 1 < marks.size() ? marks[k + 1] : b.size();
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(marks[k]), b.begin() + static_cast<std::ptrdiff_t>(end));
  }

  std::string dir_, ini_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  DrawingRecord* back_ = nullptr;
  int32_t curve_ = 0, dim_lin_ = 0, dim_ang_ = 0;
};

}  // namespace oldfiles
