// Vertex and matrix holders, line styles by pattern and numbered line
// styles, the unit table and the text-line helpers.
#include "model3d/support.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mfc/exceptions.h"
#include "model3d/base.h"

// --- CVertexHolder --------------------------------------------------------------

CVertexHolder::CVertexHolder() {
  m_vertex = VertexNewEx(0.0, 0.0, 0.0);
  // Construction either yields a record or throws, so code using a finished holder need not test
  // Get for null.
  if (!m_vertex) AfxThrowMemoryException();
}

CVertexHolder::CVertexHolder(const CVertex3D& vertex) {
  m_vertex = VertexNewEx(vertex.x, vertex.y, vertex.z);
  if (!m_vertex) AfxThrowMemoryException();
  const uint32_t flags = VertexGetFlags(m_vertex);
  prVertexSetFlags(m_vertex, vertex.flag ? (flags | VERTEX_PEN_DOWN) : (flags & ~uint32_t{VERTEX_PEN_DOWN}));
}

CVertexHolder::~CVertexHolder() {
  if (m_vertex) VertexDispose(&m_vertex);
}

// --- CMatrixHolder --------------------------------------------------------------

CMatrixHolder::CMatrixHolder(Matrix* matrix) : m_matrix(matrix) {}

CMatrixHolder::CMatrixHolder(const CVertex3D& base, const CVertex3D& offset, const CVertex3D& factors, double angle) {
  // The three holders free their vertices on leaving the constructor, also when the memory
  // exception is thrown.
  CVertexHolder b(base), o(offset), f(factors);
  m_matrix = MatrixNewOSRzEx(b.Get(), o.Get(), f.Get(), angle);
  if (!m_matrix) AfxThrowMemoryException();
}

// Each holder owns its matrix alone, so copying duplicates it; an empty holder gives an empty
// copy.
CMatrixHolder::CMatrixHolder(const CMatrixHolder& other) {
  if (other.m_matrix) {
    m_matrix = MatrixCopyEx(other.m_matrix);
    if (!m_matrix) AfxThrowMemoryException();
  }
}

CMatrixHolder& CMatrixHolder::operator=(const CMatrixHolder& other) {
  if (&other == this) return *this;
  Matrix* copy = nullptr;
  if (other.m_matrix) {
    // The copy is made before the old matrix is given up, so a failure leaves this holder as it
    // was.
    copy = MatrixCopyEx(other.m_matrix);
    if (!copy) AfxThrowMemoryException();
  }
  Replace(copy);
  return *this;
}

CMatrixHolder::~CMatrixHolder() {
  if (m_matrix) MatrixDispose(&m_matrix);
}

// Ownership passes to the caller, who must dispose the matrix; the holder is empty afterwards and
// its destructor does nothing.
Matrix* CMatrixHolder::Release() {
  Matrix* m = m_matrix;
  m_matrix = nullptr;
  return m;
}

// Takes ownership of the new matrix, and null empties the holder. The held matrix itself must not
// be passed in, as it is disposed first.
void CMatrixHolder::Replace(Matrix* made) {
  if (m_matrix) MatrixDispose(&m_matrix);
  m_matrix = made;
}

void CMatrixHolder::SetElement(double value, int row, int column) {
  // An empty holder creates its matrix when the first element is set.
  if (!m_matrix) {
    CVertexHolder b, o, f;
    m_matrix = MatrixNewOSRzEx(b.Get(), o.Get(), f.Get(), 0.0);
    if (!m_matrix) AfxThrowMemoryException();
  }
  MatrixSetElement(m_matrix, row, column, value);
}

namespace {
// Keeps a matrix made from the held one, or raises the memory exception.
Matrix* Made(Matrix* m) {
  // Throws before Replace is entered, so a failed operation leaves the holder with its previous
  // matrix.
  if (!m) AfxThrowMemoryException();
  return m;
}
}  // namespace

void CMatrixHolder::Offset(const CVertex3D& offset) {
  CVertexHolder v(offset);
  // The new matrix is computed from the held one while the argument is evaluated; only then does
  // Replace dispose the old one. The rotations and Scale rely on the same order.
  Replace(Made(MatrixOffsetEx(m_matrix, v.Get())));
}

