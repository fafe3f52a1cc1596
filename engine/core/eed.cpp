// Extended entity data: the items of a kind-16 graphic's table, their
// encodings from and to text or raw memory, and the item copies and
// transformations of graphic copies and transforms.
#include "core/eed.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "core/heap_internal.h"
#include "core/vertex.h"
#include "modlx/heap.h"
#include "modlx/table.h"
#include "modlx/units.h"
#include "modlx/vertex.h"

namespace qv::engine::eed {
namespace {

// A vertex's size as EEDGetSize reports it.
constexpr uint16_t kVertexBlockSize = 48;
// A binary chunk holds at most 255 bytes behind its length byte.
constexpr int32_t kMaxChunk = 255;

// A character that is not a hex digit counts as 0, so malformed text still gives a chunk: "G1"
// becomes 0 * 16 + 1 = 1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// A real item keeps the bit pattern of a float in the low 32 bits of its datum, not a converted
// integer: 1.0 is held as 0x3F800000. The cast drops whatever lies above those bits.
float FloatOf(intptr_t datum) {
  uint32_t bits = static_cast<uint32_t>(static_cast<uintptr_t>(datum));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The inverse of FloatOf. Going through uint32_t leaves the upper half of a 64-bit datum zero even
// for negative values, which matches what EEDFromPtr returns for raw reals.
intptr_t DatumOf(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return static_cast<intptr_t>(bits);
}

// Copies the characters without their terminator, so the closing zero byte must come from the
// block itself: the code relies on MODLXNewEx handing out zeroed memory.
char* CopyText(const char* text) {
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(MODLXNewEx(static_cast<int32_t>(n + 1)));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Byte 0 is the count of the bytes behind it, so the block is one byte longer than the count: from
// 1 byte for an empty chunk to 256 for a full one.
uint8_t* CopyChunk(const uint8_t* chunk) {
  auto* copy = static_cast<uint8_t*>(MODLXNewEx(chunk[0] + 1));
  if (copy) std::memcpy(copy, chunk, static_cast<size_t>(chunk[0]) + 1);
  return copy;
}

// A value written as text: '.', 10 decimals, trailing zeros dropped.
void NumberText(double value, char* out) {
  char buffer[64];
  DoubleToString('.', value, 10, buffer, nullptr, 0, 1);
  std::strcpy(out, buffer);
}

double Coordinate(const VertexRecord* v, int axis) { return axis == 0 ? v->x : axis == 1 ? v->y : v->z; }

int32_t CodeOf(TableRecord* table, uint16_t id) { return EEDGetGroup(table, id); }

// A distance or scale factor under the matrix: the value times the length
// of the image of (1, 0, 0) less the image of the origin, so that its sign
// is kept.
double TransformedLength(double value, const Matrix* m) {
  // Subtracting the image of the origin removes the translation. With a scale of 2 and a shift of
  // 5 along x the images are 7 and 5, the length is 2, and a value of 3 becomes 6. Scaling along y
  // or z has no influence, because the x direction alone is measured.
  Point3 p = TransformPoint(m, 1, 0, 0);
  Point3 o = TransformPoint(m, 0, 0, 0);
  double dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
  return value * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The vertices that an item of a following code refers to.
std::unordered_set<intptr_t> FollowingVertices(TableRecord* table) {
  // A set, because the x, y and z items of one point may share a vertex. TransformItems would
  // otherwise apply the matrix to that vertex up to three times.
  std::unordered_set<intptr_t> out;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it))
    if (FollowsMatrix(CodeOf(table, id)) && TableEntryGetData(table, id)) out.insert(TableEntryGetData(table, id));
  return out;
}

}  // namespace

bool CopyItems(TableRecord* from, TableRecord* to, const Matrix* matrix) {
  if (!from || !to) return false;
  // Gathered before the copying starts: a vertex may be met first through a code such as 1010 that
  // does not follow the matrix and later through 1011 that does, and the copy made at the first
  // meeting must already be the transformed one.
  std::unordered_set<intptr_t> follow = matrix ? FollowingVertices(from) : std::unordered_set<intptr_t>{};
  std::unordered_map<intptr_t, intptr_t> vertices;  // source vertex -> its copy
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(from, &it); id; id = TableEntryNext(from, &it)) {
    int32_t code = CodeOf(from, id);
    intptr_t datum = TableEntryGetData(from, id);
    // Codes that hold their value in the datum itself (1002, 1005, 1040, 1070 to 1072) own no
    // block, so the datum is carried over as it is.
    intptr_t copy = datum;
    bool fresh_block = false;
    if (datum && (IsString(code) || IsBinary(code))) {
      void* block = IsString(code) ? static_cast<void*>(CopyText(reinterpret_cast<const char*>(datum)))
                                   : static_cast<void*>(CopyChunk(reinterpret_cast<const uint8_t*>(datum)));
      if (!block) return false;
      copy = reinterpret_cast<intptr_t>(block);
      fresh_block = true;
    } else if (datum && IsPoint(code)) {
      // The first item of a shared vertex makes the copy and the later ones find it here. The
      // copied items thus share as the source does, and a release that frees by distinct pointer
      // stays correct.
      auto found = vertices.find(datum);
      if (found != vertices.end()) {
        copy = found->second;
      } else {
        const Matrix* m = follow.count(datum) ? matrix : nullptr;
        VertexRecord* v = VertexCopy(reinterpret_cast<const VertexRecord*>(datum), m);
        if (!v) return false;
        copy = reinterpret_cast<intptr_t>(v);
        vertices[datum] = copy;
        fresh_block = true;
      }
    } else if (matrix && RealFollowsMatrix(code)) {
      copy = DatumOf(static_cast<float>(TransformedLength(FloatOf(datum), matrix)));
    }
    // A result of 0 means that no item took over the block. A block made in this pass is then
    // freed here, while a vertex found in the map is left alone, since an earlier item in `to`
    // already refers to it.
    if (!EEDNew(to, code, copy)) {
      if (fresh_block) {
        if (IsPoint(code)) {
          auto* v = reinterpret_cast<VertexRecord*>(copy);
          VertexDispose(&v);
        } else {
          MODLXDisposeEx(reinterpret_cast<void*>(copy));
        }
      }
      return false;
    }
  }
  return true;
}

void TransformItems(TableRecord* table, const Matrix* matrix) {
  if (!table || !matrix) return;
  // Vertices are changed in place, so the items that refer to them need no new datum. The reals
  // live in the datum and are written back in the walk below.
  for (intptr_t datum : FollowingVertices(table)) VertexTransform(reinterpret_cast<VertexRecord*>(datum), matrix);
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    int32_t code = CodeOf(table, id);
    if (RealFollowsMatrix(code))
      TableEntrySetData(table, id,
                        DatumOf(static_cast<float>(TransformedLength(FloatOf(TableEntryGetData(table, id)), matrix))));
  }
}

}  // namespace qv::engine::eed

