// Device output: graphics drawn into outside DCs, bitmaps, metafile
// pictures and packed DIBs; the DIB helpers, brush bitmap files and the
// stock-object tests.
#include "render/device_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/graphic.h"
#include "gdi/gdi.h"
#include "modlx/app.h"
#include "modlx/device.h"
#include "modlx/draw.h"
#include "modlx/extents.h"
#include "modlx/heap.h"
#include "modlx/regen.h"
#include "render/viewport.h"
#include "win/memory.h"

namespace qv::engine {

namespace {

bool IsStockOf(HGDIOBJ object, std::initializer_list<int> indexes) {
  // A null handle is turned away first, so it cannot match a stock index for which GetStockObject
  // returns null.
  if (!object) return false;
  for (int i : indexes)
    if (object == GetStockObject(i)) return true;
  return false;
}

// Puts the value together byte by byte, low byte first, so p needs no alignment.
uint32_t U32(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint64_t RowBytes(int64_t width, int bits) {
  // Rows are padded to whole 32-bit units. Nine pixels at 24 bits are 216 bits, which take 7 units
  // or 28 bytes.
  return (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
}

// The header fields, from an info or a core header; false for a header
// that breaks the rules.
bool ReadHeader(const uint8_t* p, size_t size, DibLayout* out) {
  if (size < 12) return false;
  DibLayout d{};
  // The first field gives the header's own size and decides the layout: 12 for a core header with
  // 16-bit fields, 40 for an info header. Other sizes are refused.
  d.header_size = U32(p);
  uint32_t clr_used = 0, compression = 0, size_image = 0;
  int planes;
  if (d.header_size == 12) {
    d.width = U16(p + 4);
    d.height = U16(p + 6);
    planes = U16(p + 8);
    d.bits = U16(p + 10);
  } else if (d.header_size == 40) {
    if (size < 40) return false;
    d.width = static_cast<int32_t>(U32(p + 4));
    // Read as signed, so a top-down image with its negative height fails the range check below.
    // Code after this can count on rows stored bottom-up.
    d.height = static_cast<int32_t>(U32(p + 8));
    planes = U16(p + 12);
    d.bits = U16(p + 14);
    compression = U32(p + 16);
    size_image = U32(p + 20);
    clr_used = U32(p + 32);
  } else {
    return false;
  }
  // With both sides at most 32767 and at most 32 bits a pixel, the 64-bit image size below cannot
  // overflow.
  if (d.width < 1 || d.width > 32767 || d.height < 1 || d.height > 32767 || planes != 1) return false;
  if ((d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24 && d.bits != 32) || compression != 0)
    return false;
  uint32_t most = d.bits <= 8 ? 1u << d.bits : 256;
  // A core header has a full table up to 8 bits and none above. An info header uses its own count
  // if it gives one and follows the same rule otherwise: 4 bits with a count of 0 means 16
  // entries.
  d.colours = d.header_size == 12 ? (d.bits <= 8 ? most : 0) : clr_used ? clr_used : (d.bits <= 8 ? most : 0);
  if (d.colours > most) return false;
  uint64_t image = RowBytes(d.width, d.bits) * static_cast<uint64_t>(d.height);
  if (image > kMaxDibImage) return false;
  // A declared image size may be zero or larger than the rows need, but not smaller. image_bytes
  // is the computed size either way.
  if (size_image != 0 && size_image < image) return false;
  d.image_bytes = static_cast<size_t>(image);
  // Table entries take 3 bytes after a core header and 4 after an info header.
  d.table_bytes = size_t{d.colours} * (d.header_size == 12 ? 3 : 4);
  // The total is what the header calls for. Whether that many bytes are present is for the caller
  // to test, as DibCheck does.
  d.total = d.header_size + d.table_bytes + d.image_bytes;
  *out = d;
  return true;
}

void* NewBlock(size_t size) {
  // The allocator takes a signed 32-bit size, so larger requests fail here instead of wrapping
  // round. This also lets callers return the size as int32_t.
  if (size > static_cast<size_t>(INT32_MAX)) return nullptr;
  void* b = MODLXNewEx(static_cast<int32_t>(size));
  if (b) std::memset(b, 0, size);
  return b;
}

// The extents to fit: the graphic's, or the union of the matching
// children's; the mask the draw uses comes back in *draw_mask.
struct Fit {
  Extents* extents = nullptr;
  // Borrowed pointers into the graphic's child list; the destructor disposes of the extents alone.
  std::vector<GraphicRecord*> children;
  bool each = false;
  int32_t mask = 0;
  ~Fit() { ExtentsDispose(&extents); }
};

bool Matches(GraphicRecord* g, int32_t mask) {
  // Every bit of the mask has to be set in the flags, so a mask of 0 matches any graphic.
  return (static_cast<int32_t>(g->header.flags) & mask) == mask;
}

bool MakeFit(GraphicRecord* g, int32_t mask, Fit* f) {
  f->extents = ExtentsNewEx();
  if (!f->extents) return false;
  // Set before anything is added. GraphicMakeBitmap takes extents that are still dirty afterwards
  // as nothing to draw.
  ExtentsSetDirty(f->extents, 1);
  if (mask & GRAPHIC_SELECTED) {
    f->each = true;
    // Children are picked by the full mask, selected bit included, but are drawn with that bit
    // removed.
    f->mask = mask & ~GRAPHIC_SELECTED;
    GraphicRecord* c = g->first_child;
    for (int32_t i = 0; c && i < 1 << 30; ++i) {
      if (Matches(c, mask)) {
        f->children.push_back(c);
        ExtentsAddGraphic(f->extents, c);
      }
      c = c->next;
      // The child list may be a ring, so reaching the first child again ends the walk, as a null
      // link does.
      if (c == g->first_child) break;
    }
  } else {
    f->mask = mask;
    ExtentsAddGraphic(f->extents, g);
  }
  return true;
}

void DrawFit(GraphicRecord* g, const Fit& f, const Matrix* m, Viewport* v, int32_t mode) {
  if (!f.each) {
    GraphicDrawEx2(g, m, v, mode, f.mask);
    return;
  }
  for (GraphicRecord* c : f.children) GraphicDrawEx2(c, nullptr, v, mode, f.mask);
}

AppRecord* AppOf(GraphicRecord* g) {
  // A graphic that yields no application falls back to the current one, so the result can still be
  // null; DetailRaised accepts that.
  AppRecord* app = GraphicGetApp(g);
  return app ? app : AppGetCurrentApp();
}

// Raises the application's regen detail by bits 0-3 for its lifetime.
class DetailRaised {
 public:
  explicit DetailRaised(AppRecord* app) : app_(app) {
    // Adds the low four bits to the present detail and keeps what the setter returns, to hand it
    // back in the destructor. With no application both steps are skipped.
    if (app_) old_ = RegenMethodSetDetail(app_, 0, RegenMethodGetDetail(app_, 0) | 0xF);
  }
  ~DetailRaised() {
    if (app_) RegenMethodSetDetail(app_, 0, old_);
  }
  // A copy would restore the detail a second time when it is destroyed, so copying is ruled out.
  DetailRaised(const DetailRaised&) = delete;
  DetailRaised& operator=(const DetailRaised&) = delete;

 private:
  AppRecord* app_;
  int32_t old_ = 0;
};

HGLOBAL MetaFilePict(GraphicRecord* g, DrawingRecord* d, int32_t width, int32_t height,
                     int32_t children, int32_t* length) {
  if (length) *length = 0;
  // The picture's header keeps 16-bit sizes.
  if (!g || !d || width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  HDC mdc = CreateMetaFileA(nullptr);
  if (!mdc) return nullptr;
  {
    // The inner scope puts the old detail back as soon as the drawing is recorded.
    DetailRaised raised(AppOf(g));
    RECT r{0, 0, width, height};
    GraphicDrawDC(g, d, 1, children ? GRAPHIC_SELECTED : GRAPHIC_NORMAL, mdc, &r, nullptr, 0);
  }
  // Closing ends the recording DC and yields the metafile, so mdc must not be used after this.
  HMETAFILE mf = CloseMetaFile(mdc);
  if (!mf) return nullptr;
  // The call without a buffer returns the size; the second call has to deliver exactly that many
  // bytes before a block is allocated.
  UINT n = GetMetaFileBitsEx(mf, 0, nullptr);
  std::vector<uint8_t> bits(n);
  HGLOBAL pict = nullptr;
  if (n && GetMetaFileBitsEx(mf, n, bits.data()) == n) pict = GlobalAlloc(GMEM_MOVEABLE, size_t{n} + 8);
  if (pict) {
    auto* p = static_cast<uint8_t*>(GlobalLock(pict));
    // The block starts with four 16-bit words: mapping mode, width, height and a zero where the
    // metafile handle would be. They are stored low byte first, so a width of 300 becomes 2C 01.
    // The metafile bits follow at byte 8.
    const uint16_t head[4] = {MM_ANISOTROPIC, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0};
    for (int i = 0; i < 4; ++i) {
      p[2 * i] = static_cast<uint8_t>(head[i]);
      p[2 * i + 1] = static_cast<uint8_t>(head[i] >> 8);
    }
    std::memcpy(p + 8, bits.data(), n);
    GlobalUnlock(pict);
    if (length) *length = static_cast<int32_t>(n + 8);
  }
  // The block holds its own copy of the bits, so the metafile goes in either case. The caller owns
  // the returned block.
  DeleteMetaFile(mf);
  return pict;
}

}  // namespace

// Stock handles are shared by the process, so comparing handles is enough to recognise one.
bool IsStockPen(HGDIOBJ object) { return IsStockOf(object, {BLACK_PEN, NULL_PEN, WHITE_PEN}); }
bool IsStockBrush(HGDIOBJ object) {
  return IsStockOf(object, {BLACK_BRUSH, DKGRAY_BRUSH, GRAY_BRUSH, NULL_BRUSH, LTGRAY_BRUSH, WHITE_BRUSH});
}
bool IsStockFont(HGDIOBJ object) {
  return IsStockOf(object, {ANSI_FIXED_FONT, ANSI_VAR_FONT, DEVICE_DEFAULT_FONT, OEM_FIXED_FONT,
                            SYSTEM_FONT, SYSTEM_FIXED_FONT});
}

bool DibCheck(const void* dib, size_t size, DibLayout* out) {
  DibLayout d;
  // Accepts a block that is longer than the header calls for, but not a shorter one. out stays
  // untouched on failure.
  if (!dib || !ReadHeader(static_cast<const uint8_t*>(dib), size, &d) || d.total > size) return false;
  if (out) *out = d;
  return true;
}

// Returns a block with a 40-byte header, 4-byte table entries and the pixel rows, whichever header
// the file has. The caller releases it with MODLXDisposeEx, as ReadBrushBitmapFile does.
void* DibReadFile(const char* file, int32_t* size) {
  if (size) *size = 0;
  if (!file) return nullptr;
  FILE* f = std::fopen(file, "rb");
  if (!f) return nullptr;
  // Closes the file on each of the early returns below.
  struct Closer {
    FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  std::fseek(f, 0, SEEK_END);
  long file_size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  // Twelve bytes is the smallest header there is. A failed ftell gives -1 and ends here too.
  if (file_size < 12) return nullptr;
  uint8_t fh[14] = {};
  uint64_t bits_offset = 0;
  long info_at = 0;
  // With the bitmap mark in front, a 14-byte file header comes first and holds the offset of the
  // pixel bits at byte 10. Without it the file is read as a bare DIB from its first byte.
  if (std::fread(fh, 1, 14, f) == 14 && U16(fh) == 0x4D42) {
    bits_offset = U32(fh + 10);
    info_at = 14;
  }
  std::fseek(f, info_at, SEEK_SET);
  uint8_t ih[40] = {};
  size_t got = std::fread(ih, 1, 40, f);
  if (got < 12) return nullptr;
  DibLayout d;
  // Passes the byte count really read, so an info header cut off by the end of the file is
  // refused.
  if (!ReadHeader(ih, got, &d)) return nullptr;
  // The block always has an info header; a core header is widened.
  uint8_t info[40] = {};
  if (d.header_size == 12) {
    auto put32 = [&](int at, uint32_t v) {
      for (int i = 0; i < 4; ++i) info[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Info header fields by offset: size at 0, width at 4, height at 8, planes at 12, bits at 14
    // and colour count at 32. One byte is enough for the bits, which are 32 at most.
    put32(0, 40);
    put32(4, static_cast<uint32_t>(d.width));
    put32(8, static_cast<uint32_t>(d.height));
    info[12] = 1;
    info[14] = static_cast<uint8_t>(d.bits);
    put32(32, d.colours);
  } else {
    std::memcpy(info, ih, 40);
  }
  // Missing image size and colour count are filled in.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) info[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  if (U32(info + 20) == 0) put32(20, static_cast<uint32_t>(d.image_bytes));
  // An 8-bit image with a count of 0 gets 256 here; a 24-bit image without a table keeps 0.
  if (U32(info + 32) == 0) put32(32, d.colours);
  const size_t table = size_t{d.colours} * 4;
  // Worked out anew instead of taken from d.total, because a widened core header and its table
  // need more room than they took in the file.
  const size_t total = 40 + table + d.image_bytes;
  if (bits_offset != 0 && bits_offset >= static_cast<uint64_t>(file_size)) return nullptr;
  auto* block = static_cast<uint8_t*>(NewBlock(total));
  if (!block) return nullptr;
  std::memcpy(block, info, 40);
  // The colour table follows the header (core entries are 3 bytes).
  std::fseek(f, info_at + static_cast<long>(d.header_size), SEEK_SET);
  // The colour table follows the header. A 3-byte core entry gets a zero fourth byte; if the file
  // ends early, the remaining entries stay zero.
  for (uint32_t i = 0; i < d.colours; ++i) {
    uint8_t e[4] = {};
    size_t n = d.header_size == 12 ? 3 : 4;
    if (std::fread(e, 1, n, f) != n) break;
    e[3] = 0;
    std::memcpy(block + 40 + 4 * i, e, 4);
  }
  // Without an offset the pixel bits are taken from right behind the colour table, where the reads
  // above stopped.
  if (bits_offset != 0) std::fseek(f, static_cast<long>(bits_offset), SEEK_SET);
  // Pixel bits in pieces; a short file leaves the rest zero.
  size_t done = 0;
  while (done < d.image_bytes) {
    size_t piece = std::min<size_t>(32768, d.image_bytes - done);
    size_t n = std::fread(block + 40 + table + done, 1, piece, f);
    done += n;
    if (n < piece) break;
  }
  if (size) *size = static_cast<int32_t>(total);
  return block;
}

void* BrushPatternFromDib(const void* dib, int32_t size, int32_t* out_size) {
  if (out_size) *out_size = 0;
  DibLayout d;
  if (size <= 0 || !DibCheck(dib, static_cast<size_t>(size), &d)) return nullptr;
  const auto* src = static_cast<const uint8_t*>(dib);
  // An image of at most 8 by 8 is copied as it is, core header or not, without bytes that trail
  // the DIB.
  if (d.width <= 8 && d.height <= 8) {
    void* copy = NewBlock(d.total);
    if (!copy) return nullptr;
    std::memcpy(copy, src, d.total);
    if (out_size) *out_size = static_cast<int32_t>(d.total);
    return copy;
  }
  // To be cut down, the image must reach 8 in both directions, so 4 by 16 is refused. The header
  // must be an info header, because the fields patched below lie at its offsets.
  if (d.width < 8 || d.height < 8 || d.header_size != 40) return nullptr;
  const size_t src_row = static_cast<size_t>(RowBytes(d.width, d.bits));
  const size_t row = static_cast<size_t>(RowBytes(8, d.bits));
  const size_t head = d.header_size + d.table_bytes;
  const size_t total = head + 8 * row;
  auto* out = static_cast<uint8_t*>(NewBlock(total));
  if (!out) return nullptr;
  std::memcpy(out, src, head);
  // The last 8 rows of the block are the top 8 rows of the image.
  const uint8_t* bits = src + head + src_row * static_cast<size_t>(d.height - 8);
  // Copies the start of each row, which holds the leftmost 8 pixels. The width of at least 8
  // ensures that a source row is no shorter than the new one.
  for (int r = 0; r < 8; ++r) std::memcpy(out + head + row * r, bits + src_row * r, row);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The copied header still describes the large image; width, height and image size are set to the
  // cut-down pattern.
  put32(4, 8);
  put32(8, 8);
  put32(20, static_cast<uint32_t>(8 * row));
  if (out_size) *out_size = static_cast<int32_t>(total);
  return out;
}

HBITMAP DeviceBitmapFromDib(HDC dc, const void* dib, int32_t size) {
  DibLayout d;
  // A metafile DC is refused before the block is examined.
  if (!dc || GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) return nullptr;
  if (size <= 0 || !DibCheck(dib, static_cast<size_t>(size), &d)) return nullptr;
  const auto* p = static_cast<const uint8_t*>(dib);
  // The pixel bits begin right behind header and colour table. The new bitmap belongs to the
  // caller, who deletes it with DeleteObject.
  return CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(p), CBM_INIT,
                        p + d.header_size + d.table_bytes, reinterpret_cast<const BITMAPINFO*>(p),
                        DIB_RGB_COLORS);
}

void* ReadBrushBitmapFile(const char* file, int32_t* size) {
  int32_t dib_size = 0;
  void* dib = DibReadFile(file, &dib_size);
  if (!dib) {
    if (size) *size = 0;
    return nullptr;
  }
  void* pattern = BrushPatternFromDib(dib, dib_size, size);
  // The pattern is a separate block even when the image was small enough to copy whole, so the
  // file's block can go. BrushPatternFromDib has already set size, to 0 if it failed.
  MODLXDisposeEx(dib);
  return pattern;
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API void MODLX_CALL GraphicDrawDC(GraphicRecord* graphic, DrawingRecord* drawing,
                                        int32_t mode, int32_t mask, HDC dc, const RECT* rect,
                                        Viewport* viewport, int32_t) {
  if (!graphic || !drawing || !dc || !rect) return;
  // A viewport handed in is set up for this draw and stays the caller's; one made here is disposed
  // of at the end.
  Viewport* v = viewport ? viewport : ViewportNewEx();
  if (!v) return;
  // A DC that reports no resolution would leave the new viewport without one, so the screen's
  // value is used.
  if (!viewport && GetDeviceCaps(dc, LOGPIXELSX) == 0) {
    HDC screen = GetDC(nullptr);
    ViewportSetLOGPIXELSX(v, GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
  }
  ViewportSetMultiView(v, 0);
  // The rectangle passes on its size alone; its left and top are dropped.
  RECT r{0, 0, rect->right - rect->left, rect->bottom - rect->top};
  ViewportSetRect(v, &r);
  // Lives until the function returns, so the extents outlast a viewport that is disposed of here.
  Fit fit;
  if (MakeFit(graphic, mask, &fit) && ViewportSetExtents(v, fit.extents, 7)) {
    ViewportSetDrawing(v, drawing);
    ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
    DrawFit(graphic, fit, nullptr, v, mode);
  }
  if (!viewport) ViewportDispose(&v);
}

MODLX_API HBITMAP MODLX_CALL GraphicMakeBitmap(GraphicRecord* graphic, DrawingRecord* drawing,
                                               int32_t mode, int32_t mask, int32_t width,
                                               int32_t height, int32_t screen_compatible,
                                               Viewport* viewport, int32_t, const Matrix* matrix) {
  if (!graphic || !drawing || width <= 0 || height <= 0) return nullptr;
  Viewport* v = viewport ? viewport : ViewportNewEx();
  if (!v) return nullptr;
  ViewportSetMultiView(v, 0);
  RECT r{0, 0, width, height};
  ViewportSetRect(v, &r);
  Fit fit;
  // If nothing could be measured or the viewport refuses the extents, the caller still gets a
  // bitmap, which is then plain white.
  bool accepted = MakeFit(graphic, mask, &fit) && !ExtentsGetDirty(fit.extents) &&
                  ViewportSetExtents(v, fit.extents, 3);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // A new memory DC holds a monochrome bitmap, so asking for one compatible with mem gives one bit
  // per pixel. Colour needs the screen DC.
  HBITMAP bitmap = mem ? CreateCompatibleBitmap(screen_compatible ? screen : mem, width, height) : nullptr;
  HGDIOBJ old = bitmap ? SelectObject(mem, bitmap) : nullptr;
  // Covers a failed DC, a failed bitmap and a failed selection. A bitmap that exists but could not
  // be selected is deleted here.
  if (!old) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  } else {
    // A new bitmap has undefined contents, so the background is painted before anything is drawn.
    PatBlt(mem, 0, 0, width, height, WHITENESS);
    if (accepted) {
      DetailRaised raised(AppOf(graphic));
      ViewportSetDrawing(v, drawing);
      ViewportSetGDIStuff(v, nullptr, mem, MM_TEXT, 1);
      ViewportAttachDC(v);
      v->palette_realised = screen_compatible ? 1 : 0;
      DrawFit(graphic, fit, matrix, v, mode | 0x100);
      ViewportDetachDC(v);
      // Takes the memory DC out of the viewport before it is deleted below; a caller's viewport
      // would otherwise keep a dead handle.
      ViewportSetGDIStuff(v, nullptr, nullptr, MM_TEXT, 1);
    }
    // The bitmap has to leave the DC before it is returned, since GDI allows it in one DC at a
    // time and GetDIBits expects it unselected.
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  if (!viewport) ViewportDispose(&v);
  return bitmap;
}

MODLX_API int32_t MODLX_CALL GraphicDrawDCBitmap(GraphicRecord* graphic, DrawingRecord* drawing,
                                                 int32_t mode, int32_t mask, HDC dc,
                                                 const RECT* rect, int32_t screen_compatible) {
  if (!dc || !rect) return 0;
  // The differences are taken in 64 bits: from -1 to 2147483647 is 2147483648, which does not fit
  // in 32 bits and is refused on the next line.
  const int64_t w = int64_t{rect->right} - rect->left, h = int64_t{rect->bottom} - rect->top;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return 0;
  HBITMAP bitmap = GraphicMakeBitmap(graphic, drawing, mode, mask, static_cast<int32_t>(w),
                                     static_cast<int32_t>(h), screen_compatible, nullptr, 0, nullptr);
  if (!bitmap) return 0;
  HDC mem = CreateCompatibleDC(nullptr);
  int32_t ok = 0;
  if (mem) {
    HGDIOBJ old = SelectObject(mem, bitmap);
    if (old) {
      ok = BitBlt(dc, rect->left, rect->top, static_cast<int>(w), static_cast<int>(h), mem, 0, 0, SRCCOPY) ? 1 : 0;
      // The bitmap is taken out of the DC first, because GDI does not delete a bitmap that is
      // still selected.
      SelectObject(mem, old);
    }
    DeleteDC(mem);
  }
  DeleteObject(bitmap);
  return ok;
}

MODLX_API HGLOBAL MODLX_CALL GraphicMakeMetaFilePictDirect(GraphicRecord* graphic,
                                                           DrawingRecord* drawing, int32_t width,
                                                           int32_t height, int32_t children,
                                                           int32_t* length) {
  return MetaFilePict(graphic, drawing, width, height, children, length);
}

MODLX_API HGLOBAL MODLX_CALL GraphicMakeMetaFilePictIndirect(GraphicRecord* graphic,
                                                             DrawingRecord* drawing, int32_t width,
                                                             int32_t height, int32_t children,
                                                             int32_t* length) {
  return MetaFilePict(graphic, drawing, width, height, children, length);
}

MODLX_API HGLOBAL MODLX_CALL GraphicMakeDIB(GraphicRecord* graphic, DrawingRecord* drawing,
                                            int32_t width, int32_t height,
                                            int32_t screen_compatible, int32_t children,
                                            int32_t* size) {
  if (size) *size = 0;
  HBITMAP bitmap = GraphicMakeBitmap(graphic, drawing, 1, children ? GRAPHIC_SELECTED : GRAPHIC_NORMAL,
                                     width, height, screen_compatible, nullptr, 0, nullptr);
  if (!bitmap) return nullptr;
  // A bit count of 0 keeps the bitmap's own depth. The DIB is a copy, so the bitmap can be deleted
  // whether or not this worked.
  HGLOBAL dib = DibFromBitmap(bitmap, BI_RGB, 0, nullptr, size);
  DeleteObject(bitmap);
  return dib;
}

MODLX_API HGLOBAL MODLX_CALL DibFromBitmap(HBITMAP bitmap, DWORD compression,
                                           int32_t bits_per_pixel, HPALETTE palette,
                                           int32_t* size) {
  if (size) *size = 0;
  BITMAP bm{};
  // GetObject returns the bytes it wrote, so a handle of another kind fails this comparison.
  if (!bitmap || GetObject(bitmap, sizeof bm, &bm) != sizeof bm) return nullptr;
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  // A bit count of 0 asks for the bitmap's own depth, planes times bits per pixel.
  h.biBitCount = static_cast<WORD>(bits_per_pixel ? bits_per_pixel : bm.bmPlanes * bm.bmBitsPixel);
  h.biCompression = compression;
  HDC screen = GetDC(nullptr);
  const bool palette_device = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  HPALETTE old_palette = SelectPalette(screen, palette, FALSE);
  if (!palette_device) old_palette = nullptr;
  RealizePalette(screen);
  // The colour count in h is still 0, so the table size follows from the depth: 8 bits give 256
  // entries or 1024 bytes, and 24 bits give none.
  const size_t table = PaletteSize(&h);
  HGLOBAL block = GlobalAlloc(GHND, sizeof h + table);
  bool ok = false;
  if (block) {
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    std::memcpy(p, &h, sizeof h);
    auto* info = reinterpret_cast<BITMAPINFO*>(p);
    // Without a buffer GetDIBits only fills in the header, including the image size if it reports
    // one.
    ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, info, DIB_RGB_COLORS) != 0;
    uint64_t image = info->bmiHeader.biSizeImage;
    // With no size reported, the plain row size is used. Compressed rows can come out longer than
    // plain ones, so they get half as much again: 100 by 100 at 8 bits is 10000 bytes, raised to
    // 15000.
    if (image == 0) {
      image = RowBytes(bm.bmWidth, info->bmiHeader.biBitCount) * static_cast<uint64_t>(bm.bmHeight);
      if (compression != BI_RGB) image = image * 3 / 2;
    }
    // Unlocked so that the block may move when it grows. p and info are stale from here on and are
    // fetched again below.
    GlobalUnlock(block);
    const uint64_t total = sizeof h + table + image;
    if (ok && total <= kMaxDibImage) {
      HGLOBAL grown = GlobalReAlloc(block, static_cast<size_t>(total), GMEM_MOVEABLE | GMEM_ZEROINIT);
      ok = grown != nullptr;
      // When growing fails, the old block is still valid and block still names it, so it is freed
      // below.
      if (grown) block = grown;
    } else {
      ok = false;
    }
    if (ok) {
      p = static_cast<uint8_t*>(GlobalLock(block));
      info = reinterpret_cast<BITMAPINFO*>(p);
      // The second call writes the colour table into info and the rows behind it.
      ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), p + sizeof h + table, info,
                     DIB_RGB_COLORS) != 0;
      GlobalUnlock(block);
      if (ok && size) *size = static_cast<int32_t>(total);
    }
    if (!ok) {
      GlobalFree(block);
      block = nullptr;
    }
  }
  if (old_palette) SelectPalette(screen, old_palette, FALSE);
  ReleaseDC(nullptr, screen);
  return block;
}

MODLX_API HBITMAP MODLX_CALL BitmapFromDib(HGLOBAL dib, HDC dc, HPALETTE palette,
                                           const SIZE* size, int32_t keep_aspect) {
  auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
  DibLayout d;
  // The size comes from the memory manager and may exceed what was asked for, which DibCheck
  // allows.
  if (!p || !DibCheck(p, GlobalSize(dib), &d)) {
    if (p) GlobalUnlock(dib);
    return nullptr;
  }
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(p);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
  const uint8_t* bits = p + d.header_size + d.table_bytes;
  const bool stretch = size && size->cx != d.width && size->cy != d.height;
  HDC screen = nullptr;
  // Stretching works against the screen even if the caller gave a DC. screen stays null when the
  // caller's DC is used, so that only a DC obtained here is released.
  if (stretch || !dc) {
    screen = GetDC(nullptr);
    dc = screen;
  }
  HBITMAP result = nullptr;
  if (!stretch) {
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    // The palette must be realised before the bitmap is made, as the pixels are matched to colours
    // at that moment.
    if (palette) RealizePalette(dc);
    result = CreateDIBitmap(dc, header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    if (old) SelectPalette(dc, old, FALSE);
  } else if (size->cx > 0 && size->cy > 0) {
    HDC mem = CreateCompatibleDC(dc);
    result = mem ? CreateCompatibleBitmap(dc, size->cx, size->cy) : nullptr;
    HGDIOBJ old = result ? SelectObject(mem, result) : nullptr;
    if (old) {
      if (palette) SelectPalette(mem, palette, FALSE);
      // Leaves white bars where an image with kept proportions does not cover the bitmap.
      PatBlt(mem, 0, 0, size->cx, size->cy, WHITENESS);
      int64_t x = 0, y = 0, w = size->cx, h = size->cy;
      if (keep_aspect) {
        // Compares the proportions by cross products, in 64 bits to avoid overflow. A 200 by 100
        // image in a 100 by 100 target fails the test, so h becomes 100 * 100 / 200 = 50 and the
        // image is centred at y = 25.
        if (int64_t{d.width} * size->cy < int64_t{d.height} * size->cx) w = int64_t{d.width} * size->cy / d.height;
        else h = int64_t{d.height} * size->cx / d.width;
        x = (size->cx - w) / 2;
        y = (size->cy - h) / 2;
      }
      const int lines = StretchDIBits(mem, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                                      static_cast<int>(h), 0, 0, d.width, d.height, bits, info,
                                      DIB_RGB_COLORS, SRCCOPY);
      SelectObject(mem, old);
      // Zero scan lines means the copy failed. The bitmap is already out of the DC at this point
      // and can be deleted.
      if (lines == 0) {
        DeleteObject(result);
        result = nullptr;
      }
    } else if (result) {
      DeleteObject(result);
      result = nullptr;
    }
    if (mem) DeleteDC(mem);
  }
  if (screen) ReleaseDC(nullptr, screen);
  GlobalUnlock(dib);
  return result;
}

MODLX_API HPALETTE MODLX_CALL CreateDibPalette(HGLOBAL dib) {
  auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
  DibLayout d;
  HPALETTE result = nullptr;
  if (p && DibCheck(p, GlobalSize(dib), &d) && d.header_size == 40) {
    // An image without a colour table gets 256 entries, which stay zero from the buffer's initial
    // fill. ReadHeader allows at most 256 colours, so the count fits in a WORD.
    const uint32_t n = d.colours ? d.colours : 256;
    // LOGPALETTE already contains one entry, so the buffer is one entry larger than needed.
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * n, 0);
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(n);
    for (uint32_t i = 0; i < d.colours; ++i) {
      const uint8_t* q = p + 40 + 4 * i;
      // DIB entries are stored blue, green, red, while PALETTEENTRY starts with red.
      lp->palPalEntry[i] = PALETTEENTRY{q[2], q[1], q[0], 0};
    }
    result = CreatePalette(lp);
  }
  if (p) GlobalUnlock(dib);
  return result;
}

MODLX_API int32_t MODLX_CALL DibNumColors(const void* header) {
  if (!header) return 0;
  // Reads straight from the header without a length, so the caller must pass a complete one. A
  // count given in an info header wins over the one that follows from the depth.
  const auto* p = static_cast<const uint8_t*>(header);
  int bits;
  if (U32(p) == 12) {
    bits = U16(p + 10);
  } else {
    const uint32_t used = U32(p + 32);
    if (used) return static_cast<int32_t>(used);
    bits = U16(p + 14);
  }
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    // Depths above 8 bits carry their colours in the pixels and need no table.
    default: return 0;
  }
}

MODLX_API uint16_t MODLX_CALL PaletteSize(const void* header) {
  if (!header) return 0;
  const int32_t n = DibNumColors(header);
  // Size in bytes: 256 colours take 768 after a core header and 1024 after an info header.
  // DibFromBitmap places the pixel bits by this value.
  return static_cast<uint16_t>(n * (U32(static_cast<const uint8_t*>(header)) == 12 ? 3 : 4));
}