void CMatrixHolder::Rotate(char axis, double angle, const CVertex3D& centre) {
  CVertexHolder c(centre);
  Replace(Made(MatrixRotateEx(m_matrix, static_cast<unsigned char>(axis), angle, c.Get())));
}

void CMatrixHolder::RotateX(double angle, const CVertex3D& centre) {
  CVertexHolder c(centre);
  Replace(Made(MatrixRotateXEx(m_matrix, angle, c.Get())));
}

void CMatrixHolder::RotateY(double angle, const CVertex3D& centre) {
  CVertexHolder c(centre);
  Replace(Made(MatrixRotateYEx(m_matrix, angle, c.Get())));
}

void CMatrixHolder::RotateZ(double angle, const CVertex3D& centre) {
  CVertexHolder c(centre);
  Replace(Made(MatrixRotateZEx(m_matrix, angle, c.Get())));
}

void CMatrixHolder::Scale(const CVertex3D& factors, const CVertex3D& centre) {
  CVertexHolder f(factors), c(centre);
  Replace(Made(MatrixScaleEx(m_matrix, f.Get(), c.Get())));
}

// A missing matrix counts as no transformation: the other one is copied, and two missing ones give
// an empty result. The new value is complete before result is assigned, so result may be the same
// holder as a or b.
void CombineMatrices(CMatrixHolder& result, const CMatrixHolder& a, const CMatrixHolder& b) {
  if (a.Get() && b.Get()) {
    CMatrixHolder made(Made(MatrixMatrixMultiplyEx(a.Get(), b.Get())));
    result = made;
  } else if (a.Get()) {
    result = CMatrixHolder(a);
  } else if (b.Get()) {
    result = CMatrixHolder(b);
  } else {
    result = CMatrixHolder();
  }
}

// --- Graphics and line styles ---------------------------------------------------

int32_t FindVertexIndex(GraphicRecord* graphic, const VertexRecord* vertex) {
  // Iteration state that the first and next calls share; it must not be changed between them.
  uintptr_t it = 0;
  int32_t index = 0;
  for (VertexRecord* v = GraphicVertexFirst(graphic, &it, 0, 0xFFFF); v;
       v = GraphicVertexNext(graphic, &it, 0, 0xFFFF), ++index)
    if (VertexEqual(v, vertex)) return index;
  // Indexes count from 0 in iteration order, so -1 cannot be mistaken for a position.
  return -1;
}

namespace {
constexpr double kNearZero = 1e-7;
// Size of the stack buffer for a stored pattern; longer patterns are refused before any lookup.
constexpr int kMaxDashItems = 8;
uint32_t g_line_style_counter = 0;  // per filter load: the library is compiled into each filter
}  // namespace

// Searches the table twice: first for an identical pattern, with scale 1, then for one that
// differs by a single factor. The order lets an exact match win over a proportional one that
// stands earlier in the table. Returns 0 if neither exists, and scale is then left unwritten.
int16_t FindLineStyleByPattern(TableRecord* table, int32_t count, const double* pattern, double* scale) {
  if (!table || count < 0 || count > kMaxDashItems || (count > 0 && !pattern)) return 0;
  double stored[kMaxDashItems];
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    const auto sid = static_cast<int16_t>(id);
    // This test also protects the buffer: only patterns with count items, at most eight, are read
    // into it.
    if (LineStyleGetDLItems(table, sid) != static_cast<uint16_t>(count)) continue;
    LineStyleGetPattern(table, sid, stored);
    int i = 0;
    while (i < count && stored[i] == pattern[i]) ++i;
    if (i == count) {
      if (scale) *scale = 1.0;
      return sid;
    }
  }
  it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    const auto sid = static_cast<int16_t>(id);
    if (LineStyleGetDLItems(table, sid) != static_cast<uint16_t>(count)) continue;
    LineStyleGetPattern(table, sid, stored);
    // Zero means that no ratio has been taken yet. For stored 0.5, -0.25 and wanted 1.0, -0.5 the
    // first ratio sets 2, the second agrees, and scale becomes 2.
    double factor = 0.0;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      const bool s0 = std::fabs(stored[i]) <= kNearZero, p0 = std::fabs(pattern[i]) <= kNearZero;
      if (s0 && p0) continue;
      // No factor turns a zero item into a nonzero one or back, so the style is ruled out.
      if (s0 || p0) {
        ok = false;
        continue;
      }
      const double ratio = pattern[i] / stored[i];
      if (!std::isfinite(ratio)) {
        ok = false;
      } else if (factor == 0.0) {
        factor = ratio;
      } else if (DoubleVsDouble(&factor, &ratio) != 0) {
        ok = false;
      }
    }
    if (ok) {
      if (scale) *scale = factor;
      return sid;
    }
  }
  return 0;
}

