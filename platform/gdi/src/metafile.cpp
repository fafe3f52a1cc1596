// Windows metafiles: the recorder behind metafile DCs (records, the object
// table, the header), and the metafile handles with their bytes.
//
// Record layout: a 32-bit size in 16-bit words (the record included), the
// 16-bit function number, then the parameters, 16-bit words in the order
// the format stores them (mostly the call's arguments reversed).  The
// metafile starts with the 18-byte header and ends with the end record
// (3 words, function 0).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "gdi/headless.h"
#include "internal.h"
#include "win/system.h"

namespace qv::gdi::detail {

// The state of one recording, owned through Dc::meta. slots and slot_of mirror each other: an
// object in slot_of with index i is also slots[i], and both must change together.
struct MetaRecorder {
  std::vector<uint16_t> words;  // the records, without header and end
  // Starts at the size of the end record, the smallest there is.
  uint32_t max_record = 3;
  // Grows but never shrinks, so its final size is the number of objects the header announces.
  std::vector<Object*> slots;  // object table: null = free
  // Objects selected into the metafile keep a slot until deleted; stock
  // objects keep theirs until the metafile is closed.
  std::unordered_map<Object*, size_t> slot_of;
  // The tables hold plain pointers. Ordinary objects leave them through MetaObjectDeleted, while
  // stock objects are held here.
  std::vector<std::shared_ptr<Object>> held;  // keeps stock objects alive
  std::string file;
  bool disk = false;
};

namespace {

// The recorders of open metafile DCs, through which MetaObjectDeleted finds those that use an
// object. The pointers do not own anything, so MetaDcGone has to remove each one in time.
std::unordered_set<MetaRecorder*>& Recorders() {
  static auto* s = new std::unordered_set<MetaRecorder*>;
  return *s;
}

// The finished bytes of each metafile, header included, by handle. An entry stays until
// DeleteMetaFile.
std::unordered_map<uintptr_t, std::vector<uint8_t>>& Metafiles() {
  static auto* m = new std::unordered_map<uintptr_t, std::vector<uint8_t>>;
  return *m;
}

// Limits a value to the signed 16-bit range instead of letting it wrap: 40000 becomes 32767, not
// -25536.
uint16_t W(int32_t v) {
  return static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)));
}

// Adds one record; all records go through here, which keeps max_record right. The size counts its
// own two words and the function number, so one parameter makes a record of 4 words.
void Append(MetaRecorder& m, uint16_t function, const std::vector<uint16_t>& params) {
  uint32_t size = static_cast<uint32_t>(params.size() + 3);
  m.words.push_back(static_cast<uint16_t>(size));
  m.words.push_back(static_cast<uint16_t>(size >> 16));
  m.words.push_back(function);
  m.words.insert(m.words.end(), params.begin(), params.end());
  m.max_record = std::max(m.max_record, size);
}

// Low word first: RGB(1, 2, 3), which is 0x00030201, becomes 0x0201 and then 0x0003.
void PushColour(std::vector<uint16_t>& v, COLORREF c) {
  v.push_back(static_cast<uint16_t>(c));
  v.push_back(static_cast<uint16_t>(c >> 16));
}

// Finds the lowest free index, the one a player gives to the next object created, as create
// records carry no index. The slot is not reserved: the caller must fill it or leave it free on
// purpose.
size_t FreeSlot(MetaRecorder& m) {
  for (size_t i = 0; i < m.slots.size(); ++i)
    if (!m.slots[i]) return i;
  m.slots.push_back(nullptr);
  return m.slots.size() - 1;
}

