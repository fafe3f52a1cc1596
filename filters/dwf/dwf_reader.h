// The DWF reader: an import reader of the model library that checks the
// file header, parses the opcodes of every DWF version up to 1.00 (text and
// binary, compressed or not) with the current attributes in a state stack,
// and hands each drawing opcode to its builder, which makes model objects
// under the current container.  Symbol definitions become blocks named
// "Marker_n-v"; markers become insertions of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dwf_source.h"
#include "dwf_writer.h"
#include "model3d/model3d.h"

namespace dwf {

// What the file says about itself.
struct CDwfDrawingInfo {
  float version = 0.0f;
  uint32_t background = 0;  // Windows RGB
  uint8_t background_alpha = 0;
  int32_t no_bounds = 1;
  int32_t bounds[4] = {0, 0, 0, 0};
  CString units = "in";
  int32_t no_view = 1;
  int32_t view[4] = {0, 0, 0, 0};
};

class CDwfReader : public CModelImporter {
 public:
  // Reads the file at the path (never made).
  CDwfReader(const char* path, AppRecord* app, GraphicRecord* container, DrawingRecord* drawing);
  // Reads from a buffer of the caller's (owned), as if it were the file.
  CDwfReader(std::unique_ptr<std::streambuf> file, const char* name, AppRecord* app, GraphicRecord* container,
             DrawingRecord* drawing);
  ~CDwfReader() override;

  void BeginRead() override { ReadHeader(); }
  CCommonGr* NextObject() override { return ParseUntilObject(); }
  int32_t GetContentRect(CRect3D& rect) override { return GetExtents(rect); }
  int32_t EstimateObjectCount() override;
  const char* GetUnitsName() override { return m_info.units; }
  // The whole import: 1, or the negative library code of the failure.
  int32_t Read();
  // Ends progress reports (tests and the benchmark read silently).
  void SetProgressOff() { m_progress_off = 1; }

  void ReadHeader();
  // The next object the opcodes make that the importer builds (a block for
  // a symbol definition), null at the end of the file or of a definition.
  CCommonGr* ParseUntilObject();
  int32_t GetExtents(CRect3D& rect);
  // Reads characters up to the ")" that closes the current opcode (which is
  // consumed); the text without its escapes into `out` when given.
  void ReadText(CString* out);

  const CDwfDrawingInfo& Info() const { return m_info; }
  CDwfState* State() const { return m_state; }
  uint32_t MapColor(int index) const { return m_colors[index]; }
  int MapCount() const { return m_color_count; }

  // Texts kept from the file are cut to this many bytes (the rest is read).
  static constexpr size_t kMaxKeptText = 1 << 20;
  // The built-in symbols 0 to 5, parsed as if they followed the header.
  static const char kBuiltinSymbols[];

 private:
  void Init(const char* name);
  [[noreturn]] void Fail(int32_t code);
  void Check();
  // Reading primitives (each raises on a failed read).
  template <typename T>
  T Value(CCheckedIStream& (CCheckedIStream::*read)(T&));
  int Get();            // one byte, raw
  int Peek();
  void SkipWhite();
  void Expect(char c);  // after white space in text mode
  uint8_t U8();
  uint16_t U16();
  int16_t I16();
  uint32_t U32();
  int32_t I32();
  double Double();
  float Float();
  void SetBinary();
  void SetText();
  bool Binary() const;
  std::string ReadName();
  uint32_t ReadColor(uint8_t* alpha);  // r, g, b, a (text) or b, g, r, a (binary)
  uint64_t ReadCount();
  CVertex3D ReadPointToModel();
  void ReadRect(int32_t out[4]);

  CCommonGr* Dispatch(uint8_t opcode);
  CCommonGr* Extended();
  CCommonGr* ExtendedBinary();
  void ReadColorMap();
  void ReadBackground();
  void ReadDrawingInfo();
  void ReadLayer();
  void EndOfFile();
  CCommonGr* BeginSymbol();
  void EndSymbol();
  void SkipBytes(uint64_t n);

  // The builders of the drawing opcodes (each after its opcode).
  CFillAttr Attributes() const;
  GraphicRecord* Create(CCommonGr& object);
  void BuildLine(uint8_t opcode);
  void BuildTriangleStrip();
  void BuildGouraud();
  void BuildArc(uint8_t opcode);
  void BuildBezier();
  void BuildMarkers();
  void BuildText();
  void BuildImage();

  std::unique_ptr<CCheckedIStream> m_in;
  CDwfLzSourceBuffer* m_source = nullptr;  // owned by m_in
  std::string m_path;
  CDwfDrawingInfo m_info;
  uint8_t m_opcode = 0;
  int32_t m_end = 0;
  int32_t m_offsets16 = 0;
  int32_t m_no_scale = 1;
  int32_t m_same_as_last = 0;
  CDwfState* m_state = nullptr;
  int m_color_count = 256;
  uint32_t m_colors[256] = {};
  std::map<uint16_t, uint16_t> m_symbol_versions;
  std::map<uint16_t, CString> m_layer_names;
  int m_depth = 0;  // open symbol definitions
};

}  // namespace dwf
