// The DWF writer: the exporter the drawing walk hands model objects to, its
// attribute state, the output buffer that sends bytes to the file or the
// compressor, and the options it reads from the "DWF_Export" section.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "dwf/toolkit.h"
#include "model3d/model3d.h"

namespace dwf {

// The writer's options as read from the INI file.
struct DwfOptions {
  int32_t whip = 1;
  int32_t readable = 0;
  int32_t compress = 1;
  int32_t export_invisible = 0;
  int32_t precision = 16;       // 16 .. 31
  uint32_t limit = 32767;       // 32767 << (precision - 16)
  float version = 0.25f;
};
DwfOptions ReadDwfOptions(const char* ini_file);

// The engine line-style name's DWF pattern and back.
const char* LineStyleToDwfPattern(const char* name);
const char* DwfPatternToLineStyle(const char* pattern);

// The 256 colours a DWF reader starts from (Windows RGB, red in the low byte).
extern const uint32_t kDefaultColorMap[256];

// Sends every byte to the file or, while compressing, to the compressor.
class CDwfOutputBuffer : public std::streambuf {
 public:
  // file: the output file buffer (owned; may refuse bytes).
  explicit CDwfOutputBuffer(std::unique_ptr<std::streambuf> file);
  ~CDwfOutputBuffer() override;
  void StartCompression();
  int StopCompression();  // 0 or the compressor's error
  bool compressing() const { return m_compressing; }
  std::streambuf* file() const { return m_file.get(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  std::unique_ptr<WT_LZ_Compressor> m_compressor;
  bool m_compressing = false;
  std::unique_ptr<std::streambuf> m_file;
};

// What the writer last wrote (one state per open symbol definition).
class CDwfState : public CFillAttr {
 public:
  explicit CDwfState(CDwfState* parent);
  ~CDwfState() override;
  CDwfState* m_parent;
  double m_x_unit = 1.0, m_y_unit = 1.0;
  int32_t m_last_x = 0, m_last_y = 0;
  int16_t m_current_symbol = 0;
  uint32_t m_marker_size = 0;
  int32_t m_clip = 1;
  int32_t m_visibility[2] = {1, 1};
  uint32_t m_size_position = 0;
};

class CDwfExporter : public CModelExporter {
 public:
  // Writes to `file` (owned); `open` says whether the file was opened.
  CDwfExporter(AppRecord* app, DrawingRecord* drawing, GraphicRecord* container, uint32_t write_flags,
               const char* path, std::unique_ptr<std::streambuf> file, int32_t open, const DwfOptions& options);
  ~CDwfExporter() override;

  void BeginDrawing() override;
  void EndDrawing() override;
  int32_t ExportArc(CArc3D* arc) override;
  void ExportPolyline(CPolyLine3D* polyline) override;
  int32_t ReservedFlagC() override { return 1; }
  void ExportText(CText3D* text) override;
  int32_t ExplodesText() override { return m_options.whip ? 1 : 0; }
  void ExportBitmap(CBitmap3D*) override {}
  int32_t CanExportInsertAsSymbol(CMatrixHolder matrix) override;
  void BeginBlock(CBlock3D* block) override;
  void EndBlock(CBlock3D* block) override;
  void ExportInsert(CInsert3D* insert) override;
  void ExportClip(CRect3D* clip) override;
  int32_t ExportsInvisible() override { return m_options.export_invisible; }

  // Public for the tests.
  void ComputeUnits(const CRect3D& rect, double* x_unit, double* y_unit) const;
  uint16_t FindColorIndex(uint32_t colour, bool nearest);
  void CollectColors(GraphicRecord* graphic);
  const std::vector<uint32_t>& ColorMap() const { return m_colors; }
  CDwfState* State() const { return m_state; }

 private:
  bool Readable() const { return m_options.readable != 0; }
  void Raw(const void* bytes, size_t n);
  void Text(const char* text);
  void Text(const std::string& text) { Text(text.c_str()); }
  void Byte(uint8_t b) { Raw(&b, 1); }
  void Int16(int16_t v);
  void UInt16(uint16_t v) { Int16(static_cast<int16_t>(v)); }
  void Int32(int32_t v);
  void Decimal(int64_t v);
  void LineEnd();  // CR LF in the readable form only
  void Crlf();
  void Check();
  void WritePoint(const CVertex3D& v);
  void WriteColor(uint32_t colour, uint8_t alpha);
  void WriteCount(size_t count);
  void WriteColorAttributes(int32_t colour);
  void WriteLayerAttributes(const CCommonAttr& a);
  void WriteLineAttributes(const CCommonAttr& a);
  void WriteOutlineAttributes(const CCommonAttr& a);
  void WriteFillAttributes(const CFillAttr& a);
  void WriteArc(const CArc3D& arc);
  void AddColor(int32_t colour, GraphicRecord* graphic);
  void CollectColorsOf(GraphicRecord* graphic, std::vector<GraphicRecord*>& active);
  void StartCompression();
  void StopCompression();
  int32_t DwfX(double x) const;
  int32_t DwfY(double y) const;
  bool Offsets16(const CPolyLine3D& p, const std::vector<int>& order) const;
  void WritePoints(const CPolyLine3D& p, const std::vector<int>& order, size_t from, size_t count);
  void WriteRunOpcode(const CPolyLine3D& p, const std::vector<int>& run);

  bool SameXYLast(const CPolyLine3D& p) const;

  GraphicRecord* m_container;
  DwfOptions m_options;
  CDwfOutputBuffer* m_buffer;  // owned by m_stream
  std::unique_ptr<CCheckedOStream> m_stream;
  std::vector<uint32_t> m_colors;
  HPALETTE m_palette = nullptr;
  int32_t m_offsets16 = 0;
  CRect3D m_bounds;
  CDwfState* m_state;
  std::map<std::string, int16_t> m_layers;
  int16_t m_next_layer = 1;
  struct Symbol {
    int16_t number;
    double factor;
  };
  std::map<std::string, Symbol> m_symbols;
  int16_t m_next_symbol = 6;
};

// Numbers of the file: radii and weights saturate (NaN gives 0), angles
// are 16-bit fractions of a turn taken modulo 65,536, texts escaped.
int32_t DwfRadius(double radius, double unit);
uint32_t DwfSize(double size);
uint16_t DwfAngle(double radians);
std::string EscapedText(const char* text);

// The whole export into `path` through a temporary file beside it, renamed
// over it on success.  0 or a negative library code.
int32_t WriteDwfFile(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
                     uint32_t flags);
// The same into a given file buffer (tests use one that refuses bytes).
int32_t WriteDwfTo(std::unique_ptr<std::streambuf> file, int32_t open, const char* path, GraphicRecord* container,
                   DrawingRecord* drawing, AppRecord* app, uint32_t flags, const DwfOptions& options);

}  // namespace dwf