// The create record of an object; false for kinds a metafile cannot hold.
bool CreateRecord(MetaRecorder& m, const Object& o) {
  std::vector<uint16_t> p;
  switch (o.kind) {
    case Kind::Pen: {
      auto& pen = static_cast<const Pen&>(o);
      // The width is the x of a POINT whose y is unused, hence the zero. Cap and join bits go into
      // the style only for extended pens.
      p = {static_cast<uint16_t>(pen.style | (pen.extended ? (pen.cap | pen.join) : 0)), W(pen.width), 0};
      PushColour(p, pen.color);
      Append(m, 0x02FA, p);  // META_CREATEPENINDIRECT
      return true;
    }
    case Kind::Brush: {
      auto& b = static_cast<const Brush&>(o);
      if (b.style == BS_PATTERN && b.pattern) {
        std::vector<uint8_t> dib = PackSurface24(*b.pattern);
        p = {BS_DIBPATTERN, DIB_RGB_COLORS};
        // Parameters are whole 16-bit words, so an odd byte count gets a zero byte at the end: 5
        // becomes 6.
        dib.resize((dib.size() + 1) & ~size_t{1}, 0);
        for (size_t i = 0; i < dib.size(); i += 2) p.push_back(static_cast<uint16_t>(dib[i] | (dib[i + 1] << 8)));
        Append(m, 0x0142, p);  // META_DIBCREATEPATTERNBRUSH
        return true;
      }
      p = {static_cast<uint16_t>(b.style)};
      PushColour(p, b.color);
      p.push_back(static_cast<uint16_t>(b.hatch));
      Append(m, 0x02FC, p);  // META_CREATEBRUSHINDIRECT
      return true;
    }
    case Kind::Font: {
      LOGFONTA lf = static_cast<const Font&>(o).logfont;
      // A stock font without a face name is written with a concrete description. Only the local
      // copy lf changes, not the font itself.
      if (o.stock && !lf.lfFaceName[0]) {
        lf.lfHeight = -13;
        lf.lfWeight = 400;
        std::strcpy(lf.lfFaceName, "Arial");
      }
      p = {W(lf.lfHeight), W(lf.lfWidth), W(lf.lfEscapement), W(lf.lfOrientation), W(lf.lfWeight)};
      uint8_t bytes[8 + 32] = {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
                               lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily};
      // Copies 31 of the 32 bytes, so the last one stays zero and ends the name.
      std::memcpy(bytes + 8, lf.lfFaceName, 31);
      for (size_t i = 0; i < sizeof bytes; i += 2) p.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
      Append(m, 0x02FB, p);  // META_CREATEFONTINDIRECT
      return true;
    }
    // Regions, bitmaps and palettes end here with nothing appended.
    default: return false;
  }
}

// A region object: the format's scan list of the rectangles (grouped by
// equal top and bottom).
void RegionRecord(MetaRecorder& m, const std::vector<RECT>& rects) {
  std::vector<RECT> rs = rects;
  // Sorting brings rectangles with equal top and bottom together, from left to right, so the loop
  // below can take each band as one run.
  std::sort(rs.begin(), rs.end(), [](const RECT& a, const RECT& b) {
    return a.top != b.top ? a.top < b.top : a.bottom != b.bottom ? a.bottom < b.bottom : a.left < b.left;
  });
  std::vector<uint16_t> scans;
  uint16_t scan_count = 0, max_scan = 0;
  for (size_t i = 0; i < rs.size();) {
    size_t j = i;
    while (j < rs.size() && rs[j].top == rs[i].top && rs[j].bottom == rs[i].bottom) ++j;
    // The number of x values, two for each rectangle. It is written before and after the list, so
    // a band of three rectangles has a 6 at both ends.
    uint16_t count = static_cast<uint16_t>(2 * (j - i));
    scans.push_back(count);
    scans.push_back(W(rs[i].top));
    scans.push_back(W(rs[i].bottom));
    for (size_t k = i; k < j; ++k) {
      scans.push_back(W(rs[k].left));
      scans.push_back(W(rs[k].right));
    }
    scans.push_back(count);
    ++scan_count;
    max_scan = std::max<uint16_t>(max_scan, static_cast<uint16_t>(j - i));
    i = j;
  }
  RECT b = Bounds(rs);
  std::vector<uint16_t> p = {0, 6, 0, 0, 0, scan_count, max_scan, W(b.left), W(b.top), W(b.right), W(b.bottom)};
  // The fixed part is 11 words, or 22 bytes. A single rectangle adds one scan of 6 words, which
  // makes 34 bytes.
  p[4] = static_cast<uint16_t>(22 + scans.size() * 2);  // region size in bytes
  p.insert(p.end(), scans.begin(), scans.end());
  Append(m, 0x06FF, p);  // META_CREATEREGION
}

