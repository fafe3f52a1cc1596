// WmfWriter (wmf_writer.h): the export settings, the sizing rules of "All"
// and "View", the placeable header, and the write with every restore on
// every path.
#include "wmf_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "win/files.h"
#include "win/profile.h"
#include "win/window.h"
#include "wmf_records.h"

namespace wmf {

namespace {

// Writes a drawing as a placeable metafile by redrawing it through a temporary viewport into a
// metafile held in memory. Run sets up what the redraw needs, hands the work to Produce and then
// undoes its changes whatever Produce returns. Produce takes a world area and a reference
// rectangle from the active viewport, or from the drawing's extents and the device when there is
// none, and FitOutput turns them into the output rectangle and scale. The metafile then goes
// through a temporary file into a partial file behind its header, and a rename puts that in place.
// The hook below is shared by all writers and can fail single steps.
WriterStepHook g_hook = nullptr;

bool Fails(int32_t step, DrawingRecord* drawing, Viewport* temporary = nullptr) {
  return g_hook && g_hook(step, drawing, temporary) != 0;
}

// A double truncated into 32 bits, saturating.
int32_t Saturate(double v) {
  // NaN is the one value unequal to itself. It arises in FitOutput as 0/0, when an empty reference
  // rectangle meets a non-empty area, and becomes 0.
  if (!(v == v)) return 0;
  // The limits are tested before the cast, because converting an out-of-range double to an integer
  // is undefined.
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int16_t Word16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

void Put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }

}  // namespace

void SetWriterStepHook(WriterStepHook hook) { g_hook = hook; }

int32_t ClampSize(int32_t value) { return value < 50 ? 50 : value > 8000 ? 8000 : value; }

ExportSettings LoadExportSettings(const char* ini) {
  ExportSettings s;
  if (!ini || !*ini) return s;
  const char* keys[4] = {"AllView", "MaxResolution", "Height", "Width"};
  int32_t v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = static_cast<int32_t>(GetPrivateProfileInt("WMF_Export", keys[i], -1, ini));
    // -1 doubles as the mark for a missing key, so a key that reads as -1 discards the values
    // already read as well.
    if (v[i] == -1) return ExportSettings{};
  }
  s.all_view = static_cast<int16_t>(v[0]);
  s.max_resolution = static_cast<uint16_t>(v[1]);
  s.height = static_cast<int16_t>(v[2]);
  s.width = static_cast<int16_t>(v[3]);
  return s;
}

Fit FitOutput(const ExportSettings& s, const RECT& rect, const Area& area, bool from_view, const Area* root) {
  Fit f;
  f.area = area;
  const double W = ClampSize(s.width), H = ClampSize(s.height);
  const double rw = static_cast<double>(rect.right) - rect.left;
  const double rh = std::fabs(static_cast<double>(rect.bottom) - rect.top);
  if (s.all_view == 1) {
    // A side of zero length counts as one unit, which avoids the division by zero.
    const double a = std::fabs(rw) > 1e-7 ? W / rw : W;
    const double b = std::fabs(rh) > 1e-7 ? H / rh : H;
    // The smaller ratio keeps both sides within the limits: 800 by 600 with limits of 400 gives
    // 0.5 and 0.667, so k is 0.5 and the output 400 by 300.
    f.k = std::fmin(a, b);
    f.rect = RECT{Saturate(rect.left * f.k), Saturate(rect.top * f.k), Saturate(rect.right * f.k),
                  Saturate(rect.bottom * f.k)};
    return f;
  }
  const double dx = area.x2 - area.x1, dy = area.y2 - area.y1;
  // Here a and b are reference pixels per world unit across and down, not output scales as in the
  // branch above.
  const double a = std::fabs(dx) > 1e-7 ? rw / std::fabs(dx) : W;
  const double b = std::fabs(dy) > 1e-7 ? rh / std::fabs(dy) : H;
  f.rect = RECT{0, 0, static_cast<LONG>(W), static_cast<LONG>(H)};
  // One side keeps its full size and the other shrinks by the ratio of the two densities. An area
  // of 100 by 100 on 800 by 600 has a = 8 and b = 6, so a 400 by 400 output becomes 400 by 300.
  if (b < a) f.rect.bottom = Saturate(H * b / a);
  else f.rect.right = Saturate(W * a / b);
  // A view's area gives way to the drawing's extents, when they are valid.
  if (from_view && root) f.area = *root;
  // The scale is output pixels over the reference pixels the area would take, measured along its
  // longer side. In the example above that is 400 / (8 * 100) = 0.5. With a side or density near
  // zero, k stays 0.
  const double ex = f.area.x2 - f.area.x1, ey = f.area.y2 - f.area.y1;
  if (ex < ey) {
    if (std::fabs(ey) > 1e-7 && std::fabs(b) > 1e-7) f.k = f.rect.bottom / (b * ey);
  } else if (std::fabs(ex) > 1e-7 && std::fabs(a) > 1e-7) {
    f.k = f.rect.right / (a * ex);
  }
  return f;
}

