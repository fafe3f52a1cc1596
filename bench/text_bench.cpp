// Text: laying out and drawing 10 000 single-line texts into a 2000 by
// 2000 bitmap, beside TextOutA writing the same strings with one font; and
// exploding a line of 1 000 characters into outline polygons, beside
// reading the same 1 000 native glyph outlines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "modlx40.h"

namespace {

// Measures engine text work against plain GDI calls on the same strings, which Label and Line
// supply to both halves of a pair. Three of the four benchmarks build a Scene, a drawing and a
// viewport bound to one memory DC, before their timed loop and let its destructor tear it down;
// the outline baseline needs only a DC with a font. Both engine benchmarks keep one order: set the
// text's values, call TextUpdate, then draw or explode.
constexpr int kSide = 2000;
constexpr int kTexts = 10000;
constexpr int kChars = 1000;

std::string Label(int i) { return "Text " + std::to_string(i); }

struct Scene {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  Viewport* view = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Scene() {
    app = AppNewEx(nullptr, nullptr, "", nullptr, "bench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC because a fresh memory DC holds a 1 by 1 monochrome bitmap, and a
    // bitmap compatible with that would be monochrome too.
    bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    view = ViewportNewEx();
    RECT r{0, 0, kSide, kSide};
    ViewportSetRect(view, &r);
    // 2000 units over 2000 pixels makes one unit one pixel, so the text height of 12 is comparable
    // with the baseline's lfHeight of 12.
    ViewportSetExtentsEx(view, 0, 0, 0, kSide, kSide, 0, 0);
    ViewportSetGDIStuff(view, nullptr, dc, MM_TEXT, 1);
    ViewportSetDrawing(view, drawing);
    ViewportSetMultiView(view, 0);
  }
  ~Scene() {
    ViewportDispose(&view);
    // GDI does not delete a bitmap while a DC has it selected, so the old one goes back in first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DrawingDispose(&drawing);
    AppDispose(&app);
  }
};

void BM_LayOutAndDrawTexts(benchmark::State& state) {
  Scene s;
  std::vector<GraphicRecord*> texts;
  for (int i = 0; i < kTexts; ++i) {
    GraphicRecord* g = GraphicNewEx(s.app, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
    GraphicSetTextFont(g, "Arial");
    GraphicSetTextHeight(g, 12);
    GraphicSetTextMode(g, 1);
    GraphicAdd(s.root, g);
    texts.push_back(g);
  }
  for (auto _ : state) {
    ViewportAttachDC(s.view);
    for (int i = 0; i < kTexts; ++i) {
      // Twenty columns by 160 rows, then the rows wrap: text 3205 has column 5 and row 160 % 160 =
      // 0, the place of text 5. Subtracting from kSide flips y against the baseline, whose rows
      // count down from the top.
      VertexRecord* at = VertexNewEx((i % 20) * 100.0, kSide - (i / 20) % 160 * 12.0, 0);
      TextSetVWHAEx(texts[i], at, 0, 12, 0, Label(i).c_str(), 0);
      VertexDispose(&at);
      TextUpdate(texts[i]);
      TextDraw(texts[i], nullptr, s.view, nullptr);
    }
    ViewportDetachDC(s.view);
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_LayOutAndDrawTexts)->Unit(benchmark::kMillisecond);

// Baseline: the same strings written with one font.
void BM_TextOutBaseline(benchmark::State& state) {
  Scene s;
  LOGFONTA lf{};
  // A positive height asks for the cell height; a negative one, as in the outline baseline, asks
  // for the em height.
  lf.lfHeight = 12;
  lf.lfWeight = 400;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ previous = SelectObject(s.dc, font);
  SetBkMode(s.dc, TRANSPARENT);
  for (auto _ : state) {
    for (int i = 0; i < kTexts; ++i) {
      std::string t = Label(i);
      TextOutA(s.dc, (i % 20) * 100, (i / 20) % 160 * 12, t.data(), static_cast<int>(t.size()));
    }
  }
  SelectObject(s.dc, previous);
  DeleteObject(font);
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_TextOutBaseline)->Unit(benchmark::kMillisecond);

std::string Line() {
  std::string s;
  // 38 whole alphabets make 988 characters, and the last 12 run from a to l.
  for (int i = 0; i < kChars; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

void BM_ExplodeCharacters(benchmark::State& state) {
  Scene s;
  GraphicRecord* g = GraphicNewEx(s.app, -1, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicSetTextFont(g, "Arial");
  GraphicSetTextHeight(g, 1);
  GraphicSetTextMode(g, 1);
  VertexRecord* at = VertexNewEx(0, 0, 0);
  TextSetVWHAEx(g, at, 0, 1, 0, Line().c_str(), 0);
  VertexDispose(&at);
  TextUpdate(g);
  for (auto _ : state) {
    // The source text stays as it is for the next round; each round's group is disposed inside the
    // timed loop, so its release counts as well.
    GraphicRecord* group = TextExplode(g, 1);
    benchmark::DoNotOptimize(group);
    GraphicDispose(&group);
  }
  GraphicDispose(&g);
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_ExplodeCharacters)->Unit(benchmark::kMillisecond);

// Baseline: reading the same native outlines from the design font.
void BM_GlyphOutlineBaseline(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTA lf{};
  lf.lfHeight = -2048;
  lf.lfWeight = 400;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ previous = SelectObject(dc, font);
  // FIXED holds the fraction before the whole part, so {0, 1} is 1.0.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  std::string line = Line();
  std::vector<uint8_t> buffer;
  for (auto _ : state) {
    for (char c : line) {
      GLYPHMETRICS gm;
      // With no buffer the call only returns the byte count, and the second call fills the buffer.
      // Both are timed for each character.
      DWORD n = GetGlyphOutlineA(dc, static_cast<unsigned char>(c), GGO_NATIVE, &gm, 0, nullptr, &identity);
      buffer.resize(n);
      GetGlyphOutlineA(dc, static_cast<unsigned char>(c), GGO_NATIVE, &gm, n, buffer.data(), &identity);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_GlyphOutlineBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