using namespace qv::engine;
using namespace qv::engine::eed;

// The group code is stored as the entry's name in decimal, cut to 16 bits first: 1071 gives
// "1071", 70000 gives "4464". EEDGetGroup reads it back. A result of 0 means no entry was made.
MODLX_API uint16_t MODLX_CALL EEDNew(TableRecord* table, int32_t code, intptr_t datum) {
  if (!table) return 0;
  char name[16];
  std::snprintf(name, sizeof name, "%d", static_cast<int>(static_cast<int16_t>(code)));
  return TableEntryNew(table, name, datum);
}

MODLX_API int32_t MODLX_CALL EEDGetGroup(TableRecord* table, uint16_t id) {
  // Starts empty so that a lookup that writes nothing parses as code 0, which belongs to none of
  // the code classes.
  char name[11] = "";
  if (!table || !id) return 0;
  TableEntryGetName(table, id, name, sizeof name);
  return static_cast<int32_t>(std::strtol(name, nullptr, 10));
}

MODLX_API uint16_t MODLX_CALL EEDGetSize(TableRecord* table, uint16_t id) {
  int32_t code = EEDGetGroup(table, id);
  intptr_t datum = TableEntryGetData(table, id);
  // Tested before the datum, so a coordinate item reports the vertex size even without a vertex.
  // The string "abc" reports 4, a chunk of three bytes also 4, and codes that keep their value in
  // the datum report 0.
  if (IsPoint(code)) return kVertexBlockSize;
  if (!datum) return 0;
  if (IsString(code)) return static_cast<uint16_t>(std::strlen(reinterpret_cast<const char*>(datum)) + 1);
  if (IsBinary(code)) return static_cast<uint16_t>(reinterpret_cast<const uint8_t*>(datum)[0] + 1);
  return 0;
}

