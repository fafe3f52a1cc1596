// The vertex, undo and result script functions.  None clears the global
// record first; failures are reported into it.  Vertices are handle-table
// values; a value naming no live vertex is a null vertex.
#include <unordered_set>
#include <utility>

#include "scriptfn.h"
#include "ole/bstr.h"
#include "results.h"

namespace cmdlib {
namespace {

// The vertex functions look a handle value up on each call, act on the record found, and report
// failure 10 when the value names nothing live. The setters share Move, which does the lookup once
// and passes the record to a small change function. Two globals outlive a call. The kept results
// are written by the Keep functions and read by the script through the Get...Result functions; the
// set of reference points is filled by NoteReferencePoint and consulted before a vertex is
// disposed. The undo functions work on the active drawing instead of a handle.
struct Kept {
  int16_t int_value = 0;
  int32_t long_value = 0;
  double double_value = 0;
  std::string text;
};
Kept g_kept;
std::unordered_set<uint32_t> g_reference_points;

}  // namespace

void KeepIntResult(int16_t value) { g_kept.int_value = value; }
void KeepLongResult(int32_t value) { g_kept.long_value = value; }
void KeepDoubleResult(double value) { g_kept.double_value = value; }
void KeepStringResult(const std::string& text) { g_kept.text = text; }

// Erasing returns the next iterator, so the sweep can drop entries while it walks. The new value
// goes in after the sweep and is not itself checked for being live.
void NoteReferencePoint(uint32_t vertex) {
  // Values of freed vertices go first, so the set stays small.
  for (auto it = g_reference_points.begin(); it != g_reference_points.end();)
    it = VertexFromHandle(*it) ? std::next(it) : g_reference_points.erase(it);
  g_reference_points.insert(vertex);
}
// Membership alone is not enough: a vertex may have been freed since the last sweep, so the value
// must also still name a live vertex.
bool IsReferencePoint(uint32_t vertex) { return g_reference_points.count(vertex) && VertexFromHandle(vertex); }

}  // namespace cmdlib

namespace {

using namespace cmdlib;

// Getters have no spare return value for an error code, so the failure goes into the record and
// the script receives the marker kFailedDouble.
double FailDouble() {
  Fail(10, kMsgInvalidArguments);
  return kFailedDouble;
}

// Moves the vertex through VertexSet, so an owner notices.
template <typename Change>
HRESULT Move(uint32_t vertex, Change change) {
  VertexRecord* v = VertexFromHandle(vertex);
  if (!v) return Fail(10, kMsgInvalidArguments);
  change(v);
  return 0;
}

}  // namespace