// Appends the end record to m itself, so it may run only once for a recorder.
std::vector<uint8_t> Finish(MetaRecorder& m) {
  Append(m, 0x0000, {});  // META_EOF
  // Counted in words, 9 of them for the header. A metafile without any calls has 9 + 3 = 12 words,
  // or 24 bytes.
  uint32_t total = static_cast<uint32_t>(m.words.size() + 9);
  uint16_t header[9] = {static_cast<uint16_t>(m.disk ? 2 : 1), 9, 0x0300,
                        static_cast<uint16_t>(total), static_cast<uint16_t>(total >> 16),
                        static_cast<uint16_t>(m.slots.size()), static_cast<uint16_t>(m.max_record),
                        static_cast<uint16_t>(m.max_record >> 16), 0};
  std::vector<uint8_t> out(size_t{total} * 2);
  for (size_t i = 0; i < 9; ++i) {
    out[2 * i] = static_cast<uint8_t>(header[i]);
    out[2 * i + 1] = static_cast<uint8_t>(header[i] >> 8);
  }
  for (size_t i = 0; i < m.words.size(); ++i) {
    out[18 + 2 * i] = static_cast<uint8_t>(m.words[i]);
    out[18 + 2 * i + 1] = static_cast<uint8_t>(m.words[i] >> 8);
  }
  return out;
}

}  // namespace

// For signed values such as coordinates, each limited by W and given in the order stored. Words
// that use all 16 bits, such as half a colour, need MetaRecordWords, since W would turn 0xFFFF
// into 32767.
bool MetaRecord(Dc& dc, uint16_t function, std::initializer_list<int32_t> words) {
  if (!dc.meta) return false;
  std::vector<uint16_t> p;
  for (int32_t v : words) p.push_back(W(v));
  Append(*dc.meta, function, p);
  return true;
}

bool MetaRecordWords(Dc& dc, uint16_t function, const std::vector<uint16_t>& params) {
  if (!dc.meta) return false;
  Append(*dc.meta, function, params);
  return true;
}

// The first selection of an object writes its create record and assigns a slot; later ones write
// only the select record. The object must not be null.
bool MetaSelect(Dc& dc, const std::shared_ptr<Object>& o) {
  if (!dc.meta) return false;
  MetaRecorder& m = *dc.meta;
  auto it = m.slot_of.find(o.get());
  size_t slot;
  if (it != m.slot_of.end()) {
    slot = it->second;
  } else {
    slot = FreeSlot(m);
    // Still true, because the DC is a metafile DC and the caller must not draw; an object that
    // cannot be recorded leaves no record.
    if (!CreateRecord(m, *o)) return true;
    m.slots[slot] = o.get();
    m.slot_of[o.get()] = slot;
    if (o->stock) m.held.push_back(o);
  }
  Append(m, 0x012D, {static_cast<uint16_t>(slot)});  // META_SELECTOBJECT
  return true;
}

bool MetaClip(Dc& dc, const std::vector<RECT>* rects) {
  if (!dc.meta) return false;
  MetaRecorder& m = *dc.meta;
  // No clip region: the whole 16-bit plane.
  std::vector<RECT> all = {RECT{-32768, -32768, 32767, 32767}};
  // The region is created, selected and deleted at once, so its slot is never filled in the table.
  // With objects in slots 0 and 1 the region uses 2, and the next new object gets 2 as well.
  // Asking FreeSlot still matters: it gives the index and lets the table grow to count it.
  size_t slot = FreeSlot(m);
  RegionRecord(m, rects ? *rects : all);
  Append(m, 0x012C, {static_cast<uint16_t>(slot)});  // META_SELECTCLIPREGION
  Append(m, 0x01F0, {static_cast<uint16_t>(slot)});  // META_DELETEOBJECT
  return true;
}