MODLX_API intptr_t MODLX_CALL EEDFromPtr(int32_t code, const void* source, VertexRecord* vertex, int32_t mode) {
  // Builds the datum to pass to EEDNew. Strings and chunks come back as new blocks that the caller
  // owns until an item takes them. A result of 0 is ambiguous: it stands for a null source, a
  // failed allocation or an unknown code, but also for a plain value of zero.
  if (!source) return 0;
  bool text = mode == EED_MODE_TEXT;
  const char* s = static_cast<const char*>(source);
  if (IsString(code)) return reinterpret_cast<intptr_t>(CopyText(s));
  if (code == 1002) return static_cast<intptr_t>(static_cast<unsigned char>(s[0]));
  if (IsBinary(code)) {
    int32_t n = 0;
    uint8_t* block = nullptr;
    if (!text) {
      n = static_cast<uint8_t>(s[0]);
      block = static_cast<uint8_t*>(MODLXNewEx(n + 1));
      if (block) std::memcpy(block, s, static_cast<size_t>(n) + 1);
    } else {
      // Digits beyond what a length byte can count are left out.
      int32_t length = static_cast<int32_t>(std::strlen(s));
      // 510 digits make 255 bytes, the largest count that fits the length byte.
      if (length > 2 * kMaxChunk) length = 2 * kMaxChunk;
      // Rounds up so that a last single digit gets its own byte: "ABC" has length 3, so n is 2 and
      // the bytes are 0xAB and 0x0C.
      n = (length + 1) / 2;
      block = static_cast<uint8_t*>(MODLXNewEx(n + 1));
      if (block) {
        block[0] = static_cast<uint8_t>(n);
        for (int32_t i = 0; i < n; ++i) {
          int32_t at = 2 * i;
          block[i + 1] = static_cast<uint8_t>(at + 1 < length ? HexDigit(s[at]) * 16 + HexDigit(s[at + 1])
                                                              : HexDigit(s[at]));
        }
      }
    }
    return reinterpret_cast<intptr_t>(block);
  }
  if (code == 1005 || (code >= 1070 && code <= 1072)) {
    uint32_t value;
    if (!text)
      std::memcpy(&value, source, sizeof value);
    else if (code == 1005)
      value = static_cast<uint32_t>(std::strtoull(s, nullptr, 16));
    else
      value = static_cast<uint32_t>(static_cast<int32_t>(std::strtol(s, nullptr, 10)));
    // With a 64-bit datum, 1005 is extended with zeros and 1070 to 1072 with the sign: the bits
    // FFFFFFFF become 4294967295 for 1005 and -1 for 1071.
    return code == 1005 ? static_cast<intptr_t>(value) : static_cast<intptr_t>(static_cast<int32_t>(value));
  }
  if (IsPoint(code)) {
    double value;
    if (text)
      value = StringToDouble('.', s, nullptr);
    else
      std::memcpy(&value, source, sizeof value);
    // A point is built up over several calls: 1010 without a vertex makes (x, 0, 0), then 1020 and
    // 1030 are given that vertex and fill in y and z. The same pointer comes back each time, which
    // is how items come to share it.
    VertexRecord* v = vertex ? vertex : VertexNewEx(0, 0, 0);
    if (!v) return 0;
    int axis = Axis(code);
    VertexSet(v, axis == 0 ? value : v->x, axis == 1 ? value : v->y, axis == 2 ? value : v->z);
    return reinterpret_cast<intptr_t>(v);
  }
  if (IsReal(code)) {
    if (!text) {
      uint32_t bits;
      std::memcpy(&bits, source, sizeof bits);
      return static_cast<intptr_t>(bits);
    }
    return DatumOf(static_cast<float>(StringToDouble('.', s, nullptr)));
  }
  return 0;
}

MODLX_API void MODLX_CALL EEDToPtr(int32_t code, void* destination, intptr_t datum, int32_t size, int32_t mode) {
  // The size limits strings and chunks only. The other codes write without consulting it, so the
  // destination must have room: two bytes for 1002, four for a raw integer or real, eight for a
  // raw coordinate, or the whole text of the number.
  if (!destination) return;
  bool text = mode == EED_MODE_TEXT;
  char* d = static_cast<char*>(destination);
  if (IsString(code)) {
    if (size < 1) return;
    const char* s = datum ? reinterpret_cast<const char*>(datum) : "";
    size_t n = std::strlen(s);
    // Keeps one byte for the terminator: "hello" with a size of 4 is written as "hel".
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(d, s, n);
    d[n] = 0;
    return;
  }
  if (code == 1002) {
    d[0] = static_cast<char>(datum);
    d[1] = 0;
    return;
  }
  if (IsBinary(code)) {
    const auto* chunk = reinterpret_cast<const uint8_t*>(datum);
    if (!chunk) {
      if (text && size > 0) d[0] = 0;
      return;
    }
    int32_t n = chunk[0];
    if (!text) {
      // A shortened raw chunk keeps its original length byte, so the count may exceed the bytes
      // that were written.
      int32_t k = n + 1 < size ? n + 1 : size;
      if (k > 0) std::memcpy(d, chunk, static_cast<size_t>(k));
      return;
    }
    if (size < 1) return;
    static const char kDigits[] = "0123456789ABCDEF";
    int32_t at = 0;
    // Needs room for two digits and the terminator. With a size of 6 it writes at 0 and 2, stops
    // at 4 because 4 + 3 > 6, and ends the text there.
    for (int32_t i = 0; i < n && at + 3 <= size; ++i) {
      d[at++] = kDigits[chunk[i + 1] >> 4];
      d[at++] = kDigits[chunk[i + 1] & 0xF];
    }
    d[at] = 0;
    return;
  }
  if (code == 1005 || (code >= 1070 && code <= 1072) || IsReal(code)) {
    uint32_t value = static_cast<uint32_t>(static_cast<uintptr_t>(datum));
    if (!text)
      std::memcpy(d, &value, sizeof value);
    else if (code == 1005)
      std::sprintf(d, "%" PRIX32, value);
    else if (IsReal(code))
      NumberText(FloatOf(datum), d);
    else
      std::sprintf(d, "%" PRId32, static_cast<int32_t>(value));
    return;
  }
  if (IsPoint(code)) {
    const auto* v = reinterpret_cast<const VertexRecord*>(datum);
    double value = v ? Coordinate(v, Axis(code)) : 0.0;
    if (!text)
      std::memcpy(d, &value, sizeof value);
    else
      NumberText(value, d);
  }
}
