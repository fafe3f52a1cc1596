// The metafile import: WMFREAD's body over a metafile of 100 000 records
// (polylines of three points, polygons of four and two-letter texts, in
// turn), beside making and placing the same graphics through the engine's
// exports in the same run (target: the import within 2 times that).  Also
// a region fill of 10 000 intervals on each of 20 scans (target: within a
// second), and WMFWRITE's body for a drawing of 100 000 lines beside
// redrawing the same drawing into a memory bitmap of the picture's size
// (target: the export within 2 times that).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_view.h"
#include "win/metrics.h"
#include "modlx40.h"
#include "wmf_exports.h"
#include "wmf_records.h"
#include "wmf_writer.h"

namespace {

// Builds metafiles in memory word by word and times the import and export bodies against the same
// work done through engine calls. Word, Record and File nest: words make a record, and records
// between a header and an end record make a file, which ReadMetafile takes as a byte range. All
// benchmarks share one App, and each drawing comes from its NewDrawing and is disposed by the
// benchmark that uses it. The import benchmarks build their bytes before the timed loop, but
// making and disposing the drawing is timed, as in the engine baseline. The export and redraw
// benchmarks reuse one drawing from Lines for all rounds.
constexpr int kRecords = 100000;

// Appends the low 16 bits, low byte first. Negative coordinates come out in two's complement:
// -30000 is 0x8AD0, stored as D0 8A.
void Word(std::vector<uint8_t>& b, int32_t w) {
  b.push_back(static_cast<uint8_t>(w));
  b.push_back(static_cast<uint8_t>(w >> 8));
}

void Record(std::vector<uint8_t>& b, uint16_t function, const std::vector<int32_t>& words) {
  // A record's size counts 16-bit words and includes its own two size words and the function word.
  // A three-point polyline has 7 parameters, so its size is 10.
  const uint32_t size = static_cast<uint32_t>(3 + words.size());
  Word(b, static_cast<int32_t>(size & 0xFFFF));
  Word(b, static_cast<int32_t>(size >> 16));
  Word(b, function);
  for (int32_t w : words) Word(b, w);
}

std::vector<uint8_t> File(const std::vector<uint8_t>& records) {
  std::vector<uint8_t> f;
  for (int32_t w : {1, 9, 0x300}) Word(f, w);
  // The file size is in words too: 9 for the header, half the byte count of the records, and 3 for
  // the end record, which has no parameters.
  const uint32_t size = static_cast<uint32_t>(9 + records.size() / 2 + 3);
  Word(f, static_cast<int32_t>(size & 0xFFFF)), Word(f, static_cast<int32_t>(size >> 16));
  for (int32_t w : {4, 0, 0, 0}) Word(f, w);
  f.insert(f.end(), records.begin(), records.end());
  Record(f, wmf::kEof, {});
  return f;
}

std::vector<uint8_t> Shapes() {
  std::vector<uint8_t> r;
  for (int i = 0; i < kRecords; ++i) {
    const int32_t x = i % 1000, y = (i / 1000) % 1000;
    switch (i % 3) {
      case 0: Record(r, wmf::kPolyline, {3, x, y, x + 5, y + 3, x + 9, y}); break;
      case 1: Record(r, wmf::kPolygon, {4, x, y, x + 4, y, x + 4, y + 4, x, y + 4}); break;
      // The text record packs both letters into one word, the first in the low byte, and stores y
      // before x.
      default: Record(r, wmf::kTextOut, {2, 'a' | ('b' << 8), y, x}); break;
    }
  }
  return File(r);
}

struct App {
  AppRecord* app = nullptr;
  std::string ini;
  App() {
    // An array and not a pointer to a literal, because mkdtemp overwrites the X characters in
    // place.
    char pattern[] = "/tmp/wmfbench.XXXXXX";
    ini = std::string(mkdtemp(pattern)) + "/bench.ini";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "bench", 0, nullptr, nullptr);
  }
  // Gives each round a drawing with an empty root, so graphics of earlier rounds do not add to the
  // count or the cost. The caller disposes it.
  DrawingRecord* NewDrawing() const {
    DrawingRecord* d = AppDrawingNewEx(app, 0, nullptr, nullptr);
    DrawingSetGraphic(d, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
};

App& TheApp() {
  static App* a = new App;
  return *a;
}

void BM_WmfRead(benchmark::State& state) {
  const std::vector<uint8_t> file = Shapes();
  for (auto _ : state) {
    DrawingRecord* d = TheApp().NewDrawing();
    const int32_t r = wmf::ReadMetafile(file.data(), file.size(), "bench.wmf", DrawingGetRootGraphic(d), d,
                                        TheApp().app);
    if (r != 0) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(GraphicCount(DrawingGetRootGraphic(d), 0, 1));
    DrawingDispose(&d);
  }
}
BENCHMARK(BM_WmfRead)->Unit(benchmark::kMillisecond);

// The same graphics made with the engine's exports into a holder, then
// moved through one scale-and-offset matrix into the drawing.
void BM_EngineMakeAndPlace(benchmark::State& state) {
  for (auto _ : state) {
    DrawingRecord* d = TheApp().NewDrawing();
    GraphicRecord* root = DrawingGetRootGraphic(d);
    GraphicRecord* holder = GraphicNewEx(TheApp().app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < kRecords; ++i) {
      // Metafile y runs downwards, so y is negated here and the offsets below change sign: the
      // polyline's y + 3 in Shapes becomes y - 3.
      const double x = i % 1000, y = -((i / 1000) % 1000);
      const int kind = i % 3 == 2 ? GRAPHIC_KIND_TEXT : GRAPHIC_KIND_VERTEX;
      GraphicRecord* g = GraphicNewEx(TheApp().app, -1, kind, nullptr, kind == GRAPHIC_KIND_VERTEX ? 0 : 1);
      GraphicSetPenWidth(g, 0);
      GraphicSetPenColor(g, 0);
      GraphicSetBrushColor(g, 0);
      GraphicSetLayer(g, 1);
      if (kind == GRAPHIC_KIND_TEXT) {
        VertexSet(v, x, y, 0);
        GraphicSetTextFont(g, "Times New Roman");
        TextSetVWHAEx(g, v, 0, 24, 0, "ab", 0);
        TextUpdate(g);
      } else {
        // The polygon repeats its first corner to close, hence 5 vertices for the record's 4
        // points. The polyline row has only 3 points; its other entries are zero, and n stops the
        // loop before them.
        const double pts[2][5][2] = {{{x, y}, {x + 5, y - 3}, {x + 9, y}},
                                     {{x, y}, {x + 4, y}, {x + 4, y - 4}, {x, y - 4}, {x, y}}};
        const int n = i % 3 == 0 ? 3 : 5;
        for (int k = 0; k < n; ++k) {
          VertexSet(v, pts[i % 3][k][0], pts[i % 3][k][1], 0);
          GraphicVertexAdd(g, v);
        }
      }
      GraphicAdd(holder, g);
    }
    VertexSet(v, 0.01, 0.01, 0);
    Matrix* scale = MatrixScaleEx(nullptr, v, nullptr);
    VertexSet(v, 1, 1, 0);
    Matrix* m = MatrixOffsetEx(scale, v);
    uintptr_t it = 0;
    while (GraphicRecord* g = GraphicFirst(holder, &it, 0, 1)) {
      GraphicDelete(holder, g);
      GraphicRecord* copy = GraphicCopyEx(g, m, 0, 7);
      GraphicDispose(&g);
      GraphicAdd(root, copy);
      GraphicSetDirty(copy, 1);
      // The graphic just found has left the holder, so the walk restarts from the beginning; the
      // loop ends once the holder is empty.
      it = 0;
    }
    MatrixDispose(&m);
    MatrixDispose(&scale);
    VertexDispose(&v);
    GraphicDispose(&holder);
    benchmark::DoNotOptimize(GraphicCount(root, 0, 1));
    DrawingDispose(&d);
  }
}
BENCHMARK(BM_EngineMakeAndPlace)->Unit(benchmark::kMillisecond);

// A region of 10 000 separate intervals on each of 20 touching scans,
// painted once.
void BM_WmfRegionFill(benchmark::State& state) {
  // Eleven words of region header, with the scan count of 20 at index 5; index 4, the size in
  // bytes, is filled in once the scans are known.
  std::vector<int32_t> region = {0, 6, 0, 0, 0, 20, 0, 0, 0, 0, 0};
  for (int s = 0; s < 20; ++s) {
    region.push_back(20000);
    region.push_back(s * 10);
    region.push_back(s * 10 + 10);
    // Intervals 3 wide with gaps of 3. The last runs from 29994 to 29997, so every coordinate fits
    // a signed 16-bit word.
    for (int i = 0; i < 10000; ++i) region.push_back(-30000 + 6 * i), region.push_back(-30000 + 6 * i + 3);
    // A scan ends by repeating its count, which is of end points and not of intervals: 20000 for
    // 10000 pairs.
    region.push_back(20000);
  }
  // The field has one word, so only the low 16 bits are kept: 400091 words are 800182 bytes,
  // stored as 13750. The record's own size has two words and holds the full length.
  region[4] = static_cast<int32_t>((2 * region.size()) & 0xFFFF);
  std::vector<uint8_t> r;
  Record(r, wmf::kCreateRegion, region);
  // Names the region by its slot in the object table; the first object created takes slot 0.
  Record(r, wmf::kPaintRegion, {0});
  const std::vector<uint8_t> file = File(r);
  for (auto _ : state) {
    DrawingRecord* d = TheApp().NewDrawing();
    const int32_t result = wmf::ReadMetafile(file.data(), file.size(), "region.wmf", DrawingGetRootGraphic(d), d,
                                             TheApp().app);
    // The 20 scans hold 200000 intervals, but 10000 graphics are expected: equal intervals on
    // touching scans must come out as one.
    if (result != 0 || GraphicCount(DrawingGetRootGraphic(d), 0, 1) != 10000) state.SkipWithError("fill failed");
    DrawingDispose(&d);
  }
}
BENCHMARK(BM_WmfRegionFill)->Unit(benchmark::kMillisecond)->Iterations(2);

// 100 000 lines over a 400 by 400 square, in layer 1.
DrawingRecord* Lines() {
  DrawingRecord* d = TheApp().NewDrawing();
  GraphicRecord* root = DrawingGetRootGraphic(d);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < kRecords; ++i) {
    GraphicRecord* g = GraphicNewEx(TheApp().app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicSetLayer(g, 1);
    const double x = (i * 37) % 400, y = (i * 91) % 400;
    VertexSet(v, x, y, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, 400 - y, x, 0);
    GraphicVertexAdd(g, v);
    GraphicAdd(root, g);
  }
  VertexDispose(&v);
  return d;
}

void BM_WmfWrite(benchmark::State& state) {
  DrawingRecord* d = Lines();
  // Each round writes to the same path, next to the settings file.
  const std::string path = TheApp().ini + ".wmf";
  for (auto _ : state) {
    if (wmf::WriteMetafile(path.c_str(), d, TheApp().app, 1) != 0) state.SkipWithError("write failed");
  }
  DrawingDispose(&d);
}
BENCHMARK(BM_WmfWrite)->Unit(benchmark::kMillisecond);

// The picture's size of the default export on the default screen.
void BM_RedrawIntoBitmap(benchmark::State& state) {
  DrawingRecord* d = Lines();
  const wmf::Fit fit = wmf::FitOutput(wmf::ExportSettings{}, RECT{0, 0, GetSystemMetrics(SM_CXSCREEN),
                                                                  GetSystemMetrics(SM_CYSCREEN)},
                                      wmf::Area{0, 0, 400, 400}, false, nullptr);
  qvbench::BitmapView view;
  view.Open(d, 400);
  RECT r = fit.rect;
  ViewportSetRect(view.view, &r);
  // A margin of 4 units, one hundredth of the square, on each side keeps lines that end on its
  // border inside the view.
  ViewportSetExtentsEx(view.view, -4, -4, 0, 404, 404, 0, VIEWPORT_SAME_SCALE);
  for (auto _ : state) DrawingRedraw(d, view.view, &r, 1);
  // The view was opened on this drawing, so it is closed before the drawing is disposed.
  view.Close();
  DrawingDispose(&d);
}
BENCHMARK(BM_RedrawIntoBitmap)->Unit(benchmark::kMillisecond);

}  // namespace