// Must run when an object is deleted: slot_of goes by address, and a later object at the same
// address would be taken for the old one. The pointer is only compared, never followed.
void MetaObjectDeleted(Object* o) {
  for (MetaRecorder* m : Recorders()) {
    auto it = m->slot_of.find(o);
    if (it == m->slot_of.end()) continue;
    // The delete record frees the slot on playback at the same point as in the table here, which
    // keeps later indexes in step.
    Append(*m, 0x01F0, {static_cast<uint16_t>(it->second)});
    m->slots[it->second] = nullptr;
    m->slot_of.erase(it);
  }
}

// Must run before the recorder is freed, or the set would keep a dangling pointer.
void MetaDcGone(Dc& dc) {
  if (dc.meta) Recorders().erase(dc.meta.get());
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

HDC CreateMetaFileA(LPCSTR file) {
  HDC hdc = CreateCompatibleDC(nullptr);
  Dc* dc = FindDc(hdc);
  if (!dc) return nullptr;
  // Starts as a memory DC and becomes a metafile DC here; once meta is set, the Meta functions
  // record its calls.
  dc->kind = DcKind::Metafile;
  dc->meta = std::make_shared<MetaRecorder>();
  if (file) {
    dc->meta->file = file;
    // Only the name is noted now. CloseMetaFile opens the file, so a bad path shows up there.
    dc->meta->disk = true;
  }
  Recorders().insert(dc->meta.get());
  return hdc;
}

HMETAFILE CloseMetaFile(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc || !dc->meta) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Shares ownership of the recorder, because its file name is still needed after DeleteDC has
  // removed the DC.
  std::shared_ptr<MetaRecorder> m = dc->meta;
  std::vector<uint8_t> bytes = Finish(*m);
  DeleteDC(hdc);
  if (m->disk) {
    FILE* f = std::fopen(m->file.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing writes out buffered data and can fail too, so its result counts as part of the
    // write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
      // Nothing partly written is left behind. The DC is gone by now as well, so the recording
      // cannot be closed a second time.
      std::remove(m->file.c_str());
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  // A metafile written to disk also keeps its bytes in memory, so its handle works without reading
  // the file.
  uintptr_t h = NewHandleValue();
  Metafiles()[h] = std::move(bytes);
  return reinterpret_cast<HMETAFILE>(h);
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer) {
  auto it = Metafiles().find(reinterpret_cast<uintptr_t>(metafile));
  if (it == Metafiles().end()) return 0;
  UINT n = static_cast<UINT>(it->second.size());
  // Without a buffer the call only tells the size needed. A buffer that is too small gets nothing
  // and gives 0. The handle stays valid either way.
  if (!buffer) return n;
  if (size < n) return 0;
  std::memcpy(buffer, it->second.data(), n);
  return n;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  if (!data || size < 18) return nullptr;
  auto word = [&](size_t i) { return static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)); };
  uint32_t total = word(3) | (uint32_t{word(4)} << 16);
  // Accepts header types 1 and 2, a header of 9 words and the two format versions. The size is
  // doubled in 64 bits, since 0x80000000 words would wrap to 0 in 32.
  if ((word(0) != 1 && word(0) != 2) || word(1) != 9 || (word(2) != 0x0300 && word(2) != 0x0100) ||
      uint64_t{total} * 2 > size)
    return nullptr;
  uintptr_t h = NewHandleValue();
  // Keeps as many bytes as the header announces; anything after them in data is dropped.
  Metafiles()[h] = std::vector<uint8_t>(data, data + size_t{total} * 2);
  return reinterpret_cast<HMETAFILE>(h);
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
  return Metafiles().erase(reinterpret_cast<uintptr_t>(metafile)) ? TRUE : FALSE;
}

HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file) {
  auto it = Metafiles().find(reinterpret_cast<uintptr_t>(metafile));
  if (it == Metafiles().end()) return nullptr;
  // A copy of its own, since adding the new entry below may rehash the map and invalidate the
  // iterator.
  const std::vector<uint8_t> bytes = it->second;
  if (file) {
    // Written whole or not at all: a failed write removes what it began.
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return nullptr;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write.
    if (std::fclose(f) != 0 || !written) {
      std::remove(file);
      return nullptr;
    }
  }
  uintptr_t h = NewHandleValue();
  Metafiles()[h] = bytes;
  return reinterpret_cast<HMETAFILE>(h);
}
