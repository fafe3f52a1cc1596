// Playing Windows metafiles on a DC: the check of a metafile's records
// and object indices, EnumMetaFile with its handle table, and the player
// of one record (PlayMetaFileRecord).  Parameters are read only inside the
// record's own size; the bitmaps in records are checked before they are
// decoded.  Also the check of packed DIBs from outside (gdi/dib_check.h).
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "gdi/dib_check.h"
#include "gdi/headless.h"
#include "gdi/uidraw.h"

namespace qv::gdi {

// Decides whether a packed DIB can be decoded: it reads the header, derives the sizes of colour
// table and image, and compares their sum with avail. An avail of SIZE_MAX means the length is
// unknown, so the header is checked but the sizes are not compared. out may be null, and it is
// written only on success.
bool CheckPackedDib(const void* p, size_t avail, PackedDibLayout* out) {
  if (!p || avail < 12) return false;
  const auto* b = static_cast<const uint8_t*>(p);
  // The values are put together from single bytes, so p needs no alignment.
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
  PackedDibLayout l;
  l.header = u32(0);
  uint32_t colours = 0;
  if (l.header == 12) {
    if (u16(8) != 1) return false;
    l.width = u16(4);
    l.height = u16(6);
    l.bits = u16(10);
    // The 12-byte header takes 1, 4, 8 or 24 bits per pixel; other odd depths fall out at the
    // common depth check below.
    if (l.bits == 16 || l.bits == 32) return false;
    colours = l.bits <= 8 ? 1u << l.bits : 0;
  } else if (l.header == 40 || l.header == 52 || l.header == 56 || l.header == 108 || l.header == 124) {
    if (avail < l.header) return false;
    if (u16(12) != 1 || u32(16) != BI_RGB) return false;
    l.width = static_cast<int32_t>(u32(4));
    const int32_t h = static_cast<int32_t>(u32(8));
    // The lowest 32-bit value has no positive counterpart, so it has to go before the negation on
    // the next line.
    if (h == std::numeric_limits<int32_t>::min()) return false;
    // A negative height marks a top-down image. The layout keeps just the magnitude, while the
    // sign stays in the header bytes.
    l.height = h < 0 ? -h : h;
    l.bits = u16(14);
    const uint32_t used = u32(32);
    // The most entries the table may have: 16 for 4 bits, 256 for 8 bits and also 256 for the
    // deeper formats, where a table is optional.
    const uint32_t most = l.bits <= 8 ? 1u << l.bits : 256;
    if (used > most) return false;
    // A count of zero means a full table up to 8 bits per pixel and no table above that.
    colours = used ? used : (l.bits <= 8 ? most : 0);
  } else {
    return false;
  }
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32) return false;
  // The product is taken in 64 bits, since two sides that each pass their own limit could still
  // overflow an int. These limits also keep the image size below small enough for its arithmetic.
  if (l.width <= 0 || l.height <= 0 || l.width > kMaxBitmapSide || l.height > kMaxBitmapSide ||
      int64_t{l.width} * l.height > kMaxBitmapPixels)
    return false;
  l.table = size_t{colours} * (l.header == 12 ? 3 : 4);
  // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, which round up to 8
  // units, or 32 bytes.
  const uint64_t row = (uint64_t{static_cast<uint32_t>(l.width)} * l.bits + 31) / 32 * 4;
  l.image = static_cast<size_t>(row * static_cast<uint64_t>(l.height));
  // Each part is compared with what the earlier parts leave over. The order matters, because a
  // subtraction is reached only once it can no longer wrap below zero.
  if (avail != SIZE_MAX && (l.header > avail || l.table > avail - l.header || l.image > avail - l.header - l.table))
    return false;
  if (out) *out = l;
  return true;
}

namespace {

constexpr uint16_t kSelectObject = 0x012D, kDeleteObject = 0x01F0, kSelectClipRegion = 0x012C,
                   kSelectPalette = 0x0234;

// The i-th 16-bit word, low byte first. The index counts words, not bytes, and the caller has to
// know that the word lies inside the block.
uint16_t Word(const uint8_t* b, size_t i) { return static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8); }

}  // namespace

