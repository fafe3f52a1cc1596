// The road example's drawing made by a client that knows the server only
// through the installed headers and the slots of its dual interfaces, as
// the tracing application's export calls them: the application by
// CoCreateInstance, then every member through its virtual table slot.  After
// the save it sets the page setup's sheet height and width (read back and
// printed) and renders the
// drawing through a view's bitmap into a PNG of its own.
//
//   road_by_slot <NORVAX40 library> <drawing file to save> [<png>]
//
// The library is registered first (as an installation would have done);
// exit code 0 when every call succeeded.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "norvax/norvax_typelib.h"
#include "ole/ole.h"
#include "win/memory.h"
#include "win/module.h"

namespace {

// The slots called come from the type library's header (after IDispatch's
// seven come each interface's members); the "PageSetup" puts are set as the
// tracing export sets them, the view's members render the picture.
namespace slot = NORVAXLib::slot;

// The size of the rendered picture, that of the host's own.
constexpr double kPictureWidth = 400, kPictureHeight = 300;

int g_failures = 0;

// Calls the member in that slot of the object's virtual table.
template <typename... Args>
HRESULT Slot(void* object, int slot, const char* what, Args... args) {
  using Member = HRESULT (*)(void*, Args...);
  Member member = (*reinterpret_cast<Member**>(object))[slot];
  const HRESULT hr = member(object, args...);
  if (FAILED(hr)) {
    std::fprintf(stderr, "road_by_slot: %s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
    ++g_failures;
  }
  return hr;
}

// A VARIANT of that type, its value set by `fill`.
template <class Fill>
VARIANT Value(VARTYPE type, Fill fill) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  fill(v);
  return v;
}
VARIANT Missing() {
  return Value(VT_ERROR, [](VARIANT& v) { v.scode = DISP_E_PARAMNOTFOUND; });
}
VARIANT Number(double d) {
  return Value(VT_R8, [d](VARIANT& v) { v.dblVal = d; });
}
VARIANT Flag(bool on) {
  return Value(VT_BOOL, [on](VARIANT& v) { v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE; });
}

void Release(IDispatch*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Graphics: a new graphic released at once.
void Made(HRESULT, IDispatch* made) {
  IDispatch* m = made;
  Release(m);
}

IDispatch* VerticesOf(IDispatch* graphic) {
  IDispatch* v = nullptr;
  Slot(graphic, slot::IGraphic::get_Vertices, "IGraphic.Vertices", &v);
  return v;
}

void AddPoint(IDispatch* vertices, double x, double y, bool pen_down = true) {
  const VARIANT m = Missing();
  IDispatch* vertex = nullptr;
  Slot(vertices, slot::Vertices::Add, "Vertices.Add", Number(x), Number(y), Number(0), pen_down ? m : Flag(false), m, m, m, m,
       m, m, m, &vertex);
  Release(vertex);
}

// A little-endian field of the packed DIB.
uint32_t Field(const uint8_t* at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | at[i];
  return v;
}

// The PNG's header and rows; false when libpng gives up.
bool WriteRows(png_structp png, png_infop info, FILE* file, const std::vector<uint8_t>& rgb, int width, int rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 white{};
  white.red = white.green = white.blue = white.gray = 255;
  png_set_bKGD(png, info, &white);
  png_write_info(png, info);
  for (int y = 0; y < rows; ++y)
    png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]));
  png_write_end(png, info);
  return true;
}

// Writes the packed DIB (an uncompressed 24- or 32-bit one, as the view's
// bitmap is) as an RGB PNG; false, with nothing left behind, otherwise.
bool WriteDibPng(const uint8_t* dib, size_t size, const char* path) {
  if (size < 40 || Field(dib, 4) < 40 || Field(dib, 4) > size) return false;
  const uint32_t header = Field(dib, 4);
  const auto width = static_cast<int32_t>(Field(dib + 4, 4));
  const auto height = static_cast<int32_t>(Field(dib + 8, 4));
  const uint32_t bits = Field(dib + 14, 2), compression = Field(dib + 16, 4);
  if (width <= 0 || width > 16384 || height == 0 || height < -16384 || height > 16384) return false;
  if (compression != 0 || (bits != 24 && bits != 32)) return false;
  const int rows = height < 0 ? -height : height;
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
  if (size - header < stride * static_cast<size_t>(rows)) return false;
  const uint8_t* pixels = dib + header;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 * static_cast<size_t>(rows));
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = pixels + stride * static_cast<size_t>(height < 0 ? y : rows - 1 - y);
    uint8_t* out = &rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3];
    for (int x = 0; x < width; ++x, row += bits / 8) {
      out[3 * x] = row[2];
      out[3 * x + 1] = row[1];
      out[3 * x + 2] = row[0];
    }
  }
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info && WriteRows(png, info, file, rgb, width, rows);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path);
  return ok;
}

