// Image lists: images of one size kept as 0x00RRGGBB pixels with an
// opacity per pixel, filled from bitmaps (whole strips), masked bitmaps and
// icons, reduced to the list's colour depth, and drawn into DCs through
// device-independent bitmaps: plain, transparent (AND the mask, OR the
// image) or blended with a colour.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "comctl/imagelist.h"
#include "gdi/headless.h"
#include "win/metrics.h"
#include "win/ui.h"

// Keeps images of one size as flat arrays of colours and opacity bytes, behind a registry of live
// handles. Calls that take a handle look it up with Find, so an unknown or destroyed handle fails
// before a field is read. Bitmaps enter through ReadBitmap and AddStrip, icons through
// ImageList_ReplaceIcon, and both end in Store, which reduces colours to the list's depth. Drawing
// copies one cell out and hands it to Blit. px and opaque must both hold count * cx * cy entries,
// since readers check only the image index.
struct IMAGELIST__ {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int count = 0;
  std::vector<uint32_t> px;     // count * cx * cy, image after image
  std::vector<uint8_t> opaque;  // 1 where the pixel is drawn
  // CLR_NONE makes a masked image draw transparently even without ILD_TRANSPARENT; another colour
  // fills its transparent pixels.
  COLORREF bk = CLR_NONE;
};

