// The metafile's bitmap records as OLE graphics: the DIB records' bitmaps
// copied into packed DIBs in global memory, META_STRETCHBLT's device bitmap
// decoded from its published layout into one, each checked by the engine's
// DIB check and handed to the application's OLE handler.
#include <cstring>
#include <new>
#include <vector>

#include "gdi/gdi.h"
#include "modlx/app_palette.h"
#include "modlx/device.h"
#include "modlx/kinds.h"
#include "win/memory.h"
#include "wmf_reader.h"

namespace wmf {

namespace {

// A moveable global block holding the bytes; null when it cannot be made.
HGLOBAL GlobalCopy(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// True when the record has the published form without a bitmap.
bool WithoutBitmap(const Record& r) { return r.size_words == (r.function >> 8) + 3u; }

}  // namespace

// META_DIBBITBLT, META_DIBSTRETCHBLT and META_STRETCHDIB: the DIB from byte
// `at`, the destination's height, width, y and x from byte `dest`.  A bit
// count other than 1, 4, 8 or 24 gives -7; a header, colour table or image
// outside the record, a width or height outside 1 to 32767 or more colours
// than the bit count has gives -3.
int32_t WmfReader::DibRecord(const Record& r, size_t at, size_t dest) {
  const Bytes& p = r.params;
  if (WithoutBitmap(r) || p.size() <= at) return 1;
  if (!p.Has(at, 40)) return kReadError;
  const uint16_t bits = p.U16(at + 14);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return kUnknown;
  const int32_t width = static_cast<int32_t>(p.U32(at + 4)), height = static_cast<int32_t>(p.U32(at + 8));
  if (width <= 0 || width > 32767 || height <= 0 || height > 32767) return kReadError;
  // The colour table has its published size: biClrUsed entries when set.
  const uint32_t used = p.U32(at + 32);
  const uint64_t most = bits == 24 ? 256 : (1ull << bits);
  const uint64_t table = used != 0 ? used : bits == 24 ? 0 : most;
  if (table > most) return kReadError;
  const uint64_t row = 4 * ((static_cast<uint64_t>(width) * bits + 31) / 32);
  const uint64_t image = row * static_cast<uint64_t>(height);
  if (!p.Has(at + 40, 4 * table + image)) return kReadError;
  std::vector<uint8_t> dib;
  try {
    dib.assign(p.data() + at, p.data() + at + 40 + 4 * table + image);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  HGLOBAL block = GlobalCopy(dib);
  if (!block) return kNoMemory;
  return PlaceBitmap(block, p.S16(dest + 6), p.S16(dest + 4), p.S16(dest + 2), p.S16(dest));
}

// META_STRETCHBLT with its device bitmap (the published layout: the
// destination at bytes 12 to 18, then the bitmap's type, width, height,
// bytes per row, planes and bits per pixel from byte 20 and its rows, top
// row first, from byte 30).  One plane of 1, 4, 8 or 24 bits is decoded;
// one bit is black and white, 4 and 8 bits take their colours from the
// application's palette (the stock palette without one); anything else
// gives -7.
int32_t WmfReader::StretchBlt(const Record& r) {
  const Bytes& p = r.params;
  if (WithoutBitmap(r)) return 1;
  if (!p.Has(20, 10)) return kReadError;
  const int16_t width = p.S16(22), height = p.S16(24);
  const uint16_t stride = p.U16(26);
  const uint8_t planes = p.Byte(28), bits = p.Byte(29);
  if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return kUnknown;
  if (width <= 0 || height <= 0) return kReadError;
  const uint64_t need = (static_cast<uint64_t>(width) * bits + 7) / 8;
  if (stride < need || !p.Has(30, static_cast<uint64_t>(stride) * height)) return kReadError;
  const uint32_t colours = bits == 24 ? 0 : 1u << bits;
  const size_t row = 4 * ((static_cast<size_t>(width) * bits + 31) / 32);
  std::vector<uint8_t> dib;
  try {
    dib.assign(40 + 4 * static_cast<size_t>(colours) + row * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  Put32(dib, 0, 40);
  Put32(dib, 4, static_cast<uint32_t>(width));
  Put32(dib, 8, static_cast<uint32_t>(height));
  dib[12] = 1;
  dib[14] = bits;
  Put32(dib, 20, static_cast<uint32_t>(row * static_cast<size_t>(height)));
  Put32(dib, 32, colours);
  if (bits == 1) {
    const uint8_t white[4] = {255, 255, 255, 0};
    std::memcpy(dib.data() + 44, white, 4);
  } else if (colours) {
    HPALETTE palette = app_ ? AppGetPalette(app_) : nullptr;
    if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    std::vector<PALETTEENTRY> entries(colours);
    const UINT got = palette ? GetPaletteEntries(palette, 0, colours, entries.data()) : 0;
    for (UINT i = 0; i < got; ++i) {
      uint8_t* q = dib.data() + 40 + 4 * static_cast<size_t>(i);
      q[0] = entries[i].peBlue, q[1] = entries[i].peGreen, q[2] = entries[i].peRed;
    }
  }
  // The device bitmap's rows run top down, the DIB's bottom up.
  uint8_t* image = dib.data() + 40 + 4 * static_cast<size_t>(colours);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(image + row * static_cast<size_t>(height - 1 - y), p.data() + 30 + static_cast<size_t>(stride) * y,
                static_cast<size_t>(need));
  HGLOBAL block = GlobalCopy(dib);
  if (!block) return kNoMemory;
  return PlaceBitmap(block, p.S16(18), p.S16(16), p.S16(14), p.S16(12));
}

// The packed DIB into a new OLE graphic over the destination; the block is
// released here in every case.  A DIB the engine's check refuses, or that
// the OLE handler does not take, gives -8.
int32_t WmfReader::PlaceBitmap(HGLOBAL dib, int16_t x, int16_t y, int16_t width, int16_t height) {
  // The engine's DIB check (it answers a palette only for a sound DIB).
  if (HPALETTE checked = CreateDibPalette(dib)) {
    DeleteObject(checked);
  } else {
    GlobalFree(dib);
    return kOleError;
  }
  CompletePath();
  GraphicRecord* target = container_ ? container_ : DrawingGetRootGraphic(drawing_);
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_OLE, nullptr, 1);
  if (!g || !target || !GraphicAdd(target, g)) {
    if (g) GraphicDispose(&g);
    GlobalFree(dib);
    return kNoMemory;
  }
  if (GraphicGetKindData(g)) OleGraphicSetApp(g, GraphicGetApp(target));
  auto coordinate = [](double v) { return static_cast<double>(static_cast<int16_t>(static_cast<int32_t>(v))); };
  const int32_t set = OleGraphicSetBitmap(g, dib, coordinate(X(x)), coordinate(Y(y)),
                                          coordinate(X(static_cast<int16_t>(x + width))),
                                          coordinate(Y(static_cast<int16_t>(y + height))));
  GlobalFree(dib);
  if (set <= 0) {
    GraphicDelete(target, g);
    GraphicDispose(&g);
    return kOleError;
  }
  GraphicDelete(target, g);
  GraphicAdd(holder_, g);
  last_added_ = g;
  ++added_;
  return 1;
}

}  // namespace wmf
