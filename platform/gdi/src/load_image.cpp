// Pictures from resources and files: LoadBitmap and LoadImage's bitmaps
// (packed DIBs through CreateDIBitmap), LoadIcon and LoadImage's icons and
// cursors (platform/win's icon resource reader), the standard icons, the
// system's OBM_ bitmaps, and LoadImage's black-and-white and shared loads.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "gdi/headless.h"
#include "gdi/icon.h"
#include "gdi/uidraw.h"
#include "win/icon_resource.h"
#include "win/metrics.h"
#include "win/resource.h"
#include "win/system.h"

namespace {

// Takes the DIB from its header on, without a file header. ReadPackedDib gives the offsets of the
// colour table (d.palette) and of the pixels (d.bits) within data. The caller owns the bitmap
// returned.
HBITMAP FromPackedDib(const void* data, size_t size) {
  qv::win::PackedDib d;
  if (!qv::win::ReadPackedDib(data, size, &d)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  // A core header is widened to an info header with an RGBQUAD table.
  std::vector<uint8_t> info;
  // A table starting at byte 12 means a 12-byte core header with 3-byte colours. With 16 colours
  // the pixels start at 12 + 48 = 60, so (60 - 12) / 3 gives 16 back and info takes 40 + 64 = 104
  // bytes.
  if (d.palette == 12) {
    const size_t colours = (d.bits - d.palette) / 3;
    info.assign(sizeof(BITMAPINFOHEADER) + colours * 4, 0);
    // Fields left at zero matter too: biCompression 0 is BI_RGB, and biClrUsed 0 means a full
    // table for the bit count.
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = d.width;
    h.biHeight = d.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(d.bit_count);
    std::memcpy(info.data(), &h, sizeof h);
    // Both table formats store blue, green, red in that order, so three bytes are copied and the
    // fourth keeps its zero.
    for (size_t c = 0; c < colours; ++c) std::memcpy(&info[sizeof h + c * 4], p + d.palette + c * 3, 3);
  } else {
    // Copies all that precedes the pixels. The vector also gives the header aligned storage, which
    // a DIB starting 14 bytes into a file need not have.
    info.assign(p, p + d.bits);
  }
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT, p + d.bits,
                             reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return b;
}

// An empty file succeeds with an empty string, so callers must check the length before looking at
// the contents.
bool ReadWhole(const char* path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // Pictures are small: anything over 64 MiB is refused rather than read.
  f.seekg(0, std::ios::end);
  const std::streamoff n = f.tellg();
  if (n < 0 || n > (std::streamoff{1} << 26)) return false;
  f.seekg(0);
  out->assign(static_cast<size_t>(n), '\0');
  // A short read sets the stream's fail bit and so gives false, though *out already has its full
  // length by then.
  return static_cast<bool>(f.read(out->data(), n));
}

// An icon or cursor file: the 6-byte directory, 16-byte entries with each
// image's size and offset; the image nearest the size.
HICON FromIconFile(const std::string& file, bool cursor, int cx, int cy) {
  // Reads little-endian values byte by byte, so alignment does not matter. Neither helper checks
  // bounds: each use has to follow a size check that covers it.
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(file[at]) | (static_cast<uint8_t>(file[at + 1]) << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  // The second word is the file's type, 1 for icons and 2 for cursors; a file of the other type is
  // refused.
  if (file.size() < 6 || u16(0) != 0 || u16(2) != (cursor ? 2u : 1u)) return nullptr;
  const uint32_t count = u16(4);
  // Ensures that the whole directory lies in the file before the loop reads it. A 38-byte file has
  // room for (38 - 6) / 16 = 2 entries.
  if (!count || (file.size() - 6) / 16 < count) return nullptr;
  long best_score = -1;
  size_t best = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = 6 + 16 * i;
    // Width and height take one byte each in an entry, where 0 stands for 256.
    const int w = static_cast<uint8_t>(file[e]) ? static_cast<uint8_t>(file[e]) : 256;
    const int h = static_cast<uint8_t>(file[e + 1]) ? static_cast<uint8_t>(file[e + 1]) : 256;
    const long score = std::labs(static_cast<long>(w) - cx) + std::labs(static_cast<long>(h) - cy);
    // The strict comparison lets the earlier entry win a tie: for 32 by 32, a 16 by 16 and a 48 by
    // 48 image both score 32. Colour depth plays no part.
    if (best_score < 0 || score < best_score) best_score = score, best = e;
  }
  const uint32_t bytes = u32(best + 8), offset = u32(best + 12);
  // Comparing with the space left after offset avoids the sum offset + bytes, which could wrap in
  // 32 bits.
  if (offset > file.size() || bytes > file.size() - offset) return nullptr;
  std::string image;
  // A cursor's hot spot is in bytes 4 to 7 of its directory entry. A cursor resource has those two
  // words in front of the image, so they are put there for ParseIconImage.
  if (cursor) {
    image.push_back(file[best + 4]);
    image.push_back(file[best + 5]);
    image.push_back(file[best + 6]);
    image.push_back(file[best + 7]);
  }
  image.append(file, offset, bytes);
  qv::win::CursorImage img;
  if (!qv::win::ParseIconImage(image.data(), image.size(), cursor, &img)) return nullptr;
  // Icons carry no hot spot of their own and get their centre.
  if (!cursor) img.hot_x = img.width / 2, img.hot_y = img.height / 2;
  return reinterpret_cast<HICON>(qv::win::NewCursor(std::move(img)));
}

// The standard icons, 32 by 32 in colour: the application's window, the
// error's red disc with a cross, the question's and the information's blue
// discs, the warning's yellow triangle, the logo's four panes.
qv::win::CursorImage StandardIcon(uintptr_t id) {
  constexpr int n = 32;
  qv::win::CursorImage img;
  img.width = img.height = n;
  img.hot_x = img.hot_y = n / 2;
  // Starts fully transparent: AND bits set, XOR bits and colours zero. Only pixels passed to set
  // become opaque.
  img.and_mask.assign(4 * n, 0xFF);
  img.xor_mask.assign(4 * n, 0);
  img.colour.assign(n * n, 0);
  // Clears the pixel's AND bit and stores its colour; a colour other than black sets the XOR bit
  // too. Masks have 4 bytes a row, leftmost pixel in the top bit: pixel (10, 2) is bit 0x20 of
  // byte 9.
  auto set = [&](int x, int y, uint32_t c) {
    img.and_mask[static_cast<size_t>(y * 4 + x / 8)] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    if (c) img.xor_mask[static_cast<size_t>(y * 4 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    img.colour[static_cast<size_t>(y * n + x)] = c;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distance from the centre, which lies between pixels 15 and 16 in both directions.
      const double d = std::hypot(x - 15.5, y - 15.5);
      switch (id) {
        case 32513:  // IDI_HAND
          if (d < 14) set(x, y, (std::abs(x - y) < 3 || std::abs(x + y - 31) < 3) && d < 10 ? 0xFFFFFF : 0xC00000);
          break;
        case 32514:  // IDI_QUESTION
        case 32516:  // IDI_ASTERISK
          if (d < 14) {
            const bool mark = id == 32516 ? (x >= 14 && x <= 17 && ((y >= 7 && y <= 10) || (y >= 13 && y <= 24)))
                                          : (x >= 14 && x <= 17 && ((y >= 21 && y <= 24) || (y >= 9 && y <= 17)));
            set(x, y, mark ? 0xFFFFFF : 0x0040C0);
          }
          break;
        case 32515:  // IDI_EXCLAMATION
          // The triangle widens by half a pixel on each side per row, from two pixels (15 and 16)
          // in row 3 to 28 pixels (2 to 29) in row 29.
          if (y >= 3 && y <= 29 && std::abs(x - 15.5) <= (y - 3) / 2.0 + 0.5)
            set(x, y, x >= 14 && x <= 17 && ((y >= 10 && y <= 21) || (y >= 24 && y <= 27)) ? 0 : 0xFFD800);
          break;
        case 32517:  // IDI_WINLOGO
          // Leaving out columns and rows 15 and 16 makes the transparent gap between the panes.
          if (x >= 2 && x < 30 && y >= 2 && y < 30 && x != 15 && x != 16 && y != 15 && y != 16)
            set(x, y, x < 16 ? (y < 16 ? 0xE00000 : 0x0000E0) : (y < 16 ? 0x00A000 : 0xE0C000));
          break;
        default:  // IDI_APPLICATION: a window with its title bar
          if (x >= 2 && x < 30 && y >= 4 && y < 28) {
            const bool edge = x == 2 || x == 29 || y == 4 || y == 27;
            set(x, y, edge ? 0 : y < 9 ? 0x0A246A : 0xFFFFFF);
          }
          break;
      }
    }
  return img;
}

// Black or white by brightness (the weights of the eye's response).
uint32_t BlackOrWhite(uint32_t c) {
  const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  // The weights add up to 1000, so the brightness stays within 0 to 255. Pure green gives 149 and
  // turns white, pure red gives 76 and turns black.
  return (r * 299 + g * 587 + b * 114) / 1000 >= 128 ? 0xFFFFFFu : 0u;
}

// A bitmap's pixels as a new monochrome bitmap; the colour one is freed.
HBITMAP Monochrome(HBITMAP colour) {
  BITMAP bm{};
  // A null handle or one that is not a bitmap comes back as it was, and nothing is freed.
  if (!colour || GetObject(colour, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return colour;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, colour);
  const std::vector<uint32_t> px = qv::gdi::CopyPixels(mem);
  // The bitmap has to leave the DC before DeleteObject below, since a selected bitmap cannot be
  // deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  // Rows of whole 16-bit words, set bits white.
  const int stride = (bm.bmWidth + 15) / 16 * 2;
  // CreateBitmap expects rows padded to 16 bits: a width of 17 gives (17 + 15) / 16 * 2 = 4 bytes
  // a row.
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * static_cast<size_t>(bm.bmHeight), 0);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      if (BlackOrWhite(px[static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidth) + static_cast<size_t>(x)]))
        bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  HBITMAP mono = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, bits.data());
  // The colour bitmap goes even if CreateBitmap failed, so callers may use only the returned
  // handle.
  DeleteObject(colour);
  return mono;
}

// Replaces the icon by a black-and-white one and destroys the one passed in, so a shared icon must
// be copied first. The masks are carried over unchanged, which keeps the transparent parts. An
// unknown handle is returned as it is.
HICON MonochromeIcon(HICON icon) {
  const qv::win::CursorImage* image = qv::win::FindCursor(reinterpret_cast<HCURSOR>(icon));
  if (!image) return icon;
  // Copied before DestroyIcon, because image points at the record of the icon being destroyed.
  qv::win::CursorImage copy = *image;
  for (uint32_t& c : copy.colour) c = BlackOrWhite(c);
  DestroyIcon(icon);
  return reinterpret_cast<HICON>(qv::win::NewCursor(std::move(copy)));
}

// The system's bitmaps, drawn by the user-interface calls into a new bitmap.
HBITMAP SystemBitmap(uintptr_t id) {
  struct Arrow {
    uintptr_t id;
    UINT state;
  };
  static const Arrow kArrows[] = {
      {OBM_UPARROW, DFCS_SCROLLUP},   {OBM_DNARROW, DFCS_SCROLLDOWN},   {OBM_LFARROW, DFCS_SCROLLLEFT},
      {OBM_RGARROW, DFCS_SCROLLRIGHT}, {OBM_UPARROWD, DFCS_SCROLLUP | DFCS_PUSHED},
      {OBM_DNARROWD, DFCS_SCROLLDOWN | DFCS_PUSHED}, {OBM_LFARROWD, DFCS_SCROLLLEFT | DFCS_PUSHED},
      {OBM_RGARROWD, DFCS_SCROLLRIGHT | DFCS_PUSHED}, {OBM_UPARROWI, DFCS_SCROLLUP | DFCS_INACTIVE},
      {OBM_DNARROWI, DFCS_SCROLLDOWN | DFCS_INACTIVE}, {OBM_LFARROWI, DFCS_SCROLLLEFT | DFCS_INACTIVE},
      {OBM_RGARROWI, DFCS_SCROLLRIGHT | DFCS_INACTIVE}, {OBM_COMBO, DFCS_SCROLLCOMBOBOX},
      {OBM_MNARROW, DFCS_SCROLLRIGHT | DFCS_FLAT},
  };
  int w = 0, h = 0;
  const Arrow* arrow = nullptr;
  for (const Arrow& a : kArrows)
    if (a.id == id) arrow = &a;
  if (arrow) {
    w = GetSystemMetrics(SM_CXVSCROLL);
    h = GetSystemMetrics(SM_CYVSCROLL);
  } else if (id == OBM_CHECK) {
    w = h = 13;
  } else if (id == OBM_CHECKBOXES) {
    w = 4 * 13, h = 3 * 13;
  } else {
    // Tells LoadBitmap that the number is no system bitmap; the error code is set there.
    return nullptr;
  }
  HDC screen = GetDC(nullptr);
  // Made to match the screen, because a new memory DC holds a monochrome bitmap and one made to
  // match it would be monochrome too.
  HBITMAP b = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, b);
  RECT all{0, 0, w, h};
  if (arrow) {
    DrawFrameControl(mem, &all, DFC_SCROLL, arrow->state);
  } else if (id == OBM_CHECK) {
    // A black tick on white.
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT face{-3, -3, 16, 16};  // the check box's mark without its frame
    DrawFrameControl(mem, &face, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_FLAT | DFCS_MONO);
  } else {
    const UINT kinds[] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
    const UINT states[] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
    // A system colour index plus one serves as a brush handle; the one added keeps index 0 apart
    // from a null brush.
    FillRect(mem, &all, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_3DFACE + 1)));
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) {
        // Rows are the kinds of button, columns their states, in cells of 13 by 13. Row 1, column
        // 3 is the pressed and checked radio button at (39, 13) to (52, 26).
        RECT cell{col * 13, row * 13, col * 13 + 13, row * 13 + 13};
        DrawFrameControl(mem, &cell, DFC_BUTTON, kinds[row] | states[col]);
      }
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return b;
}