namespace {

// The set is made on first use and not deleted, so it still works while static objects are torn
// down at exit.
std::set<IMAGELIST__*>& Lists() {
  static auto* s = new std::set<IMAGELIST__*>;
  return *s;
}

// The handle is only compared with the registered addresses, not followed, so null or a destroyed
// list gives null.
IMAGELIST__* Find(HIMAGELIST list) {
  auto& s = Lists();
  return s.count(list) ? list : nullptr;
}

// The pixels of one image, also the step between images: a 16 by 16 list has 256, so image 2
// starts at 512.
size_t Cell(const IMAGELIST__& l) { return static_cast<size_t>(l.cx) * static_cast<size_t>(l.cy); }

// A COLORREF has red in its low byte and the stored pixels have it in bits 16 to 23, so RGB(255,
// 0, 0), 0x0000FF, becomes 0xFF0000.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The pixels of a bitmap, top row first; false when it is no bitmap.
bool ReadBitmap(HBITMAP bmp, std::vector<uint32_t>* out, int* w, int* h) {
  BITMAP bm{};
  // For a bitmap, GetObject answers the size of the BITMAP it filled; another answer means the
  // handle can't be read as one.
  if (!bmp || GetObject(bmp, sizeof bm, &bm) != static_cast<int>(sizeof bm) || bm.bmWidth < 1 || bm.bmHeight < 1)
    return false;
  // The product is taken in 64 bits so that it can't overflow before it meets the limit.
  if (static_cast<int64_t>(bm.bmWidth) * bm.bmHeight > qv::gdi::kMaxBitmapPixels) return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A positive height asks for the rows bottom first, which is why they are turned over below.
  bi.bmiHeader.biHeight = bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> rows(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
  HDC screen = GetDC(nullptr);
  const int got = GetDIBits(screen, bmp, 0, static_cast<UINT>(bm.bmHeight), rows.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // GetDIBits answers the number of rows copied; a partial copy counts as failure and leaves the
  // outputs untouched.
  if (got != bm.bmHeight) return false;
  out->assign(rows.size(), 0);
  // With three rows, y 0 takes row 2, y 1 takes row 1 and y 2 takes row 0.
  for (int y = 0; y < bm.bmHeight; ++y)  // bottom-up rows to top-down
    std::memcpy(&(*out)[static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidth)],
                &rows[static_cast<size_t>(bm.bmHeight - 1 - y) * static_cast<size_t>(bm.bmWidth)],
                static_cast<size_t>(bm.bmWidth) * sizeof(uint32_t));
  // The top byte of a 32-bit row is no colour; clearing it lets pixels compare equal to the key
  // colour in AddStrip.
  for (uint32_t& p : *out) p &= 0xFFFFFF;
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  return true;
}

// The 16 colours of the 4-bit depth.
constexpr uint32_t kSixteen[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Picks the entry with the smallest squared distance over the three channels. From the 16 colours
// 0x900000 gets 0x800000 (distance 256), not 0xFF0000 (12321). The table needs at least one entry,
// as the first is read before the loop.
uint32_t Nearest(uint32_t p, const uint32_t* table, size_t n) {
  uint32_t best = table[0];
  long long best_d = -1;
  for (size_t i = 0; i < n; ++i) {
    const long long dr = static_cast<long long>((p >> 16) & 0xFF) - ((table[i] >> 16) & 0xFF);
    const long long dg = static_cast<long long>((p >> 8) & 0xFF) - ((table[i] >> 8) & 0xFF);
    const long long db = static_cast<long long>(p & 0xFF) - (table[i] & 0xFF);
    const long long d = dr * dr + dg * dg + db * db;
    // A negative best_d means nothing is measured yet; the strict comparison gives a tie to the
    // earlier entry.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = table[i];
    }
  }
  return best;
}

// The 256 colours of the 8-bit depth: the 16 above, a 6 by 6 by 6 cube and
// a grey ramp.
const std::vector<uint32_t>& TwoFiftySix() {
  // Built at the first call and shared afterwards, so the reference handed out stays valid.
  static const std::vector<uint32_t> t = [] {
    std::vector<uint32_t> v(kSixteen, kSixteen + 16);
    // Six levels 51 apart run from 0 to 255 exactly.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          v.push_back(static_cast<uint32_t>((r * 51) << 16 | (g * 51) << 8 | (b * 51)));
    // 16 + 216 entries are in by now, so i runs from 1 to 24 and adds the greys 0x0A0A0A to
    // 0xF0F0F0.
    for (int i = 1; v.size() < 256; ++i) v.push_back(static_cast<uint32_t>(i * 10 * 0x010101));
    return v;
  }();
  return t;
}

uint32_t Reduce(const IMAGELIST__& l, uint32_t p) {
  // The mask drops the ILC_MASK bit so that only the depth is compared; a list without a depth
  // flag (ILC_COLOR) gets the 16 colours.
  switch (l.flags & 0xFEu) {
    case ILC_COLOR:
    case ILC_COLOR4: return Nearest(p, kSixteen, 16);
    case ILC_COLOR8: return Nearest(p, TwoFiftySix().data(), TwoFiftySix().size());
    case ILC_COLOR16: {
      // Keeps the top five bits and repeats the top three below them, so full intensity survives:
      // 0xFF stays 0xFF and 0x87 becomes 0x84.
      auto five = [](uint32_t c) { return ((c >> 3) << 3) | (c >> 5); };
      return five((p >> 16) & 0xFF) << 16 | five((p >> 8) & 0xFF) << 8 | five(p & 0xFF);
    }
    default: return p;
  }
}

bool HasMask(const IMAGELIST__& l) { return (l.flags & ILC_MASK) != 0; }

// Writes image `index` (count for a new one) from a source of pixels.
template <typename Pixel>
void Store(IMAGELIST__* l, int index, Pixel pixel) {
  // An index at the end grows both arrays together; callers pass count itself, so no gap of unset
  // images arises.
  if (index >= l->count) {
    l->count = index + 1;
    l->px.resize(static_cast<size_t>(l->count) * Cell(*l), 0);
    l->opaque.resize(l->px.size(), 1);
  }
  const size_t base = static_cast<size_t>(index) * Cell(*l);
  for (int y = 0; y < l->cy; ++y)
    for (int x = 0; x < l->cx; ++x) {
      uint32_t rgb = 0;
      bool op = true;
      // The source gets coordinates inside the image and may leave the defaults, black and opaque.
      pixel(x, y, &rgb, &op);
      // A list without a mask keeps each pixel opaque, whatever the source says.
      if (!HasMask(*l)) op = true;
      const size_t at = base + static_cast<size_t>(y) * static_cast<size_t>(l->cx) + static_cast<size_t>(x);
      l->px[at] = Reduce(*l, rgb);
      l->opaque[at] = op ? 1 : 0;
    }
}

// Puts the bitmap's images at `at` (appending); mask_bits or key decide
// the transparent pixels.  Answers the first index, -1 on failure.
int AddStrip(IMAGELIST__* l, int at, HBITMAP image, HBITMAP mask, bool keyed, COLORREF key, bool whole) {
  std::vector<uint32_t> px, mpx;
  int w = 0, h = 0, mw = 0, mh = 0;
  if (!ReadBitmap(image, &px, &w, &h)) return -1;
  // A mask that can't be read is treated as no mask, and the image is still added.
  const bool have_mask = mask && ReadBitmap(mask, &mpx, &mw, &mh);
  // Only full widths count: 50 pixels at cx 16 give 3 images and the last 2 columns are ignored. A
  // replacement takes just one image.
  const int n = whole ? w / l->cx : 1;
  if (n < 1) return -1;
  if (static_cast<long long>(l->count) + n > 100000) return -1;
  const uint32_t key_rgb = Rgb(key);
  // Fixed before the loop, because Store raises count with each image appended.
  const int first = at < 0 ? l->count : at;
  for (int i = 0; i < n; ++i) {
    Store(l, first + i, [&](int x, int y, uint32_t* rgb, bool* op) {
      const int sx = i * l->cx + x;
      // Where the bitmap is smaller than the image, the rest is black, and transparent when a key
      // or mask is in use.
      if (sx >= w || y >= h) {
        *rgb = 0;
        *op = !keyed && !have_mask;
        return;
      }
      *rgb = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
      if (keyed) {
        *op = *rgb != key_rgb;
      } else if (have_mask) {
        *op = !(sx < mw && y < mh && (mpx[static_cast<size_t>(y) * static_cast<size_t>(mw) + static_cast<size_t>(sx)] & 0xFFFFFF) == 0xFFFFFF);
      }
      // Transparent pixels are stored black, which is what ILD_IMAGE then shows. Without a mask
      // the key colour stays as an ordinary colour.
      if (!*op && HasMask(*l)) *rgb = 0;
    });
  }
  return first;
}

// The negative height declares the top row first, the order of px, so drawing needs no flip.
BITMAPINFO TopDown(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return bi;
}

// Copies one to one; 32-bit rows need no padding, so px must hold exactly w * h entries.
void Blit(HDC dc, int x, int y, int w, int h, const std::vector<uint32_t>& px, DWORD rop) {
  BITMAPINFO bi = TopDown(w, h);
  StretchDIBits(dc, x, y, w, h, 0, 0, w, h, px.data(), &bi, DIB_RGB_COLORS, rop);
}

// Weighs b in quarters and a with the rest, channel by channel so that no carry crosses over. 0xFF
// mixed with 0 at one quarter gives 765 / 4 = 191. b_quarters must lie in 0 to 4.
uint32_t Mix(uint32_t a, uint32_t b, int b_quarters) {
  auto ch = [&](int s) {
    const uint32_t ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
    return ((ca * static_cast<uint32_t>(4 - b_quarters) + cb * static_cast<uint32_t>(b_quarters)) / 4) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  // Refusing sizes below 1 also keeps the later divisions by cx and cy from dividing by zero.
  if (cx < 1 || cy < 1 || cx > 256 || cy > 256) return nullptr;
  auto* l = new IMAGELIST__;
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  // The initial count only reserves memory, for at most 1024 images; count itself stays 0.
  const size_t ahead = static_cast<size_t>(std::clamp(initial, 0, 1024)) * Cell(*l);
  l->px.reserve(ahead);
  l->opaque.reserve(ahead);
  (void)grow;
  Lists().insert(l);
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  IMAGELIST__* l = Find(list);
  if (!l) return FALSE;
  // Taken out of the registry before it is freed, so that Find no longer answers it.
  Lists().erase(l);
  delete l;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  IMAGELIST__* l = Find(list);
  return l ? l->count : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  IMAGELIST__* l = Find(list);
  if (!l || count > 100000) return FALSE;
  l->count = static_cast<int>(count);
  // New images are black and opaque, and a smaller count drops the last ones. px goes first, since
  // opaque takes its size from it.
  l->px.resize(static_cast<size_t>(count) * Cell(*l), 0);
  l->opaque.resize(l->px.size(), 1);
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  IMAGELIST__* l = Find(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  IMAGELIST__* l = Find(list);
  return l ? AddStrip(l, -1, image, mask, false, 0, true) : -1;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_colour) {
  IMAGELIST__* l = Find(list);
  return l ? AddStrip(l, -1, image, nullptr, true, mask_colour, true) : -1;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
  IMAGELIST__* l = Find(list);
  if (!l || index < 0 || index >= l->count) return FALSE;
  // Uses only the first image's width of the bitmap, since the last argument is false.
  return AddStrip(l, index, image, mask, false, 0, false) >= 0;
}

// Index -1 appends, any other replaces. The icon is scaled to the list's size by picking the
// nearest source pixel to the upper left, with no smoothing.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  IMAGELIST__* l = Find(list);
  if (!l || index < -1 || index >= l->count) return -1;
  const qv::win::CursorImage* ci = qv::win::FindCursor(reinterpret_cast<HCURSOR>(icon));
  if (!ci || ci->width < 1 || ci->height < 1) return -1;
  const int at = index < 0 ? l->count : index;
  // Mask rows are padded to 16 bits: a width of 17 takes 4 bytes.
  const int row = (ci->width + 15) / 16 * 2;
  Store(l, at, [&](int x, int y, uint32_t* rgb, bool* op) {
    // With a 32-wide icon in a 16-wide list, x 5 reads column 10.
    const int sx = x * ci->width / l->cx, sy = y * ci->height / l->cy;
    const size_t byte = static_cast<size_t>(sy) * static_cast<size_t>(row) + static_cast<size_t>(sx / 8);
    // The leftmost pixel is the highest bit: column 10 is bit 0x20 of byte 1.
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (sx % 8));
    // A set AND bit makes the pixel transparent. Otherwise the XOR bit picks white or black, and
    // bytes beyond a mask's end read as clear.
    const bool a = byte < ci->and_mask.size() && (ci->and_mask[byte] & bit);
    const bool xr = byte < ci->xor_mask.size() && (ci->xor_mask[byte] & bit);
    *op = !a;
    *rgb = (!a && xr) ? 0xFFFFFF : 0;
  });
  return at;
}

// Index -1 empties the list. Otherwise the images behind the removed one move down, so their
// indexes drop by one.
BOOL ImageList_Remove(HIMAGELIST list, int index) {
  IMAGELIST__* l = Find(list);
  if (!l || index < -1 || index >= l->count) return FALSE;
  if (index < 0) {
    l->count = 0;
    l->px.clear();
    l->opaque.clear();
    return TRUE;
  }
  const auto from = static_cast<std::ptrdiff_t>(static_cast<size_t>(index) * Cell(*l));
  const auto len = static_cast<std::ptrdiff_t>(Cell(*l));
  l->px.erase(l->px.begin() + from, l->px.begin() + from + len);
  l->opaque.erase(l->opaque.begin() + from, l->opaque.begin() + from + len);
  --l->count;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
  IMAGELIST__* l = Find(list);
  if (!l) return CLR_NONE;
  const COLORREF old = l->bk;
  l->bk = colour;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  IMAGELIST__* l = Find(list);
  return l ? l->bk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, UINT style) {
  IMAGELIST__* l = Find(list);
  if (!l || index < 0 || index >= l->count || !dc) return FALSE;
  // dx and dy only cut the image to its top-left part; 0 or a larger value draws it in full.
  const int w = dx > 0 ? std::min(dx, l->cx) : l->cx, h = dy > 0 ? std::min(dy, l->cy) : l->cy;
  const size_t base = static_cast<size_t>(index) * Cell(*l);
  std::vector<uint32_t> image(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::vector<uint32_t> mask(image.size());
  const COLORREF bk = background == CLR_DEFAULT ? l->bk : background;
  const bool use_mask = HasMask(*l) && !(style & ILD_IMAGE);
  // A masked image is also drawn transparent when the background comes out as CLR_NONE.
  const bool transparent = use_mask && ((style & ILD_TRANSPARENT) || bk == CLR_NONE);
  // ILD_BLEND50 is tested first and wins when both blend flags are set.
  int quarters = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 1 : 0;
  if (foreground == CLR_NONE) quarters = 0;
  const uint32_t blend = Rgb(foreground == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : foreground);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      // The source steps by the full width and the target by the cut one: with cx 16 and w 8, row
      // 1 starts at base + 16 and at 8.
      const size_t src = base + static_cast<size_t>(yy) * static_cast<size_t>(l->cx) + static_cast<size_t>(xx);
      const size_t dst = static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx);
      const bool op = !use_mask || l->opaque[src];
      // ILD_MASK draws the opacity itself, black where the image is drawn and white elsewhere; the
      // second buffer isn't needed then.
      if (style & ILD_MASK) {
        image[dst] = op ? 0 : 0xFFFFFF;
        continue;
      }
      uint32_t p = l->px[src];
      if (op && quarters) p = Mix(p, blend, quarters);
      // Black leaves the target unchanged in the OR step; an opaque draw fills with the background
      // instead.
      if (!op) p = transparent ? 0 : Rgb(bk);
      image[dst] = p;
      mask[dst] = op ? 0 : 0xFFFFFF;
    }
  if (transparent && !(style & ILD_MASK)) {
    // The mask must go first: it blacks out the opaque pixels and keeps the others, and the OR
    // then puts the image into the blacked-out places.
    Blit(dc, x, y, w, h, mask, SRCAND);
    Blit(dc, x, y, w, h, image, SRCPAINT);
  } else {
    Blit(dc, x, y, w, h, image, SRCCOPY);
  }
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
  IMAGELIST__* l = Find(list);
  if (!l || !info || index < 0 || index >= l->count) return FALSE;
  std::vector<uint32_t> image(Cell(*l)), mask(Cell(*l));
  const size_t base = static_cast<size_t>(index) * Cell(*l);
  for (size_t i = 0; i < Cell(*l); ++i) {
    image[i] = l->px[base + i];
    mask[i] = l->opaque[base + i] ? 0 : 0xFFFFFF;
  }
  HDC screen = GetDC(nullptr);
  BITMAPINFO bi = TopDown(l->cx, l->cy);
  // Each call makes two new bitmaps of just this image, so rcImage starts at 0, 0. The list keeps
  // no handle to them.
  info->hbmImage = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, image.data(), &bi, DIB_RGB_COLORS);
  info->hbmMask = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, mask.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  info->Unused1 = info->Unused2 = 0;
  info->rcImage = RECT{0, 0, l->cx, l->cy};
  return info->hbmImage && info->hbmMask;
}

namespace qv::comctl {

// Either output pointer may be null; an index or point outside the list answers false and writes
// nothing.
bool ImagePixel(HIMAGELIST list, int index, int x, int y, uint32_t* rgb, bool* opaque) {
  IMAGELIST__* l = Find(list);
  if (!l || index < 0 || index >= l->count || x < 0 || y < 0 || x >= l->cx || y >= l->cy) return false;
  const size_t at = static_cast<size_t>(index) * Cell(*l) + static_cast<size_t>(y) * static_cast<size_t>(l->cx) +
                    static_cast<size_t>(x);
  if (rgb) *rgb = l->px[at];
  if (opaque) *opaque = l->opaque[at] != 0;
  return true;
}

size_t LiveImageLists() { return Lists().size(); }

}  // namespace qv::comctl