void PlaceableHeader(int32_t right, int32_t bottom, int32_t inch, uint8_t out[22]) {
  // The fields not set below, among them the left and top of the bounds, stay zero.
  std::memset(out, 0, 22);
  Put16(out + 0, static_cast<uint16_t>(kPlaceableKey & 0xFFFF));
  Put16(out + 2, static_cast<uint16_t>(kPlaceableKey >> 16));
  Put16(out + 10, static_cast<uint16_t>(Word16(right)));
  Put16(out + 12, static_cast<uint16_t>(Word16(bottom)));
  Put16(out + 14, static_cast<uint16_t>(Word16(inch)));
  // The checksum comes last because it is computed from the fields already stored.
  Put16(out + 20, PlaceableChecksum(Bytes(out, 22)));
}

WmfWriter::WmfWriter(AppRecord* app, DrawingRecord* drawing, int32_t write_flags, const ExportSettings& settings)
    : app_(app), drawing_(drawing), flags_(write_flags), settings_(settings) {}

int32_t WmfWriter::Run(const std::string& path) {
  if (!drawing_) return -4;
  Viewport* temp = Fails(kStepViewport, drawing_) ? nullptr : ViewportNewEx();
  if (!temp) return -5;
  ViewportSetMultiView(temp, 0);
  TableRecord* vars = DrawingGetTable(drawing_, "_DrawingDefaults_");
  double greeking = 0;
  const bool had_greeking = vars && TableGetNumericVarEx(vars, "$GREEKINGSIZE", &greeking);
  // The variable is zero only during the redraw; the old value is put back after Produce.
  if (had_greeking) TableSetNumericVarEx(vars, "$GREEKINGSIZE", 0);
  Viewport* active = DrawingGetActiveViewport(drawing_);
  // This precedes Produce, which may ask the root graphic for its extents.
  if (GraphicRecord* root = DrawingGetRootGraphic(drawing_)) GraphicSetExtentsDirty(root, 1);
  HDC reference = active ? ViewportGetDC(active) : nullptr;
  HWND released_window = nullptr;
  bool release = false;
  if (!reference) {
    released_window = active ? ViewportGetWindow(active) : nullptr;
    reference = GetDC(released_window);
    // Only a DC obtained here is released, with the same window; one that belongs to the viewport
    // is left alone.
    release = reference != nullptr;
  }
  const int32_t result = Produce(path, temp, reference);
  // Produce attaches the drawing to the temporary viewport, so the active one is attached again
  // before the temporary one is disposed of.
  if (active) ViewportSetDrawing(active, drawing_);
  if (release) ReleaseDC(released_window, reference);
  if (had_greeking) TableSetNumericVarEx(vars, "$GREEKINGSIZE", greeking);
  ViewportDispose(&temp);
  return result;
}