// Tries names in counter order until the table has no style of that name. If QVAD_LTYPE_0 is
// taken, the new style becomes QVAD_LTYPE_1 and the next call starts at 2.
int16_t NewNumberedLineStyle(TableRecord* table, uint16_t flags, int32_t alignment, int32_t count,
                             const double* pattern) {
  char name[32];
  do {
    std::snprintf(name, sizeof name, "QVAD_LTYPE_%lu", static_cast<unsigned long>(g_line_style_counter));
    ++g_line_style_counter;
  } while (LineStyleGetID(table, name) != 0);
  return LineStyleNew(table, name, flags, alignment, count, pattern);
}

uint32_t NumberedLineStyleCounter() { return g_line_style_counter; }
// Setting a lower value only costs extra lookups, since names already in the table are skipped.
void SetNumberedLineStyleCounter(uint32_t value) { g_line_style_counter = value; }

// --- Units ----------------------------------------------------------------------

namespace {
// One unit's length in millimetres and in inches; a foot has 304.8 and 12.
struct Unit {
  const char* name;
  double mm;
  double inches;
  int32_t imperial;
};
// Positions in this table are the indexes UnitIndexFromName returns, so a new unit belongs at the
// end.
constexpr Unit kUnits[] = {
    {"mm", 1.0, 0.03937007874, 0},          {"cm", 10.0, 0.3937007874, 0},
    {"m", 1000.0, 39.37007874, 0},          {"km", 1000000.0, 39370.07874, 0},
    {"mil", 0.0254, 0.001, 1},              {"in", 25.4, 1.0, 1},
    {"ft", 25.4 * 12, 12.0, 1},             {"yd", 914.4, 36.0, 1},
    {"mi", 1609344.0, 63360.0, 1},          {"u", 0.001, 3.9370079e-05, 0},
    {"A", 1e-06, 3.937e-08, 0},
};
}  // namespace

int32_t UnitIndexFromName(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kUnits)); ++i)
    if (std::strcmp(kUnits[i].name, name) == 0) return i;
  return -1;
}

double InchesPerUnit(const char* name) {
  const int32_t i = UnitIndexFromName(name);
  // Zero stands for an unknown unit, so a caller has to test for it before dividing.
  return i < 0 ? 0.0 : kUnits[i].inches;
}

double MillimetresPerUnit(const char* name) {
  const int32_t i = UnitIndexFromName(name);
  return i < 0 ? 0.0 : kUnits[i].mm;
}

int32_t IsImperialUnit(const char* name) {
  const int32_t i = UnitIndexFromName(name);
  // An unknown name gives the same 0 as a metric unit; UnitIndexFromName tells them apart.
  return i < 0 ? 0 : kUnits[i].imperial;
}

// --- Text lines -----------------------------------------------------------------

int32_t CountTextLines(const char* text, int32_t* longest) {
  if (longest) *longest = 0;
  if (!text) return 0;
  // Text that is not null has at least one line, even when empty. A final line break opens one
  // more: ab, CR LF, cde, LF counts as 3 lines, the longest 3 characters.
  int32_t lines = 1, current = 0, most = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n' || (*p == '\r' && p[1] == '\n')) {
      // Steps over the CR so that the pair counts as one break; a CR without LF is an ordinary
      // character.
      if (*p == '\r') ++p;
      ++lines;
      current = 0;
      continue;
    }
    if (++current > most) most = current;
  }
  if (longest) *longest = most;
  return lines;
}

// Appends to line without emptying it first, and moves the cursor past the line break. At the end
// of the text the cursor stays on the terminating null.
void ReadTextLine(const char** cursor, CString& line) {
  if (!cursor || !*cursor) return;
  const char* p = *cursor;
  while (*p && *p != '\n' && !(*p == '\r' && p[1] == '\n')) line += *p++;
  // The loop stops at a CR only when LF follows, so both are consumed together.
  if (*p == '\r') ++p;
  if (*p == '\n') ++p;
  *cursor = p;
}