// Walks the record chain once before anything is played, so that EnumMetaFile can step from record
// to record without checking sizes again. On success size receives the length the header declares,
// in bytes, which may be less than avail.
bool CheckMetafileBits(const void* p, size_t avail, size_t* size) {
  if (!p || avail < 18) return false;
  const auto* b = static_cast<const uint8_t*>(p);
  // Words 3 and 4 hold the whole length in words, the 9-word header included.
  const uint32_t total = Word(b, 3) | static_cast<uint32_t>(Word(b, 4)) << 16;
  if ((Word(b, 0) != 1 && Word(b, 0) != 2) || Word(b, 1) != 9 || (Word(b, 2) != 0x0300 && Word(b, 2) != 0x0100) ||
      total < 9 || uint64_t{total} * 2 > avail)
    return false;
  const uint16_t objects = Word(b, 5);
  size_t at = 9;  // in words
  while (at < total) {
    // Each record starts with a two-word size and a one-word function. A chain may also end
    // exactly at total without a closing record of function 0.
    if (total - at < 3) return false;
    const uint32_t words = Word(b, at) | static_cast<uint32_t>(Word(b, at + 1)) << 16;
    // The lower limit makes the walk advance, and the upper one keeps the record inside the
    // declared length.
    if (words < 3 || words > total - at) return false;
    const uint16_t function = Word(b, at + 2);
    if (function == 0) break;
    if (function == kSelectObject || function == kDeleteObject || function == kSelectClipRegion ||
        function == kSelectPalette) {
      // These four functions carry a handle table index as their first parameter, so the record
      // needs a fourth word. One index outside the table rejects the whole metafile, not just its
      // record.
      if (words < 4 || Word(b, at + 3) >= objects) return false;
    }
    at += words;
  }
  if (size) *size = size_t{total} * 2;
  return true;
}

}  // namespace qv::gdi

