// Drawing a drawing file's thumbnail: packed DIBs and metafile pictures
// (16-bit and 32-bit layouts) fitted into a rectangle, each checked
// before it is read (against the bytes present when the size is known,
// against its headers' own fields when not), and the white bitmap made of
// a metafile picture.
#include <cstdint>
#include <cstring>

#include "gdi/dib_check.h"
#include "modlx/device.h"
#include "propsheet/summary.h"

namespace {

constexpr uint16_t kRealizePalette = 0x0035;
constexpr uint32_t kFormatMetafilePict = 3, kFormatDib = 8;
constexpr size_t kUnknownSize = SIZE_MAX;

bool UsableRect(const RECT* r) { return r && r->right > r->left && r->bottom > r->top; }

// Shrinks the rectangle to the picture's aspect, centred.
void FitAspect(RECT* r, double w, double h) {
  const double W = static_cast<double>(r->right) - r->left, H = static_cast<double>(r->bottom) - r->top;
  if (H * w > W * h) {
    const auto height = static_cast<LONG>(W * h / w);
    r->top += (static_cast<LONG>(H) - height) / 2;
    r->bottom = r->top + height;
  } else if (W * h > H * w) {
    const auto width = static_cast<LONG>(H * w / h);
    r->left += (static_cast<LONG>(W) - width) / 2;
    r->right = r->left + width;
  }
}

int32_t DrawDib(const void* dib, size_t avail, HDC dc, const RECT* rect, bool keep_aspect) {
  if (!dib || !dc || !UsableRect(rect)) return 0;
  qv::gdi::PackedDibLayout layout;
  if (!qv::gdi::CheckPackedDib(dib, avail, &layout)) return 0;
  RECT r = *rect;
  if (keep_aspect) FitAspect(&r, layout.width, layout.height);
  const auto* info = static_cast<const BITMAPINFO*>(dib);
  const auto* bits = static_cast<const uint8_t*>(dib) + layout.header + PaletteSize(dib);
  return StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, layout.width, layout.height,
                       bits, info, DIB_RGB_COLORS, SRCCOPY);
}

int16_t S16(const uint8_t* p, size_t i) { return static_cast<int16_t>(p[2 * i] | p[2 * i + 1] << 8); }
int32_t S32(const uint8_t* p, size_t i) {
  uint32_t v = 0;
  std::memcpy(&v, p + 4 * i, 4);
  return static_cast<int32_t>(v);
}

int32_t DrawPicture(const void* picture, size_t avail, HDC dc, const RECT* rect, bool keep_aspect) {
  if (!picture || !dc || !UsableRect(rect) || avail < 8) return 0;
  const auto* p = static_cast<const uint8_t*>(picture);
  // The 16-bit layout has a positive width in its second word or a
  // handle in its fourth; the 32-bit one keeps zeros there.
  const bool narrow = S16(p, 1) > 0 || S16(p, 3) != 0;
  const size_t head = narrow ? 8 : 16;
  if (avail < head) return 0;
  const int32_t x_ext = narrow ? S16(p, 1) : S32(p, 1), y_ext = narrow ? S16(p, 2) : S32(p, 2);
  if (x_ext <= 0 || y_ext <= 0) return 0;
  const uint8_t* bits = p + head;
  if (avail - head < 18 || S16(bits, 0) != 1) return 0;  // a memory metafile only
  size_t size = 0;
  // Without a size the header's total is taken for the bytes present.
  const size_t present = avail == kUnknownSize
                             ? 2 * size_t{static_cast<uint16_t>(S16(bits, 3)) |
                                          static_cast<uint32_t>(static_cast<uint16_t>(S16(bits, 4))) << 16}
                             : avail - head;
  if (!qv::gdi::CheckMetafileBits(bits, present, &size)) return 0;
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), bits);
  if (!metafile) return 0;
  RECT r = *rect;
  if (keep_aspect) FitAspect(&r, x_ext, y_ext);
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, x_ext, y_ext, nullptr);
  SetViewportOrgEx(dc, r.left, r.top, nullptr);
  SetViewportExtEx(dc, r.right - r.left, r.bottom - r.top, nullptr);
  const BOOL played = EnumMetaFile(dc, metafile, MetaEnumProc, 0);
  RestoreDC(dc, saved);
  DeleteMetaFile(metafile);
  return played ? 1 : 0;
}

}  // namespace

ATTRSHEET_API int32_t DrawDIB(const void* dib, HDC dc, const RECT* rect, int32_t keep_aspect) {
  return DrawDib(dib, kUnknownSize, dc, rect, keep_aspect != 0);
}

ATTRSHEET_API int32_t DrawMetaFilePict(const void* picture, HDC dc, const RECT* rect, int32_t keep_aspect) {
  return DrawPicture(picture, kUnknownSize, dc, rect, keep_aspect != 0);
}

ATTRSHEET_API int32_t DrawThumbnail(const qv::ole::SummaryThumbnail* thumbnail, HDC dc, const RECT* rect) {
  if (!thumbnail || thumbnail->size == 0 || !thumbnail->data || thumbnail->marker != -1 || !thumbnail->format)
    return 0;
  switch (thumbnail->format[0]) {
    case kFormatMetafilePict: return DrawPicture(thumbnail->data, thumbnail->size, dc, rect, true);
    case kFormatDib: return DrawDib(thumbnail->data, thumbnail->size, dc, rect, true) != 0 ? 1 : 0;
    default: return 0;
  }
}

ATTRSHEET_API int32_t MetaEnumProc(HDC dc, HANDLETABLE* table, METARECORD* record, int32_t objects, LPARAM) {
  // Drawing a thumbnail never realises a palette.
  if (record && record->rdFunction != kRealizePalette)
    PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
  return 1;
}

ATTRSHEET_API HBITMAP CreateBitmapFromMetaFilePict(const void* picture, SIZE size) {
  if (!picture) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = mem ? CreateCompatibleBitmap(screen, size.cx, size.cy) : nullptr;
  if (bitmap) {
    HGDIOBJ old = SelectObject(mem, bitmap);
    if (old) {
      PatBlt(mem, 0, 0, size.cx, size.cy, WHITENESS);
      const RECT all{0, 0, size.cx, size.cy};
      DrawMetaFilePict(picture, mem, &all, 1);
      SelectObject(mem, old);
    } else {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
  }
  if (mem) DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bitmap;
}