// What LR_SHARED hands out again: by module, name, type, size and flags.
struct SharedKey {
  HINSTANCE module;
  std::string name;  // "#<ordinal>" for an ordinal
  UINT type;
  int cx, cy;
  UINT flags;
  // All fields take part, so one icon asked for at 16 by 16 and at 32 by 32 has two entries.
  bool operator<(const SharedKey& o) const {
    return std::tie(module, name, type, cx, cy, flags) < std::tie(o.module, o.name, o.type, o.cx, o.cy, o.flags);
  }
};
std::map<SharedKey, HANDLE>& Shared() {
  // Allocated once and kept until the process ends, so no static destructor can remove it while it
  // is still in use.
  static auto* m = new std::map<SharedKey, HANDLE>;
  return *m;
}
// A caller may have destroyed a handle that the table still lists, so LoadImage checks it here
// before handing it out again.
bool Alive(HANDLE h, UINT type) {
  if (type == IMAGE_BITMAP) return GetObjectType(h) == OBJ_BITMAP;
  return qv::win::FindCursor(reinterpret_cast<HCURSOR>(h)) != nullptr;
}

// Does one load without LoadImage's own table or flags. The size matters only for icons and
// cursors of a module: bitmaps come at their own size, and the standard images through LoadIcon
// and LoadCursor.
HANDLE LoadOnce(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy) {
  const bool cursor = type == IMAGE_CURSOR;
  if (type == IMAGE_BITMAP) return LoadBitmap(module, name);
  if (!module) return cursor ? reinterpret_cast<HANDLE>(LoadCursor(nullptr, name)) : reinterpret_cast<HANDLE>(LoadIcon(nullptr, name));
  return qv::win::LoadIconResource(module, name, cursor, cx, cy);
}

}  // namespace

