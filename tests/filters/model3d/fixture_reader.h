// A small reader of a model format of the tests' own, built on the
// library's importer and checked input stream.  A file starts with the line
// "QVFIX T" (text form: one record a line, a keyword and its fields), or
// "QVFIX B" / "QVFIX L" (binary form, most / least significant byte first:
// a tag byte and the fields' bytes; words end in a space).  Records:
//   UNITS name | GRID step | LAYER name | PEN colour width
//   LINE x1 y1 x2 y2 | PLINE closed count (x y penup)... | CIRCLE x y r
//   ARC x y r start end | TEXT x y height angle word
//   BLOCK name x y ... END | INSERT name x y sx sy angle
//   DIM x1 y1 x2 y2 x3 y3 height arrow | EXTENT x1 y1 x2 y2
// The same records can be written in either form (WriteFixtureRecord), so
// the binary fixtures are made from the text ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model3d/model3d.h"

namespace modeltest {

enum FixtureTag : uint8_t {
  kUnits = 1, kGrid, kLayer, kPen, kLine, kPline, kCircle, kArc, kText, kBlock, kEnd, kInsert, kDim, kExtent,
  kLastTag = kExtent,
};

struct FixtureRecord {
  uint8_t tag = 0;
  std::vector<double> numbers;  // every numeric field in order
  std::vector<std::string> words;
};

// The next record; false at the end of the input (white space only left).
bool ReadFixtureRecord(CCheckedIStream& in, FixtureRecord& record);
// One record in the stream's form (text: a line).
void WriteFixtureRecord(CCheckedOStream& out, const FixtureRecord& record);
// The header line of a form ('T', 'B' or 'L'), switching the stream to it.
void WriteFixtureHeader(CCheckedOStream& out, char form);

class CFixtureReader : public CModelImporter {
 public:
  // Reads the stream, which it owns.
  CFixtureReader(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, const char* path,
                 CCheckedIStream* stream);
  ~CFixtureReader() override;

  void BeginRead() override;
  CCommonGr* NextObject() override;
  int32_t GetContentRect(CRect3D& rect) override;
  const char* GetUnitsName() override;

  CCheckedIStream* m_stream;
  std::string m_units = "in";
  CCommonAttr m_attributes;
  int32_t m_depth = 0;
  int32_t m_have_rect = 0;
  CRect3D m_rect;
  int32_t m_records = 0;
};

// Imports the file at the path (its own folder's fixtures/ when relative)
// into the drawing's root: Import's result.
int32_t ImportFixture(AppRecord* app, DrawingRecord* drawing, const std::string& path);
std::string FixturePath(const std::string& name);

// The drawing as text: every graphic of the root and of each block, with
// kind, regen method, closed mark, pen, layer, brush and vertices (a
// text's string, an insertion's block), then the setup variables.
std::string DumpDrawing(AppRecord* app, DrawingRecord* drawing);
std::string DumpSetup(DrawingRecord* drawing);

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares with the expected file; QV_WRITE_REFERENCES writes it instead
// (look at it before committing).
inline void ExpectFile(const std::string& got, const std::string& name) {
  const std::string path = FixturePath(name);
  if (got != FileBytes(path) && std::getenv("QV_WRITE_REFERENCES")) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  EXPECT_EQ(got, FileBytes(path)) << path;
}

}  // namespace modeltest
