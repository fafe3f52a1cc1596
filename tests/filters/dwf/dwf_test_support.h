// Shared by the DWF tests: the expansion of compressed blocks, running the
// writer over a drawing and the reader over bytes, an OLE handler that
// keeps pictures (the file buffer that refuses bytes is memory_file.h's).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include <sstream>

#include "dwf_reader.h"
#include "dwf/toolkit.h"
#include "memory_file.h"
#include "dwf_writer.h"
#include "export_recorder.h"
#include "modlx/kinds.h"
#include "win/memory.h"

namespace dwftest {

// The file with every compressed block replaced by its bytes; "" when a
// block does not decode.
inline std::string Expand(const std::string& file, float version) {
  static const char kMoniker[] = {'{', 0, 0, 0, 0, 0x23, 0x01};
  std::string out;
  size_t at = 0;
  CDwfLzDecoder decoder(version);
  while (at < file.size()) {
    if (file.compare(at, 7, std::string(kMoniker, 7)) == 0) {
      size_t i = at + 7;
      std::vector<uint8_t> bytes;
      if (decoder.DecodeBlock(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &i, &bytes) != 0)
        return "";
      out.append(bytes.begin(), bytes.end());
      at = i;
    } else {
      out += file[at++];
    }
  }
  return out;
}

inline dwf::DwfOptions Options(int whip, int readable, int compress, int precision = 16) {
  dwf::DwfOptions o;
  o.whip = whip;
  o.readable = readable;
  o.compress = compress;
  o.precision = precision;
  o.limit = 32767u << (precision - 16);
  o.version = whip ? 0.25f : 1.00f;
  return o;
}

// The writer over the drawing's root into memory; its result.
inline int32_t WriteToMemory(modeltest::Drawing& d, const dwf::DwfOptions& o, std::string* out,
                             size_t limit = SIZE_MAX) {
  return dwf::WriteDwfTo(std::make_unique<MemoryFile>(out, limit), 1, "memory.dwf", d.Root(), d.drawing, d.app, 1,
                         o);
}

// The application's OLE handler for pictures: keeps a copy of each one.
struct RecordingOle : OleHandler {
  struct Picture {
    std::vector<uint8_t> bytes;
  };
  std::vector<Picture> pictures;
  RecordingOle() { request = &Request; }
  static int32_t Request(OleHandler* self, int32_t code, void* block) {
    auto* h = static_cast<RecordingOle*>(self);
    if (code == OLE_REQUEST_COPY) return 1;
    if (code != OLE_REQUEST_BITMAP) return 0;
    HGLOBAL m = static_cast<HGLOBAL>(static_cast<OleBitmapRequest*>(block)->picture);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(m));
    h->pictures.push_back({std::vector<uint8_t>(p, p + GlobalSize(m))});
    GlobalUnlock(m);
    return 1;
  }
};

// Reads the bytes into the drawing's root as DWFREAD reads a file, without
// progress reports; the reader's result.
inline int32_t ReadFromMemory(modeltest::Drawing& d, const std::string& bytes, GraphicRecord* into = nullptr) {
  dwf::CDwfReader reader(std::make_unique<std::stringbuf>(bytes, std::ios::in), "memory.dwf", d.app,
                         into ? into : d.Root(), d.drawing);
  reader.SetProgressOff();
  return reader.Read();
}

// A file of the version: its header, the body and the end opcode.
inline std::string DwfFile(const std::string& body, const char* version = "01.00") {
  return std::string("(DWF V") + version + ")" + body + "(EndOfDWF)";
}

// The graphics directly under a graphic, in order.
inline std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

}  // namespace dwftest