HICON LoadIcon(HINSTANCE module, LPCSTR name) {
  if (module) return qv::win::LoadIconResource(module, name, false, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  // Standard icons are named by small integers cast to a pointer. IS_INTRESOURCE comes first so
  // that the address of a real string is never taken for a number.
  if (!IS_INTRESOURCE(name) || id < 32512 || id > 32517) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  static auto* made = new std::map<uintptr_t, HCURSOR>;
  // A reference into the map: assigning to h below also stores the new handle for later calls.
  HCURSOR& h = (*made)[id];
  // Shared: made again only if someone destroyed it.
  if (!h || !qv::win::FindCursor(h)) h = qv::win::NewCursor(StandardIcon(id));
  return reinterpret_cast<HICON>(h);
}

HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) {
  // System bitmaps exist only for a null module and a numeric name. Any other name without a
  // module ends in the not-found error below.
  if (!module && IS_INTRESOURCE(name)) {
    if (HBITMAP b = SystemBitmap(reinterpret_cast<uintptr_t>(name))) return b;
  }
  HRSRC r = module ? FindResource(module, name, RT_BITMAP) : nullptr;
  if (!r) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return FromPackedDib(LockResource(LoadResource(module, r)), SizeofResource(module, r));
}

HANDLE LoadImage(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  const bool cursor = type == IMAGE_CURSOR;
  if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // LR_DEFAULTSIZE wins over a size passed in, and a zero is filled in for each direction
  // separately. For bitmaps cx and cy stay as passed.
  if (type != IMAGE_BITMAP && (cx == 0 || (flags & LR_DEFAULTSIZE))) cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
  if (type != IMAGE_BITMAP && (cy == 0 || (flags & LR_DEFAULTSIZE))) cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
  // This branch returns before the shared table is reached, so a picture from a file is loaded
  // anew on each call, even with LR_SHARED.
  if (flags & LR_LOADFROMFILE) {
    std::string file;
    if (!name || IS_INTRESOURCE(name) || !ReadWhole(name, &file)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    HANDLE h = nullptr;
    if (type == IMAGE_BITMAP) {
      // Skips the 14-byte file header that starts with "BM"; what follows is a packed DIB, as in a
      // resource.
      if (file.size() > 14 && file[0] == 'B' && file[1] == 'M') h = FromPackedDib(file.data() + 14, file.size() - 14);
    } else {
      h = FromIconFile(file, cursor, cx, cy);
    }
    if (!h) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    if (h && (flags & LR_MONOCHROME))
      h = type == IMAGE_BITMAP ? static_cast<HANDLE>(Monochrome(static_cast<HBITMAP>(h)))
                               : static_cast<HANDLE>(MonochromeIcon(static_cast<HICON>(h)));
    return h;
  }
  // Only this flag enters the key. LR_DEFAULTSIZE has already been turned into cx and cy, so
  // asking for the default size by flag or by number finds the same entry.
  const UINT kept = flags & LR_MONOCHROME;
  SharedKey key{module, IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : std::string(name ? name : ""),
                type, cx, cy, kept};
  if (flags & LR_SHARED) {
    auto it = Shared().find(key);
    if (it != Shared().end() && Alive(it->second, type)) return it->second;
  }
  HANDLE h = LoadOnce(module, name, type, cx, cy);
  // The standard icons and cursors are shared already: a black-and-white
  // one is a copy of them.
  if (h && (flags & LR_MONOCHROME)) {
    if (type == IMAGE_BITMAP) {
      h = Monochrome(static_cast<HBITMAP>(h));
    } else {
      const qv::win::CursorImage* image = module ? nullptr : qv::win::FindCursor(static_cast<HCURSOR>(h));
      // MonochromeIcon destroys what it is given, so it gets this copy and the shared icon or
      // cursor stays valid.
      if (image) h = qv::win::NewCursor(qv::win::CursorImage(*image));
      h = MonochromeIcon(static_cast<HICON>(h));
    }
  }
  // Stored after the conversion, and only on success. This also replaces an entry whose handle is
  // no longer alive.
  if (h && (flags & LR_SHARED)) Shared()[key] = h;
  return h;
}
