// Fuzz target: the model library's checked input stream and import driver.
// The first byte gives the length (0 to 32) of a script of typed reads that
// follows it; the script runs over the rest of the input in text mode and in
// binary mode with both byte orders, until a read raises.  Then the tests'
// fixture reader imports the whole input into a fresh drawing.  Seeds in
// fuzz/seeds/model_stream: the fixtures of the model library's tests in
// text and binary form.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fixture_reader.h"
#include "fuzz_app.h"
#include "modlx40.h"

namespace {

void RunScript(const uint8_t* script, size_t length, const std::string& payload, int binary, int order) {
  CCheckedIStream in(new std::stringbuf(payload, std::ios::in));
  if (binary) in.SetBinary();
  in.SetByteOrder(order);
  try {
    for (size_t i = 0; i < length; ++i) {
      switch (script[i] % 11) {
        case 0: { CString w; in.ReadString(w); break; }
        case 1: in.ReadExpectedChar(static_cast<char>(script[i] >> 4)); break;
        case 2: { uint8_t v; in.ReadUnsignedChar(v); break; }
        case 3: { int8_t v; in.ReadSignedChar(v); break; }
        case 4: { uint16_t v; in.ReadUnsignedShort(v); break; }
        case 5: { int16_t v; in.ReadShort(v); break; }
        case 6: { uint32_t v; in.ReadUnsignedLong(v); break; }
        case 7: { int32_t v; in.ReadLong(v); break; }
        case 8: { float v; in.ReadFloat(v); break; }
        case 9: { double v; in.ReadDouble(v); break; }
        default: if (script[i] & 0x80) in.SetText(); else in.SetBinary(); break;
      }
    }
  } catch (CExceptionQvw* e) {
    e->Delete();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0) {
    const size_t length = data[0] % 33 < size ? data[0] % 33 : size - 1;
    const std::string payload(reinterpret_cast<const char*>(data) + 1 + length, size - 1 - length);
    RunScript(data + 1, length, payload, 0, 0);
    RunScript(data + 1, length, payload, 1, 1);
    RunScript(data + 1, length, payload, 1, 0);
  }
  AppRecord* app = qvfuzz::FuzzApplication("model_stream_fuzz_ini");
  if (!app) return 0;
  DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  if (!d) return 0;
  DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  try {
    modeltest::CFixtureReader reader(app, DrawingGetRootGraphic(d), d, "fuzz",
                                     new CCheckedIStream(new std::stringbuf(
                                         std::string(reinterpret_cast<const char*>(data), size), std::ios::in)));
    reader.Import();
  } catch (CMemoryException* e) {
    e->Delete();
  }
  DrawingDispose(&d);
  return 0;
}