CMDLIB_API uint32_t CMDLIB_CALL QVWVertexCreate(double x, double y, double z) {
  VertexRecord* v = VertexNewEx(x, y, z);
  return v ? HandleFromVertex(v) : FailHandle(2, kMsgOutOfMemory);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWVertexDispose(uint32_t vertex) {
  VertexRecord* v = VertexFromHandle(vertex);
  // A graphic's reference point stays the graphic's.
  if (!v || IsReferencePoint(vertex)) return Fail(10, kMsgInvalidArguments);
  // The vertex is passed by address of the local pointer, after the lookup and the reference point
  // test have both succeeded.
  VertexDispose(&v);
  return 0;
}

CMDLIB_API uint32_t CMDLIB_CALL QVWVertexCopy(uint32_t vertex) {
  VertexRecord* v = VertexFromHandle(vertex);
  if (!v) return FailHandle(10, kMsgInvalidArguments);
  VertexRecord* copy = VertexCopy(v, nullptr);
  return copy ? HandleFromVertex(copy) : FailHandle(2, kMsgOutOfMemory);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWSetXYZ(uint32_t vertex, double x, double y, double z) {
  return Move(vertex, [&](VertexRecord* v) { VertexSet(v, x, y, z); });
}
CMDLIB_API HRESULT CMDLIB_CALL QVWSetX(uint32_t vertex, double x) {
  // VertexSet takes all three coordinates, so the two that stay are read back from the vertex and
  // written again.
  return Move(vertex, [&](VertexRecord* v) { VertexSet(v, x, VertexGetY(v), VertexGetZ(v)); });
}
CMDLIB_API HRESULT CMDLIB_CALL QVWSetY(uint32_t vertex, double y) {
  return Move(vertex, [&](VertexRecord* v) { VertexSet(v, VertexGetX(v), y, VertexGetZ(v)); });
}
CMDLIB_API HRESULT CMDLIB_CALL QVWSetZ(uint32_t vertex, double z) {
  return Move(vertex, [&](VertexRecord* v) { VertexSet(v, VertexGetX(v), VertexGetY(v), z); });
}
CMDLIB_API HRESULT CMDLIB_CALL QVWSetXY(uint32_t vertex, double x, double y) {
  // The move is made one axis at a time. From (1, 2, 3) to x 5, y 6 the vertex passes through (5,
  // 2, 3) and ends at (5, 6, 3), so VertexSet runs twice. QVWVertexZero takes three such steps.
  return Move(vertex, [&](VertexRecord* v) {
    VertexSet(v, x, VertexGetY(v), VertexGetZ(v));
    VertexSet(v, x, y, VertexGetZ(v));
  });
}
CMDLIB_API HRESULT CMDLIB_CALL QVWVertexZero(uint32_t vertex) {
  return Move(vertex, [&](VertexRecord* v) {
    VertexSet(v, 0, VertexGetY(v), VertexGetZ(v));
    VertexSet(v, 0, 0, VertexGetZ(v));
    VertexSet(v, 0, 0, 0);
  });
}

CMDLIB_API double CMDLIB_CALL QVWGetX(uint32_t vertex) {
  VertexRecord* v = VertexFromHandle(vertex);
  return v ? VertexGetX(v) : FailDouble();
}
CMDLIB_API double CMDLIB_CALL QVWGetY(uint32_t vertex) {
  VertexRecord* v = VertexFromHandle(vertex);
  return v ? VertexGetY(v) : FailDouble();
}
CMDLIB_API double CMDLIB_CALL QVWGetZ(uint32_t vertex) {
  VertexRecord* v = VertexFromHandle(vertex);
  return v ? VertexGetZ(v) : FailDouble();
}

CMDLIB_API HRESULT CMDLIB_CALL QVWPenDown(uint32_t vertex, int32_t flag) {
  VertexRecord* v = VertexFromHandle(vertex);
  if (!v) return Fail(10, kMsgInvalidArguments);
  // The flag word alone: nothing is marked for regeneration.
  const uint32_t flags = VertexGetFlags(v);
  // Only the pen bit changes; the other flag bits are read first and written back as they were.
  // Any nonzero flag sets the bit.
  prVertexSetFlags(v, flag ? (flags | VERTEX_PEN_DOWN) : (flags & ~uint32_t{VERTEX_PEN_DOWN}));
  return 0;
}

// With a bad graphic handle the result is FailHandle's value cast to a signed number, so a caller
// should consult the error record rather than the count alone.
CMDLIB_API int32_t CMDLIB_CALL QVWVertexCount(uint32_t graphic) {
  GraphicRecord* g = GraphicFromHandle(graphic);
  if (!g) return static_cast<int32_t>(FailHandle(10, kMsgInvalidArguments));
  return GraphicVertexCount(g, 0, -1);
}

// The index counts from zero. Index 2 takes the first vertex and steps twice; in a graphic with
// two vertices the second step gives null, which is reported as failure 10, the same as a negative
// index.
CMDLIB_API uint32_t CMDLIB_CALL QVWVertexAt(uint32_t graphic, int32_t index) {
  GraphicRecord* g = GraphicFromHandle(graphic);
  if (!g || index < 0) return FailHandle(10, kMsgInvalidArguments);
  uintptr_t it = 0;
  VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1);
  for (int32_t i = 0; v && i < index; ++i) v = GraphicVertexNext(g, &it, 0, -1);
  return v ? HandleFromVertex(v) : FailHandle(10, kMsgInvalidArguments);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWVertexAppend(uint32_t graphic, double x, double y, double z) {
  GraphicRecord* g = GraphicFromHandle(graphic);
  if (!g) return Fail(10, kMsgInvalidArguments);
  VertexRecord* v = VertexNewEx(x, y, z);
  if (!v) return Fail(2, kMsgOutOfMemory);
  const bool added = GraphicVertexAdd(g, v) != nullptr;
  // The local vertex is disposed whether or not it was added; what the graphic holds is the vertex
  // returned by GraphicVertexAdd. The outcome is therefore saved in added before this line.
  VertexDispose(&v);
  return added ? 0 : Fail(2, kMsgOutOfMemory);
}

namespace {

constexpr int32_t kMsgCouldNotUndo = 19;
constexpr int32_t kMsgCouldNotRedo = 20;

}  // namespace

// Stops at the first step that fails and leaves the earlier ones undone: with a count of 3 and
// only two steps available, two are undone and failure is returned. A count of zero or less does
// nothing and succeeds.
CMDLIB_API HRESULT CMDLIB_CALL QVWUndo(int32_t count) {
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  for (int32_t i = 0; i < count; ++i)
    if (!UndoEngineUndo(d)) return Fail(1, kMsgCouldNotUndo);
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWRedo() {
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  return UndoEngineRedo(d) ? 0 : Fail(1, kMsgCouldNotRedo);
}

CMDLIB_API HRESULT CMDLIB_CALL QVWUndoClear() {
  DrawingRecord* d = ActiveDrawing();
  if (!d) return Fail(1, kMsgNoActiveDrawing);
  UndoEngineDispose(d);
  return 0;
}

// Reading a numeric result also resets it to zero, so a second read without a new Keep call gives
// 0.
CMDLIB_API int16_t CMDLIB_CALL QVWGetIntResult() { return std::exchange(g_kept.int_value, int16_t{0}); }
CMDLIB_API int32_t CMDLIB_CALL QVWGetLongResult() { return std::exchange(g_kept.long_value, 0); }
CMDLIB_API double CMDLIB_CALL QVWGetDoubleResult() { return std::exchange(g_kept.double_value, 0.0); }

// The text, unlike the numbers, stays kept after it is read. The returned string and the one
// stored through handle are the same BSTR, so it must be freed only once. On entry handle must
// point to null or to a BSTR that may be freed, because the old value is released here.
CMDLIB_API BSTR CMDLIB_CALL QVWGetStringResult(BSTR* handle) {
  // Before any text was kept: the empty string.
  BSTR s = qv::ole::AnsiBstr(g_kept.text.data(), g_kept.text.size());
  if (handle) {
    SysFreeString(*handle);
    *handle = s;
  }
  return s;
}