namespace {

using qv::gdi::CheckPackedDib;
using qv::gdi::PackedDibLayout;

// The parameters of one record, read only inside it.
struct Params {
  const WORD* w;
  // Counts the words after the record's three-word head: a record of 7 words has 4 parameters.
  size_t n;
  bool Has(size_t count) const { return count <= n; }
  // Reading past the end yields 0 instead of touching memory outside the record, so callers use
  // Has where a missing value must be an error.
  int16_t S(size_t i) const { return i < n ? static_cast<int16_t>(w[i]) : 0; }
  uint16_t U(size_t i) const { return i < n ? w[i] : 0; }
  uint32_t U32(size_t i) const { return U(i) | static_cast<uint32_t>(U(i + 1)) << 16; }
  // The pointer is not checked against n; pair it with ByteCount or Has before reading through it.
  const uint8_t* Bytes(size_t word) const { return reinterpret_cast<const uint8_t*>(w + word); }
  size_t ByteCount(size_t word) const { return word <= n ? 2 * (n - word) : 0; }
};

// The lowest free slot gets the object; without one the object goes.
BOOL Store(HANDLETABLE* table, UINT objects, HGDIOBJ object) {
  // A null object takes no slot. Later records name objects by slot number, so callers that must
  // keep the numbering store a plain brush when theirs cannot be made.
  if (!object) return FALSE;
  HGDIOBJ* slots = table ? table->objectHandle : nullptr;
  // With slots {pen, empty, brush} the new object gets index 1, the number that later select and
  // delete records use for it.
  for (UINT i = 0; slots && i < objects; ++i) {
    if (slots[i]) continue;
    slots[i] = object;
    return TRUE;
  }
  // Store takes over the object in either case, so a caller must not delete it after a FALSE.
  DeleteObject(object);
  return FALSE;
}

HGDIOBJ Slot(HANDLETABLE* table, UINT objects, uint16_t index) {
  return table && index < objects ? table->objectHandle[0 + index] : nullptr;
}

// Builds the region as a union of boxes, one for each pair of x values in each scan. A malformed
// scan ends the loop, and the region keeps what was gathered up to there. The caller owns the
// result.
HRGN RegionFrom(HDC dc, const Params& p) {
  // nextInChain, type, count (2 words), size, scans, max scan, box, scans.
  if (!p.Has(11)) return nullptr;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  size_t at = 11;
  const uint16_t scans = p.U(5);
  for (uint16_t s = 0; s < scans && region; ++s) {
    if (!p.Has(at + 3)) break;
    const uint16_t count = p.U(at);
    const int top = p.S(at + 1), bottom = p.S(at + 2);
    // A scan is its count, top and bottom, then count x values, then the count again. With a count
    // of 2 it takes 3 + 2 + 1 = 6 words, so the scan after word 11 starts at word 17.
    if (count % 2 || !p.Has(at + 3 + count + 1)) break;
    for (uint16_t k = 0; k < count; k += 2) {
      POINT corners[2] = {{p.S(at + 3 + k), top}, {p.S(at + 4 + k), bottom}};
      // The record holds logical units and clip regions are in device units, so the mapping in
      // force at this record is applied. It may flip an axis, hence the min and max below.
      LPtoDP(dc, corners, 2);
      HRGN part = CreateRectRgn(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                                std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
      if (part) {
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
      }
    }
    at += 3 + count + 1;
  }
  return region;
}

// A packed DIB in the record from word `at`, checked against the record
// and copied to an aligned block (records keep it at any even offset).
const BITMAPINFO* DibAt(const Params& p, size_t at, const void** bits, std::vector<uint32_t>* block) {
  const size_t avail = p.ByteCount(at);
  PackedDibLayout l;
  if (!CheckPackedDib(p.Bytes(at), avail, &l)) return nullptr;
  // The sum fits in the record, because CheckPackedDib was given the record's real byte count and
  // not SIZE_MAX.
  const size_t n = l.header + l.table + l.image;
  // Rounded up to whole 32-bit units, so 50 bytes take 13. The returned header and *bits both
  // point into this block, which must outlive them and stay unchanged.
  block->assign((n + 3) / 4, 0);
  std::memcpy(block->data(), p.Bytes(at), n);
  const auto* start = reinterpret_cast<const uint8_t*>(block->data());
  *bits = start + l.header + l.table;
  return reinterpret_cast<const BITMAPINFO*>(start);
}

HBRUSH DibPatternBrush(HDC dc, const Params& p) {
  const void* bits = nullptr;
  std::vector<uint32_t> block;
  const BITMAPINFO* info = DibAt(p, 2, &bits, &block);
  if (!info) return nullptr;
  HBITMAP bitmap = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  if (!bitmap) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  // CreatePatternBrush copies the pixels, so the bitmap can go at once whether or not the brush
  // was made.
  DeleteObject(bitmap);
  return brush;
}

// Points are stored x first, unlike most other parameters here, where y comes before x. The caller
// checks with Has that 2 * count words follow first.
std::vector<POINT> Points(const Params& p, size_t first, size_t count) {
  std::vector<POINT> pts(count);
  for (size_t i = 0; i < count; ++i) pts[i] = POINT{p.S(first + 2 * i), p.S(first + 2 * i + 1)};
  return pts;
}

BOOL Text(HDC dc, const Params& p) {
  const uint16_t length = p.U(0);
  // The string is padded to a whole word and the position follows it, y before x. A length of 5
  // takes 3 words, which puts y at word 4 and x at word 5, six words in all.
  const size_t words = (size_t{length} + 1) / 2;
  if (!p.Has(1 + words + 2)) return FALSE;
  return TextOutA(dc, p.S(1 + words + 1), p.S(1 + words), reinterpret_cast<const char*>(p.Bytes(1)), length);
}

BOOL ExtText(HDC dc, const Params& p) {
  if (!p.Has(4)) return FALSE;
  const int y = p.S(0), x = p.S(1);
  const uint16_t count = p.U(2), options = p.U(3);
  size_t at = 4;
  RECT r{};
  // The opaque and clipped flags (2 and 4) are what tells that a rectangle of four words stands
  // before the text. The text therefore starts at word 8 with either flag and at word 4 without.
  const bool with_rect = (options & 0x0006) != 0;
  if (with_rect) {
    if (!p.Has(8)) return FALSE;
    r = RECT{p.S(4), p.S(5), p.S(6), p.S(7)};
    at = 8;
  }
  if (p.ByteCount(at) < count) return FALSE;
  // Any character spacing after the string is not passed on, so the text is set with the font's
  // own advances.
  return ExtTextOutA(dc, x, y, options, with_rect ? &r : nullptr, reinterpret_cast<const char*>(p.Bytes(at)), count,
                     nullptr);
}

// A font's height or width in logical units of the DC's mapping now, in
// device pixels (the GDI layer's fonts are sized in pixels), keeping its sign.
LONG DeviceLength(HDC dc, int16_t length, bool vertical) {
  // Two points are converted and subtracted, so that the origins of window and viewport cancel out
  // and only the scale is left.
  POINT pts[2] = {{0, 0}, {vertical ? 0 : length, vertical ? length : 0}};
  if (length == 0 || !LPtoDP(dc, pts, 2)) return length;
  const int64_t d = vertical ? int64_t{pts[1].y} - pts[0].y : int64_t{pts[1].x} - pts[0].x;
  // At least 1, because a nonzero length scaled down to 0 would ask for the default size instead
  // of a tiny one.
  const LONG n = static_cast<LONG>(std::clamp<int64_t>(d < 0 ? -d : d, 1, 32767));
  // The sign comes from the record, not from the mapping. At two pixels per unit -12 gives -24,
  // and still -24 when the axis is flipped.
  return length < 0 ? -n : n;
}

BOOL Font(HDC dc, HANDLETABLE* table, UINT objects, const Params& p) {
  // Five words of numbers and eight single bytes make nine words; the face name fills the rest of
  // the record and may be missing.
  if (!p.Has(9)) return FALSE;
  LOGFONTA lf{};
  lf.lfHeight = DeviceLength(dc, p.S(0), true), lf.lfWidth = DeviceLength(dc, p.S(1), false);
  lf.lfEscapement = p.S(2), lf.lfOrientation = p.S(3);
  lf.lfWeight = p.S(4);
  const uint8_t* b = p.Bytes(5);
  lf.lfItalic = b[0], lf.lfUnderline = b[1], lf.lfStrikeOut = b[2], lf.lfCharSet = b[3];
  lf.lfOutPrecision = b[4], lf.lfClipPrecision = b[5], lf.lfQuality = b[6], lf.lfPitchAndFamily = b[7];
  // At most 31 bytes are copied into the zeroed 32-byte field, so the name ends in a zero even
  // when the record has none.
  const size_t face = std::min<size_t>(p.ByteCount(9), 31);
  std::memcpy(lf.lfFaceName, p.Bytes(9), face);
  return Store(table, objects, CreateFontIndirectA(&lf));
}

BOOL Palette(HANDLETABLE* table, UINT objects, const Params& p) {
  const uint16_t entries = p.U(1);
  if (entries == 0 || entries > 256 || !p.Has(2 + 2 * size_t{entries})) return FALSE;
  // LOGPALETTE already contains one entry, so the block is one entry larger than needed.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * entries);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  // CreatePalette refuses any other version, and the record's own first word is not used for it.
  lp->palVersion = 0x300;
  lp->palNumEntries = entries;
  std::memcpy(lp->palPalEntry, p.Bytes(2), 4 * size_t{entries});
  return Store(table, objects, CreatePalette(lp));
}

BOOL Select(HDC dc, HANDLETABLE* table, UINT objects, uint16_t index) {
  HGDIOBJ o = Slot(table, objects, index);
  if (!o) return FALSE;
  // The object's type decides how it is selected, not the record's function: all three select
  // records come here, and a region named by a plain select record still becomes the clip region.
  switch (GetObjectType(o)) {
    case OBJ_REGION: return SelectClipRgn(dc, static_cast<HRGN>(o)) != RGN_ERROR;
    case OBJ_PAL: return SelectPalette(dc, static_cast<HPALETTE>(o), FALSE) != nullptr;
    default: return SelectObject(dc, o) != nullptr;
  }
}

BOOL Stretch(HDC dc, const Params& p, size_t head, bool with_usage) {
  // rop, [usage,] source h, w, y, x, destination h, w, y, x, then the DIB.
  if (!p.Has(head)) return FALSE;
  const void* bits = nullptr;
  std::vector<uint32_t> block;
  const BITMAPINFO* info = DibAt(p, head, &bits, &block);
  if (!info) return FALSE;
  // Index of the source height, from which the other seven values follow in order. With a usage
  // word the destination x is at 3 + 7 = 10 and the DIB at 11; without it they are at 9 and 10.
  const size_t s = with_usage ? 3 : 2;
  const UINT usage = with_usage ? p.U(2) : DIB_RGB_COLORS;
  return StretchDIBits(dc, p.S(s + 7), p.S(s + 6), p.S(s + 5), p.S(s + 4), p.S(s + 3), p.S(s + 2), p.S(s + 1),
                       p.S(s), bits, info, usage, p.U32(0)) != 0;
}

BOOL BitBltDib(HDC dc, const Params& p) {
  // rop, source y, x, height, width, destination y, x, then the DIB.
  if (!p.Has(8)) return FALSE;
  const void* bits = nullptr;
  std::vector<uint32_t> block;
  const BITMAPINFO* info = DibAt(p, 8, &bits, &block);
  if (!info) return PatBlt(dc, p.S(7), p.S(6), p.S(5), p.S(4), p.U32(0));
  // The record has one width and one height, which serve as both source and destination size, so
  // nothing is scaled.
  return StretchDIBits(dc, p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.S(2), p.S(5), p.S(4), bits, info,
                       DIB_RGB_COLORS, p.U32(0)) != 0;
}

// While EnumMetaFile plays, the DC's save level at its start and now: a
// metafile may restore only the states it saved itself.
struct PlayLevels {
  int base = 0;
  int level = 0;
};
// Null unless EnumMetaFile is running on this thread. Save and Restore use it to learn which saved
// states belong to the metafile.
thread_local PlayLevels* g_levels = nullptr;

BOOL Save(HDC dc) {
  const int level = SaveDC(dc);
  if (level && g_levels) g_levels->level = level;
  return level != 0;
}

BOOL Restore(HDC dc, int saved) {
  PlayLevels* l = g_levels;
  // Outside EnumMetaFile nothing is tracked, and the request goes to the DC as it is.
  if (!l) return RestoreDC(dc, saved);
  // A negative number counts back from the newest state. At level 3, -1 means state 3 and -2 means
  // state 2.
  const int target = saved < 0 ? l->level + saved + 1 : saved;
  // With a base of 1, state 1 belongs to the caller and is refused, while 2 and above may be
  // restored up to the current level.
  if (saved == 0 || target <= l->base || target > l->level || !RestoreDC(dc, target)) return FALSE;
  // Restoring a state removes it and all newer ones, so going back to state 2 leaves level 1.
  l->level = target - 1;
  return TRUE;
}

bool BitsOf(HMETAFILE metafile, std::vector<uint8_t>* out) {
  // The first call asks for the size and the second fills the buffer; a different count the second
  // time is a failure.
  const UINT n = GetMetaFileBitsEx(metafile, 0, nullptr);
  if (n == 0) return false;
  out->resize(n);
  return GetMetaFileBitsEx(metafile, n, out->data()) == n;
}

}  // namespace

// Plays one record by its function number and reports whether the call behind it worked. Functions
// without a case return TRUE and so are skipped. Creating records fill the table through Store,
// and select and delete records look objects up through Slot. It can also be called directly, so
// it checks the parameter count itself.
BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT objects) {
  if (!record || record->rdSize < 3) return FALSE;
  const Params p{record->rdParm, static_cast<size_t>(record->rdSize - 3)};
  // Parameters lie in the reverse order of the call's arguments: a rectangle is stored as bottom,
  // right, top, left.
  auto four = [&](auto call) { return p.Has(4) ? call(dc, p.S(3), p.S(2), p.S(1), p.S(0)) : FALSE; };
  switch (record->rdFunction) {
    case 0x0000: return TRUE;
    case 0x001E: return Save(dc);
    case 0x0127: return p.Has(1) && Restore(dc, p.S(0));
    case 0x0102: return p.Has(1) && SetBkMode(dc, p.S(0)) != 0;
    case 0x0103: return p.Has(1) && SetMapMode(dc, p.S(0)) != 0;
    case 0x0104: return p.Has(1) && SetROP2(dc, p.S(0)) != 0;
    case 0x0106: return p.Has(1) && SetPolyFillMode(dc, p.S(0)) != 0;
    case 0x0201: return p.Has(2) && SetBkColor(dc, p.U32(0)) != CLR_INVALID;
    case 0x0209: return p.Has(2) && SetTextColor(dc, p.U32(0)) != CLR_INVALID;
    case 0x020B: return p.Has(2) && SetWindowOrgEx(dc, p.S(1), p.S(0), nullptr);
    case 0x020C: return p.Has(2) && SetWindowExtEx(dc, p.S(1), p.S(0), nullptr);
    case 0x020D: return p.Has(2) && SetViewportOrgEx(dc, p.S(1), p.S(0), nullptr);
    case 0x020E: return p.Has(2) && SetViewportExtEx(dc, p.S(1), p.S(0), nullptr);
    case 0x020F:
    case 0x0211: {
      if (!p.Has(2)) return FALSE;
      POINT o{};
      const bool window = record->rdFunction == 0x020F;
      if (!(window ? GetWindowOrgEx(dc, &o) : GetViewportOrgEx(dc, &o))) return FALSE;
      // Offset records are relative, so the present origin is read, moved and set again.
      const int x = static_cast<int>(o.x + p.S(1)), y = static_cast<int>(o.y + p.S(0));
      return window ? SetWindowOrgEx(dc, x, y, nullptr) : SetViewportOrgEx(dc, x, y, nullptr);
    }
    case 0x0213: return p.Has(2) && LineTo(dc, p.S(1), p.S(0));
    case 0x0214: return p.Has(2) && MoveToEx(dc, p.S(1), p.S(0), nullptr);
    case 0x041B: return four(Rectangle);
    case 0x0418: return four(Ellipse);
    case 0x0416: return p.Has(4) && IntersectClipRect(dc, p.S(3), p.S(2), p.S(1), p.S(0)) != RGN_ERROR;
    case 0x041F: return p.Has(4) && SetPixel(dc, p.S(3), p.S(2), p.U32(0)) != CLR_INVALID;
    case 0x0817:
    case 0x0830: {
      if (!p.Has(8)) return FALSE;
      auto call = record->rdFunction == 0x0817 ? Arc : Chord;
      return call(dc, p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.S(2), p.S(1), p.S(0));
    }
    case 0x0324:
    case 0x0325: {
      const uint16_t n = p.U(0);
      if (!p.Has(1 + 2 * size_t{n})) return FALSE;
      const std::vector<POINT> pts = Points(p, 1, n);
      return record->rdFunction == 0x0324 ? Polygon(dc, pts.data(), n) : Polyline(dc, pts.data(), n);
    }
    case 0x0538: {
      const uint16_t polygons = p.U(0);
      if (!p.Has(1 + size_t{polygons})) return FALSE;
      size_t total = 0;
      for (uint16_t i = 0; i < polygons; ++i) total += p.U(1 + i);
      // The points are counted against the record before memory is taken for them. Two polygons of
      // 3 and 4 points need 1 + 2 + 14 = 17 words, and their points start at word 3.
      if (!p.Has(1 + size_t{polygons} + 2 * total)) return FALSE;
      const std::vector<POINT> pts = Points(p, 1 + polygons, total);
      size_t at = 0;
      BOOL ok = TRUE;
      for (uint16_t i = 0; i < polygons; ++i) {
        const uint16_t n = p.U(1 + i);
        // A polygon of fewer than two points is not drawn, yet the position still moves past its
        // points so that the next one starts right.
        if (n >= 2 && !Polygon(dc, pts.data() + at, n)) ok = FALSE;
        at += n;
      }
      return ok;
    }
    case 0x0521: return Text(dc, p);
    case 0x0A32: return ExtText(dc, p);
    case 0x061D: return p.Has(6) && PatBlt(dc, p.S(5), p.S(4), p.S(3), p.S(2), p.U32(0));
    case 0x0F43: return Stretch(dc, p, 11, true);
    case 0x0B41: return Stretch(dc, p, 10, false);
    case 0x0940: return BitBltDib(dc, p);
    case 0x012D: return p.Has(1) && Select(dc, table, objects, p.U(0));
    case 0x012C: return p.Has(1) && Select(dc, table, objects, p.U(0));
    case 0x0234: return p.Has(1) && Select(dc, table, objects, p.U(0));
    case 0x0035: RealizePalette(dc); return TRUE;
    case 0x01F0: {
      HGDIOBJ o = p.Has(1) ? Slot(table, objects, p.U(0)) : nullptr;
      if (!o) return FALSE;
      // Emptied before the delete, so that Store can reuse the slot and the cleanup in
      // EnumMetaFile does not meet the handle again.
      table->objectHandle[0 + p.U(0)] = nullptr;
      return DeleteObject(o);
    }
    case 0x02FA: {
      if (!p.Has(5)) return FALSE;
      // Word 2, the y half of the pen's width, is not used; the colour takes words 3 and 4.
      return Store(table, objects, CreatePen(p.S(0) & PS_STYLE_MASK, p.S(1), p.U32(3)));
    }
    case 0x02FC: {
      if (!p.Has(4)) return FALSE;
      LOGBRUSH lb{p.U(0), p.U32(1), p.U(3)};
      // CreateBrushIndirect refuses the other styles. A solid brush in their place keeps the slot
      // taken and the later indices right.
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
      return Store(table, objects, CreateBrushIndirect(&lb));
    }
    case 0x02FB: return Font(dc, table, objects, p);
    case 0x00F7: return Palette(table, objects, p);
    case 0x06FF: return Store(table, objects, RegionFrom(dc, p));
    case 0x0142: {
      HBRUSH brush = DibPatternBrush(dc, p);
      // A pattern that cannot be made still takes its slot.
      return Store(table, objects, brush ? static_cast<HGDIOBJ>(brush) : CreateSolidBrush(0)) && brush;
    }
    case 0x01F9:
    case 0x02FD:
    case 0x06FE:
      // Device-dependent bitmaps and their brushes take a slot, drawn plain.
      return Store(table, objects, CreateSolidBrush(0));
    default: return TRUE;
  }
}

BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data) {
  std::vector<uint8_t> bytes;
  size_t size = 0;
  if (!proc || !BitsOf(metafile, &bytes) || !qv::gdi::CheckMetafileBits(bytes.data(), bytes.size(), &size))
    return FALSE;
  const UINT objects = qv::gdi::Word(bytes.data(), 5);
  // At least one slot, so that data() gives a real pointer even when the header declares no
  // objects.
  std::vector<HGDIOBJ> slots(std::max<UINT>(objects, 1), nullptr);
  auto* table = reinterpret_cast<HANDLETABLE*>(slots.data());
  std::vector<uint32_t> copy;
  // The DC's save level now: the metafile's own restores stay above it.
  const int top = SaveDC(dc);
  // SaveDC tells the level only by adding one, so that state is dropped at once. On a DC with two
  // saved states it returns 3, which makes the base 2.
  if (top) RestoreDC(dc, top);
  PlayLevels levels{top - 1, top - 1};
  // The procedure may play another metafile; the outer levels are kept here and put back after the
  // loop.
  PlayLevels* outer = g_levels;
  g_levels = &levels;
  BOOL ok = TRUE;
  // Starts after the 18-byte header. That each record fits, and that words is never below 3, was
  // settled by CheckMetafileBits.
  for (size_t at = 18; at + 6 <= size;) {
    uint32_t words = 0;
    std::memcpy(&words, bytes.data() + at, 4);
    // An aligned copy of the record for the procedure.
    copy.assign((size_t{words} * 2 + 3) / 4 + 1, 0);
    std::memcpy(copy.data(), bytes.data() + at, size_t{words} * 2);
    auto* record = reinterpret_cast<METARECORD*>(copy.data());
    if (record->rdFunction == 0) break;
    if (!proc(dc, table, record, static_cast<int>(objects), data)) {
      ok = FALSE;
      break;
    }
    // Steps by the size read from the original bytes, so a procedure that changes its copy cannot
    // move the walk.
    at += size_t{words} * 2;
  }
  g_levels = outer;
  // What the metafile created and did not delete ends here. Stock brushes in the table are
  // unharmed, as DeleteObject leaves them alone.
  for (HGDIOBJ o : slots)
    if (o) DeleteObject(o);
  return ok;
}

namespace {
int PlayOne(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) {
  // The result is dropped on purpose of going on: a record that fails does not stop the ones after
  // it.
  PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
  return 1;
}
}  // namespace

// PlayOne never stops the walk, so FALSE here means that the metafile could not be read or did not
// pass the check.
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile) { return EnumMetaFile(dc, metafile, PlayOne, 0); }