// The sheet set to cover the traced picture (millimetres, as the tracing
// export sets it), read back and printed as "sheet: <width> x <height>".
void SetSheet(IDispatch* drawing) {
  IDispatch* page = nullptr;
  Slot(drawing, slot::IDrawing::get_PageSetup, "IDrawing.PageSetup", &page);
  if (!page) return;
  Slot(page, slot::PageSetup::put_SheetHeight, "PageSetup.SheetHeight (put)", 150.0);
  Slot(page, slot::PageSetup::put_SheetWidth, "PageSetup.SheetWidth (put)", 250.0);
  double height = 0, width = 0;
  Slot(page, slot::PageSetup::get_SheetHeight, "PageSetup.SheetHeight", &height);
  Slot(page, slot::PageSetup::get_SheetWidth, "PageSetup.SheetWidth", &width);
  std::printf("sheet: %.10g x %.10g\n", width, height);
  Release(page);
}

// The drawing zoomed to its extents in a new view's bitmap, kept as a PNG.
void RenderPng(IDispatch* drawing, const char* path) {
  IDispatch* views = nullptr;
  IDispatch* view = nullptr;
  const VARIANT m = Missing();
  Slot(drawing, slot::IDrawing::get_Views, "IDrawing.Views", &views);
  if (views) Slot(views, slot::Views::Add, "Views.Add", m, m, &view);
  if (view) {
    // A view bound to no window starts off the origin: the corner first,
    // then the size from it.
    Slot(view, slot::View::put_ScreenLeft, "View.ScreenLeft", 0.0);
    Slot(view, slot::View::put_ScreenTop, "View.ScreenTop", 0.0);
    Slot(view, slot::View::put_ScreenWidth, "View.ScreenWidth", kPictureWidth);
    Slot(view, slot::View::put_ScreenHeight, "View.ScreenHeight", kPictureHeight);
    Slot(view, slot::View::ZoomToExtents, "View.ZoomToExtents");
    LONG dc = 0, dib = 0;
    if (SUCCEEDED(Slot(view, slot::View::OpenBitmapDC, "View.OpenBitmapDC", &dc))) {
      Slot(view, slot::View::Refresh, "View.Refresh");
      Slot(view, slot::View::CloseBitmapDC, "View.CloseBitmapDC", &dib);
    }
    auto block = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(dib)));
    const void* bytes = dib ? GlobalLock(block) : nullptr;
    if (!bytes || !WriteDibPng(static_cast<const uint8_t*>(bytes), GlobalSize(block), path)) {
      std::fprintf(stderr, "road_by_slot: no picture in %s\n", path);
      ++g_failures;
    }
    if (bytes) GlobalUnlock(block);
    if (dib) GlobalFree(block);
  }
  Release(view);
  Release(views);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: road_by_slot <NORVAX40 library> <drawing file> [<png>]\n");
    return 2;
  }
  HMODULE library = LoadLibraryPath(argv[1]);
  auto do_register = library ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer")) : nullptr;
  if (!do_register || FAILED(do_register())) {
    std::fprintf(stderr, "road_by_slot: %s cannot be registered\n", argv[1]);
    return 1;
  }
  CoInitialize(nullptr);
  NORVAXLib::IApplication* app = nullptr;
  if (FAILED(CoCreateInstance(NORVAXLib::CLSID_XApplication, nullptr, CLSCTX_INPROC_SERVER, NORVAXLib::IID_IApplication,
                              reinterpret_cast<void**>(&app)))) {
    std::fprintf(stderr, "road_by_slot: no application object\n");
    return 1;
  }
  const VARIANT m = Missing();
  IDispatch* drawings = nullptr;
  IDispatch* drawing = nullptr;
  IDispatch* g = nullptr;
  Slot(app, slot::IApplication::get_Drawings, "IApplication.Drawings", &drawings);
  if (drawings) Slot(drawings, slot::Drawings::Add, "Drawings.Add", m, &drawing);
  if (drawing) Slot(drawing, slot::IDrawing::get_Graphics, "IDrawing.Graphics", &g);
  if (g) {
    IDispatch* made = nullptr;
    // The kerbs and the centre line; the south kerb is kept for its end.
    Slot(g, slot::Graphics::AddLineSingle, "Graphics.AddLineSingle", 0.0, 40.0, 0.0, 120.0, 40.0, 0.0, &made);
    Made(S_OK, made);
    IDispatch* south = nullptr;
    Slot(g, slot::Graphics::AddLineSingle, "Graphics.AddLineSingle", 0.0, 20.0, 0.0, 120.0, 20.0, 0.0, &south);
    Slot(g, slot::Graphics::AddLineSingle, "Graphics.AddLineSingle", 0.0, 30.0, 0.0, 120.0, 30.0, 0.0, &made);
    Made(S_OK, made);
    Slot(g, slot::Graphics::AddArcCenterAndPoint, "Graphics.AddArcCenterAndPoint", 120.0, 60.0, 0.0, 140.0, 60.0, 0.0,
         -1.5707963267948966, 0.0, &made);
    Made(S_OK, made);
    Slot(g, slot::Graphics::AddCircleCenterAndPoint, "Graphics.AddCircleCenterAndPoint", 160.0, 30.0, 0.0, 172.0, 30.0, 0.0,
         &made);
    Made(S_OK, made);
    // The verge: a Bezier curve whose points go through Vertices.
    IDispatch* verge = nullptr;
    Slot(g, slot::Graphics::AddCurveBezier, "Graphics.AddCurveBezier", 0.0, 10.0, 0.0, &verge);
    if (verge) {
      IDispatch* vs = VerticesOf(verge);
      if (vs) {
        AddPoint(vs, 30, 0);
        AddPoint(vs, 60, 16);
        AddPoint(vs, 90, 4);
        AddPoint(vs, 120, 10);
      }
      Release(vs);
    }
    Release(verge);
    // The traffic island, closed through AddClose.
    IDispatch* island = nullptr;
    Slot(g, slot::Graphics::Add, "Graphics.Add", m, m, m, m, m, m, &island);
    if (island) {
      IDispatch* iv = VerticesOf(island);
      if (iv) {
        AddPoint(iv, 60, 32);
        AddPoint(iv, 80, 32);
        AddPoint(iv, 80, 36, false);
        AddPoint(iv, 60, 36);
        IDispatch* last = nullptr;
        Slot(iv, slot::Vertices::AddClose, "Vertices.AddClose", m, m, m, m, m, m, &last);
        Release(last);
      }
      Release(iv);
    }
    Release(island);
    BSTR name = SysAllocString(u"HIGH STREET");
    Slot(g, slot::Graphics::AddText, "Graphics.AddText", name, 20.0, 44.0, 0.0, 4.0, Number(0), m, m, m, &made);
    SysFreeString(name);
    Made(S_OK, made);
    Slot(g, slot::Graphics::AddCross, "Graphics.AddCross", 10.0, 50.0, 0.0, &made);
    Made(S_OK, made);
    Slot(g, slot::Graphics::AddDot, "Graphics.AddDot", 110.0, 50.0, 0.0, &made);
    Made(S_OK, made);
    Slot(g, slot::Graphics::AddStar, "Graphics.AddStar", 160.0, 50.0, 0.0, &made);
    Made(S_OK, made);
    Slot(g, slot::Graphics::AddLinePolygon, "Graphics.AddLinePolygon", 100.0, 60.0, 0.0, 104.0, 60.0, 0.0, LONG{6}, &made);
    Made(S_OK, made);
    // The south kerb's end pulled back.
    if (south) {
      IDispatch* sv = VerticesOf(south);
      const VARIANT one = Value(VT_I4, [](VARIANT& v) { v.lVal = 1; });
      IDispatch* far_end = nullptr;
      if (sv) Slot(sv, slot::Vertices::Item, "Vertices.Item", one, &far_end);
      if (far_end) Slot(far_end, slot::IVertex::put_X, "Vertex.X", 112.0);
      Release(far_end);
      Release(sv);
    }
    Release(south);
    // An open outline closed by the property.
    IDispatch* kerb = nullptr;
    Slot(g, slot::Graphics::Add, "Graphics.Add", m, m, m, m, m, m, &kerb);
    if (kerb) {
      IDispatch* kv = VerticesOf(kerb);
      if (kv) {
        AddPoint(kv, 140, 0);
        AddPoint(kv, 180, 0);
        AddPoint(kv, 180, 8);
      }
      Release(kv);
      Slot(kerb, slot::IGraphic::put_Closed, "IGraphic.Closed", BYTE{0xFF});
    }
    Release(kerb);
  }
  if (drawing) {
    BSTR path = nullptr;
    std::u16string wide(argv[2], argv[2] + std::char_traits<char>::length(argv[2]));
    path = SysAllocString(wide.c_str());
    Slot(drawing, slot::IDrawing::SaveAs, "IDrawing.SaveAs", path, m);
    SysFreeString(path);
    SetSheet(drawing);
    if (argc == 4) RenderPng(drawing, argv[3]);
  }
  Release(g);
  Release(drawing);
  Release(drawings);
  app->Release();
  CoUninitialize();
  if (g_failures) return 1;
  std::printf("saved %s\n", argv[2]);
  return 0;
}