int32_t WmfWriter::Produce(const std::string& path, Viewport* temp, HDC reference) {
  HDC mf_dc = Fails(kStepMetafileDc, drawing_) ? nullptr : CreateMetaFileA(nullptr);
  if (!mf_dc) return -5;
  HMETAFILE mf = nullptr;
  Extents* made = nullptr;
  // The members are references, so the destructor sees the handles as they stand on return. An
  // open DC is closed first, since closing yields the metafile that must then be deleted.
  struct Cleanup {
    HDC& dc;
    HMETAFILE& mf;
    Extents*& made;
    ~Cleanup() {
      if (dc) mf = CloseMetaFile(dc);
      if (mf) DeleteMetaFile(mf);
      if (made) ExtentsDispose(&made);
    }
  } cleanup{mf_dc, mf, made};

  Viewport* active = DrawingGetActiveViewport(drawing_);
  GraphicRecord* root = DrawingGetRootGraphic(drawing_);
  RECT rect{};
  Area area;
  if (active) {
    Extents* world = ViewportGetExtents(active);
    if (!world) return -4;
    area = {ExtentsGetX1(world), ExtentsGetY1(world), ExtentsGetX2(world), ExtentsGetY2(world)};
    ViewportGetRect(active, &rect);
  } else {
    made = Fails(kStepExtents, drawing_) ? nullptr : ExtentsNewEx();
    if (!made) return -5;
    // The write flags: 1 the whole drawing, 4 the selected graphics; an
    // empty drawing has no extents.
    if (!root || GraphicCount(root, 0, 1) == 0 || !GraphicGetExtentsExSel(root, nullptr, flags_ & 0x7FFFFFFF, made, (flags_ & 4) ? 1 : 0) ||
        !ExtentsValid(made))
      return -4;
    area = {ExtentsGetX1(made), ExtentsGetY1(made), ExtentsGetX2(made), ExtentsGetY2(made)};
    rect = RECT{0, 0, reference ? GetDeviceCaps(reference, HORZRES) : 0,
                reference ? GetDeviceCaps(reference, VERTRES) : 0};
  }
  Area root_area;
  const Area* root_ok = nullptr;
  if (active && settings_.all_view != 1 && root) {
    if (Extents* e = GraphicGetExtentsSel(root, 0); e && ExtentsValid(e)) {
      root_area = {ExtentsGetX1(e), ExtentsGetY1(e), ExtentsGetX2(e), ExtentsGetY2(e)};
      root_ok = &root_area;
    }
  }
  const Fit fit = FitOutput(settings_, rect, area, active != nullptr, root_ok);
  const int32_t inch = reference ? GetDeviceCaps(reference, LOGPIXELSX) : 96;
  ViewportSetLOGPIXELSX(temp, Saturate(std::trunc(inch * fit.k)));
  ViewportSetRect(temp, &fit.rect);
  const Area& a = fit.area;
  // A margin of one percent goes on each side: 0 to 100 becomes -1 to 101.
  const double mx = 0.01 * (a.x2 - a.x1), my = 0.01 * (a.y2 - a.y1);
  ViewportSetExtentsEx(temp, a.x1 - mx, a.y1 - my, 0, a.x2 + mx, a.y2 + my, 0, VIEWPORT_SAME_SCALE);
  ViewportSetDrawing(temp, drawing_);
  ViewportSetGDIStuff(temp, nullptr, mf_dc, reference ? GetMapMode(reference) : MM_TEXT, 1);
  DrawingRedraw(drawing_, temp, &fit.rect, flags_);
  const bool close_fails = Fails(kStepRedraw, drawing_, temp);
  mf = CloseMetaFile(mf_dc);
  // Closing ends the DC, and clearing it keeps Cleanup from closing it twice.
  mf_dc = nullptr;
  if (close_fails && mf) DeleteMetaFile(mf), mf = nullptr;
  if (!mf) return -4;

  // The metafile through a temporary file of the temporary folder.
  char folder[130] = {}, temp_name[MAX_PATH] = {};
  // GetTempPath returns the needed length when the buffer is too small, hence the test for 128 or
  // more.
  const DWORD n = GetTempPath(128, folder);
  if (n == 0 || n >= 128 || Fails(kStepTempFile, drawing_) || !GetTempFileName(folder, "WM", 0, temp_name))
    return -4;
  // GetTempFileName with 0 creates the file; only its name is wanted, for CopyMetaFile to fill.
  DeleteFile(temp_name);
  struct TempFile {
    const char* name;
    ~TempFile() { DeleteFile(name); }
  } temp_file{temp_name};
  HMETAFILE copy = Fails(kStepCopy, drawing_) ? nullptr : CopyMetaFile(mf, temp_name);
  if (!copy) return -4;
  // This frees the handle only; the file on disk remains to be read.
  DeleteMetaFile(copy);

  uint8_t header[22];
  PlaceableHeader(fit.rect.right, fit.rect.bottom, inch, header);
  std::FILE* in = Fails(kStepOpen, drawing_) ? nullptr : std::fopen(temp_name, "rb");
  if (!in) return -4;
  std::vector<uint8_t> bytes;
  std::fseek(in, 0, SEEK_END);
  const long length = std::ftell(in);
  std::fseek(in, 0, SEEK_SET);
  bool read = false;
  try {
    // A failed hook throws so that it takes the same path as a real allocation failure, closing
    // the file and returning -5.
    if (Fails(kStepBlock, drawing_)) throw std::bad_alloc();
    bytes.resize(length > 0 ? static_cast<size_t>(length) : 0);
    read = length > 0 && std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
  } catch (const std::bad_alloc&) {
    std::fclose(in);
    return -5;
  }
  std::fclose(in);
  if (!read) return -4;
  // The target is replaced only by a complete file.
  const std::string partial = path + ".wm~";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return -4;
  bool written = std::fwrite(header, 1, 22, out) == 22 && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first so that the file is closed even after a short write, and an error in
  // flushing counts as a failure.
  written = std::fclose(out) == 0 && written && !Fails(kStepWrite, drawing_);
  if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    return -4;
  }
  return 0;
}

}  // namespace wmf
