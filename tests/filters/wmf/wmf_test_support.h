// Shared by the metafile filter's tests: metafiles built record by record,
// an application with a drawing to read into, and a reader run over bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "modlx/kinds.h"
#include "modlx40.h"
#include "support/test_env.h"
#include "win/memory.h"
#include "wmf_reader.h"

namespace wmftest {

// A metafile assembled from records; Bytes() gives the file, with or
// without a placeable header.
class Metafile {
 public:
  explicit Metafile(uint16_t objects = 8) : objects_(objects) {}
  // A record of the function with the given parameter words.
  Metafile& Rec(uint16_t function, std::initializer_list<int32_t> words) {
    std::vector<uint8_t> p;
    for (int32_t w : words) Word(p, static_cast<uint16_t>(w));
    return Raw(function, p);
  }
  // A record of the function with the given parameter bytes.
  Metafile& Raw(uint16_t function, const std::vector<uint8_t>& params) {
    return RawSized(function, params, static_cast<uint32_t>((params.size() + 1) / 2 + 3));
  }
  // A record whose size word is given as it is (it may lie).
  Metafile& RawSized(uint16_t function, std::vector<uint8_t> params, uint32_t size_words) {
    if (params.size() % 2) params.push_back(0);
    Dword(records_, size_words);
    Word(records_, function);
    records_.insert(records_.end(), params.begin(), params.end());
    return *this;
  }
  std::vector<uint8_t> Bytes(bool placeable = false, bool good_checksum = true, bool eof = true) const {
    std::vector<uint8_t> out;
    if (placeable) {
      const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 1000, 1440, 0, 0};
      uint16_t sum = 0;
      for (uint16_t w : words) Word(out, w), sum ^= w;
      Word(out, good_checksum ? sum : static_cast<uint16_t>(sum ^ 1));
    }
    std::vector<uint8_t> body = records_;
    if (eof) Dword(body, 3), Word(body, 0);
    Word(out, 1);
    Word(out, 9);
    Word(out, 0x300);
    Dword(out, static_cast<uint32_t>(9 + body.size() / 2));
    Word(out, objects_);
    Dword(out, 0);
    Word(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  static void Word(std::vector<uint8_t>& v, uint16_t w) {
    v.push_back(static_cast<uint8_t>(w));
    v.push_back(static_cast<uint8_t>(w >> 8));
  }
  static void Dword(std::vector<uint8_t>& v, uint32_t d) {
    Word(v, static_cast<uint16_t>(d));
    Word(v, static_cast<uint16_t>(d >> 16));
  }

 private:
  uint16_t objects_;
  std::vector<uint8_t> records_;
};

inline std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

struct Drawing {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::string dir;
  std::string ini;
  Drawing() {
    dir = qvtest::NewTempDir("wmf");
    ini = dir + "/host.ini";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "wmf", 0, nullptr, nullptr);
    if (app) drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (drawing) DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  }
  ~Drawing() {
    if (drawing) DrawingDispose(&drawing);
    if (app) AppDispose(&app);
  }
  GraphicRecord* Root() const { return drawing ? DrawingGetRootGraphic(drawing) : nullptr; }
  int32_t Count() const { return GraphicCount(Root(), 0, 1); }
  GraphicRecord* At(int32_t i) const {
    uintptr_t it = 0;
    GraphicRecord* g = GraphicFirst(Root(), &it, 0, 1);
    while (g && i-- > 0) g = GraphicNext(Root(), &it, 0, 1);
    return g;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

// A reader played over a metafile without placement, its holder's
// graphics read back.
class ReaderTest : public ::testing::Test {
 protected:
  int32_t Play(const Metafile& m, wmf::ImportSettings s = {}) {
    bytes_ = m.Bytes();
    reader_ = std::make_unique<wmf::WmfReader>(d_.app, d_.Root(), d_.drawing, s, "t.wmf");
    return reader_->Read(wmf::Bytes(bytes_.data(), bytes_.size()));
  }
  int32_t Count() { return GraphicCount(reader_->holder(), 0, 1); }
  GraphicRecord* At(int32_t i) {
    uintptr_t it = 0;
    GraphicRecord* g = GraphicFirst(reader_->holder(), &it, 0, 1);
    while (g && i-- > 0) g = GraphicNext(reader_->holder(), &it, 0, 1);
    return g;
  }
  static std::vector<std::pair<double, double>> Points(GraphicRecord* g) {
    std::vector<std::pair<double, double>> out;
    for (int32_t i = 0; i < GraphicVertexCount(g, 0, -1); ++i) {
      VertexRecord* v = GraphicVertexAt(g, i);
      out.emplace_back(VertexGetX(v), VertexGetY(v));
    }
    return out;
  }
  Drawing d_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<wmf::WmfReader> reader_;
};

// The application's OLE handler for bitmap tests: keeps a copy of every
// picture it is given with the frame, answers copies, and takes pictures
// while `answer` is 1.
struct RecordingOle : OleHandler {
  struct Picture {
    std::vector<uint8_t> bytes;
  };
  int32_t answer = 1;
  std::vector<Picture> pictures;
  RecordingOle() { request = &Request; }
  static int32_t Request(OleHandler* self, int32_t code, void* block) {
    auto* h = static_cast<RecordingOle*>(self);
    if (code == OLE_REQUEST_COPY) return 1;
    if (code != OLE_REQUEST_BITMAP) return 0;
    auto* r = static_cast<OleBitmapRequest*>(block);
    HGLOBAL m = static_cast<HGLOBAL>(r->picture);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(m));
    h->pictures.push_back({std::vector<uint8_t>(p, p + GlobalSize(m))});
    GlobalUnlock(m);
    return h->answer;
  }
};

}  // namespace wmftest
