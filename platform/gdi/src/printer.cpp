// Printer DCs: a page bitmap at the printer's resolution, written into a
// PDF file (Cairo) page by page.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstring>

#include "gdi/headless.h"
#include "internal.h"
#include "win/system.h"

namespace qv::gdi::detail {

// State of one printer DC. pdf is set from StartDocA until EndDoc or AbortDoc, and in_page is true
// only while in_doc is. The job owns the Cairo surface and releases it if a document is still open
// at the end.
struct PrinterJob {
  std::string output;  // the PDF file
  int32_t width = 0, height = 0, dpi = 300;
  std::shared_ptr<Bitmap> page;
  cairo_surface_t* pdf = nullptr;
  bool in_doc = false, in_page = false;
  int32_t pages = 0;
  ~PrinterJob() {
    if (pdf) cairo_surface_destroy(pdf);
  }
};

namespace {

void ClearPage(PrinterJob& j) { std::fill(j.page->surface.px.begin(), j.page->surface.px.end(), 0xFFFFFF); }

bool WritePage(PrinterJob& j) {
  if (!j.pdf) return false;
  const Surface& s = j.page->surface;
  // RGB24 still takes four bytes a pixel, matching the page's pixels. Cairo may pad its rows, so
  // they are copied one at a time by stride.
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return false;
  }
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or it
  // may paint stale content.
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  for (int32_t y = 0; y < s.height; ++y)
    std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, s.px.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width),
                static_cast<size_t>(s.width) * 4);
  cairo_surface_mark_dirty(img);
  cairo_t* cr = cairo_create(j.pdf);
  // PDF units are points, 72 to the inch. At 300 dpi the scale is 0.24, so 2550 pixels span 612
  // points.
  double k = 72.0 / j.dpi;
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(img);
  return ok;
}

}  // namespace

// The pointer leads into the job's page bitmap, so it holds only as long as that page does.
Surface* PrinterSurface(Dc& dc) { return dc.printer ? &dc.printer->page->surface : nullptr; }

int PrinterCaps(Dc& dc, int index) {
  // INT32_MIN means there is no printer answer for this index, which keeps it apart from real
  // values such as -1 for NUMCOLORS.
  if (!dc.printer) return INT32_MIN;
  const PrinterJob& j = *dc.printer;
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case LOGPIXELSX: case LOGPIXELSY: return j.dpi;
    case HORZRES: return j.width;
    case VERTRES: return j.height;
    // Pixels to millimetres: 2550 at 300 dpi is 215.9 before rounding.
    case HORZSIZE: return RoundToInt(j.width * 25.4 / j.dpi);
    case VERTSIZE: return RoundToInt(j.height * 25.4 / j.dpi);
    case BITSPIXEL: return 24;
    case NUMCOLORS: return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
             RC_STRETCHBLT | RC_STRETCHDIB;
    default: return INT32_MIN;
  }
}

void PrinterDcGone(Dc& dc) {
  if (!dc.printer) return;
  // A document left open is finished with what it has.
  if (dc.printer->pdf) cairo_surface_finish(dc.printer->pdf);
  dc.printer.reset();
}

}  // namespace qv::gdi::detail

using namespace qv::gdi::detail;

namespace {
Dc* PrinterDc(HDC hdc) {
  Dc* dc = FindDc(hdc);
  return dc && dc->printer ? dc : nullptr;
}
}  // namespace

namespace qv::gdi {

HDC CreatePdfPrinterDC(const std::string& pdf_path, int32_t width, int32_t height, int32_t dpi) {
  // The product is taken in 64 bits so it can't overflow before it is compared with the pixel
  // limit.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      int64_t{width} * height > kMaxBitmapPixels || dpi <= 0 || dpi > 4800) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Starts as an ordinary memory DC and becomes a printer one when its kind and job are set, with
  // the page already white.
  HDC hdc = CreateCompatibleDC(nullptr);
  Dc* dc = FindDc(hdc);
  if (!dc) return nullptr;
  auto job = std::make_shared<PrinterJob>();
  job->output = pdf_path;
  job->width = width;
  job->height = height;
  job->dpi = dpi;
  job->page = std::make_shared<Bitmap>();
  job->page->name = "page";
  job->page->surface.width = width;
  job->page->surface.height = height;
  job->page->surface.px.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFF);
  dc->kind = DcKind::Printer;
  dc->printer = job;
  return hdc;
}

int32_t PrinterPagesWritten(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  return dc ? dc->printer->pages : 0;
}

}  // namespace qv::gdi

// Driver and device names are ignored. Without an output path the job has none, and StartDocA then
// needs lpszOutput.
HDC CreateDCA(LPCSTR, LPCSTR, LPCSTR output, const void*) {
  // US Letter at 300 dots per inch.
  return qv::gdi::CreatePdfPrinterDC(output ? output : "", 2550, 3300, 300);
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || dc->printer->in_doc) return 0;
  PrinterJob& j = *dc->printer;
  // A path given here replaces the stored one and stays for later documents on the same DC.
  if (info && info->lpszOutput) j.output = info->lpszOutput;
  if (j.output.empty()) return 0;
  // The page size is given in points: 2550 by 3300 at 300 dpi makes 612 by 792.
  j.pdf = cairo_pdf_surface_create(j.output.c_str(), j.width * 72.0 / j.dpi, j.height * 72.0 / j.dpi);
  if (cairo_surface_status(j.pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(j.pdf);
    j.pdf = nullptr;
    return 0;
  }
  j.in_doc = true;
  // Reset here and not in EndDoc, so PrinterPagesWritten still answers after the document is
  // closed.
  j.pages = 0;
  return 1;
}

int StartPage(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !dc->printer->in_doc || dc->printer->in_page) return 0;
  // Wipes whatever was drawn between pages, so each page starts white.
  ClearPage(*dc->printer);
  dc->printer->in_page = true;
  return 1;
}

int EndPage(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !dc->printer->in_page) return 0;
  PrinterJob& j = *dc->printer;
  // Cleared before writing, so a page that fails to write is still closed, though not counted.
  j.in_page = false;
  if (!WritePage(j)) return 0;
  ++j.pages;
  ClearPage(j);
  return 1;
}

int EndDoc(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !dc->printer->in_doc) return 0;
  PrinterJob& j = *dc->printer;
  // A page left open is written first, so its drawing reaches the file.
  if (j.in_page) EndPage(hdc);
  // Finishing writes out the rest of the PDF. The status is read after that, to catch late write
  // errors, and before the surface is destroyed.
  cairo_surface_finish(j.pdf);
  bool ok = cairo_surface_status(j.pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(j.pdf);
  j.pdf = nullptr;
  j.in_doc = false;
  return ok ? 1 : 0;
}

int AbortDoc(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !dc->printer->in_doc) return 0;
  PrinterJob& j = *dc->printer;
  // Destroying the surface completes and closes the file, so removal has to come after it.
  cairo_surface_destroy(j.pdf);
  j.pdf = nullptr;
  j.in_doc = j.in_page = false;
  std::remove(j.output.c_str());
  return 1;
}
