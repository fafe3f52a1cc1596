// Helpers the model classes and the filters share: owners of engine vertex
// and matrix handles, line styles found by their dash pattern or made with a
// numbered name, the unit table, and splitting text into lines.
#pragma once

#include <cstdint>

#include "mfc/cstring.h"
#include "modlx40.h"

class CVertex3D;

// One engine vertex, disposed with the holder.  Raises the memory exception
// when the vertex cannot be made.
class CVertexHolder {
 public:
  CVertexHolder();
  // The model vertex's position; pen down when its flag word is non-zero.
  explicit CVertexHolder(const CVertex3D& vertex);
  ~CVertexHolder();
  CVertexHolder(const CVertexHolder&) = delete;
  CVertexHolder& operator=(const CVertexHolder&) = delete;
  VertexRecord* Get() const { return m_vertex; }

 private:
  VertexRecord* m_vertex = nullptr;
};

// One engine matrix or none.  Every change builds a new matrix from the old
// one and disposes the old.  Allocation failures raise the memory exception.
class CMatrixHolder {
 public:
  explicit CMatrixHolder(Matrix* matrix = nullptr);
  CMatrixHolder(const CVertex3D& base, const CVertex3D& offset, const CVertex3D& factors, double angle);
  CMatrixHolder(const CMatrixHolder& other);
  CMatrixHolder& operator=(const CMatrixHolder& other);
  ~CMatrixHolder();
  Matrix* Get() const { return m_matrix; }
  // Hands the matrix over to the caller.
  Matrix* Release();
  // Element (row, column), 0..3 each; makes an identity first when none is held.
  void SetElement(double value, int row, int column);
  void Offset(const CVertex3D& offset);
  void Rotate(char axis, double angle, const CVertex3D& centre);
  void RotateX(double angle, const CVertex3D& centre);
  void RotateY(double angle, const CVertex3D& centre);
  void RotateZ(double angle, const CVertex3D& centre);
  void Scale(const CVertex3D& factors, const CVertex3D& centre);

 private:
  void Replace(Matrix* made);
  Matrix* m_matrix = nullptr;
};

// result = a after b (b applied first) when both hold a matrix; a copy of the
// one that does; none when neither.
void CombineMatrices(CMatrixHolder& result, const CMatrixHolder& a, const CMatrixHolder& b);

// The 0-based index of the graphic's first vertex equal to `vertex`, -1 when none.
int32_t FindVertexIndex(GraphicRecord* graphic, const VertexRecord* vertex);

// The id of a line style with this dash pattern, exact or at a common scale
// (written to *scale: 1.0 exact, else the factor); 0 when none matches.
int16_t FindLineStyleByPattern(TableRecord* table, int32_t count, const double* pattern, double* scale);
// A new line style named "QVAD_LTYPE_<n>" with the filter load's counter.
int16_t NewNumberedLineStyle(TableRecord* table, uint16_t flags, int32_t alignment, int32_t count,
                             const double* pattern);
// The counter of NewNumberedLineStyle (for tests; 0 when the filter loads).
uint32_t NumberedLineStyleCounter();
void SetNumberedLineStyleCounter(uint32_t value);

// Units: row 0..10 of the table by exact name, or -1; values 0 for unknown names.
int32_t UnitIndexFromName(const char* name);
double InchesPerUnit(const char* name);
double MillimetresPerUnit(const char* name);
int32_t IsImperialUnit(const char* name);

// The number of lines of a text (LF or CR LF ends one; a null text has 0)
// and the length of its longest line.
int32_t CountTextLines(const char* text, int32_t* longest);
// Appends the line at the cursor and moves the cursor past its end.
void ReadTextLine(const char** cursor, CString& line);
