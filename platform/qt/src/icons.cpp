// A window's icon as the Qt window's icon: the icon the window was given
// (WM_SETICON) or its class's, drawn by the core on black and on white so
// that the pixels the mask leaves clear come out transparent.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "gdi/headless.h"
#include "gdi/uidraw.h"
#include "peer.h"
#include "win/message.h"

namespace qv::qt::detail {

namespace {

constexpr int kSide = 32;

std::vector<uint32_t> DrawnOn(HICON icon, int background) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, kSide, kSide};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(background)));
  DrawIcon(dc, 0, 0, icon);
  std::vector<uint32_t> px = qv::gdi::CopyPixels(dc);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return px;
}

}  // namespace

HICON WindowIcon(HWND window) {
  auto icon = reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_BIG, 0));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtr(window, GCLP_HICON));
  return icon;
}

QIcon IconImage(HICON icon) {
  if (!icon) return {};
  const std::vector<uint32_t> black = DrawnOn(icon, BLACK_BRUSH), white = DrawnOn(icon, WHITE_BRUSH);
  if (black.size() != static_cast<size_t>(kSide * kSide) || white.size() != black.size()) return {};
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const size_t i = static_cast<size_t>(y * kSide + x);
      // Where the background shows through, the two drawings differ.
      image.setPixel(x, y, black[i] == white[i] ? (0xFF000000u | black[i]) : 0u);
    }
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace qv::qt::detail
