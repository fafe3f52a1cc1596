// Whole-drawing redraws gather runs of plain lines drawn with the same pen
// and draw them with one call: the calls a recording DC logs and the pixels
// of a bitmap are those of the redraw without the runs.
#include <map>
#include <random>
#include <regex>

#include "draw_fixture.h"

namespace qv::test {
namespace {

// The calls with the objects' names numbered by first use (each redraw
// makes pens of its own).
Lines Renamed(const Lines& calls) {
  static const std::regex object("(pen|brush)#[0-9]+");
  std::map<std::string, int> seen;
  Lines out;
  for (const std::string& c : calls) {
    std::string line;
    auto at = c.cbegin();
    for (std::sregex_iterator m(c.begin(), c.end(), object), end; m != end; ++m) {
      line.append(at, (*m)[0].first);
      const auto [it, added] = seen.emplace(m->str(), static_cast<int>(seen.size()));
      line += "object" + std::to_string(it->second);
      at = (*m)[0].second;
    }
    line.append(at, c.cend());
    out.push_back(line);
  }
  return out;
}

class LineRunTest : public DrawTest {
 protected:
  // Lines in runs of one pen broken by pen and layer changes, some
  // selected, tiny (greeked), across the view's edge, outside it, of no
  // length, with the second point pen-up, on a hidden layer, between a
  // polyline of three points and a wide, a dotted and a dashed pen.
  void MakeDrawing() {
    TableSetNumericVarEx(drawing_->variables, "$GREEKINGSIZE", 0.025);
    const uint16_t shown = Layer("SHOWN", RGB(200, 0, 0)), hidden = Layer("HIDDEN", RGB(0, 200, 0), 0, false);
    const int16_t dash = Style("DASH", {0.6, -0.3});
    const uint16_t pens[] = {Pen(0), Pen(RGB(0, 0, 255)), Pen(engine::kColourByLayer),
                             Pen(RGB(0, 120, 0), 0.4f), Pen(0, 0, 0, -4), Pen(RGB(90, 0, 90), 0, 0, dash),
                             Pen(RGB(0, 90, 90), 0.02f, 2)};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-3, 23), step(-4, 4), unit(0, 1);
    int pen = 0;
    for (int i = 0; i < 600; ++i) {
      if (unit(random) < 0.15) pen = static_cast<int>(unit(random) * 7);
      const double x = at(random), y = at(random);
      const double size = unit(random) < 0.1 ? 0.05 : 1;
      const double x2 = unit(random) < 0.03 ? x : x + step(random) * size;
      const double y2 = unit(random) < 0.03 ? y : y + step(random) * size;
      GraphicRecord* g =
          unit(random) < 0.03 ? NewPolyline({{x, y}, {x2, y2}, {x2, y}}, pens[pen])
                              : NewPolyline({{x, y}, {x2, y2}}, pens[pen], unit(random) < 0.03 ? std::vector<int>{1} : std::vector<int>{});
      const double layer = unit(random);
      if (layer < 0.1) GraphicSetLayer(g, static_cast<int16_t>(shown));
      else if (layer < 0.13) GraphicSetLayer(g, static_cast<int16_t>(hidden));
      if (unit(random) < 0.03) GraphicSetSelected(g, 1);
    }
  }

  // Redraws with and without runs into the DC of the viewport: its calls
  // (when it records) and its pixels.
  void Compare(Viewport* v) {
    std::vector<Lines> calls;
    std::vector<std::vector<uint32_t>> pixels;
    // A first redraw works out the boxes the others find made.
    DrawingRedraw(drawing_, v, nullptr, 1);
    for (bool runs : {true, false}) {
      engine::SetLineRuns(runs);
      PatBlt(v->dc, 0, 0, 200, 200, WHITENESS);
      if (!dcs_.empty() && v->dc == dcs_.front()) gdi::ClearRecordedCalls(v->dc);
      DrawingRedraw(drawing_, v, nullptr, 1);
      engine::SetLineRuns(true);
      calls.push_back(!dcs_.empty() && v->dc == dcs_.front() ? Renamed(gdi::RecordedCalls(v->dc)) : Lines{});
      pixels.push_back(gdi::CopyPixels(v->dc));
    }
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(pixels[0], pixels[1]);
    size_t drawn = 0;
    for (uint32_t p : pixels[0]) drawn += (p & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(drawn, 2000u);
  }
};

TEST_F(LineRunTest, ARecordingDcGetsTheCallsOfTheRedrawWithoutRuns) {
  MakeDrawing();
  Viewport* v = NewView();
  Compare(v);
  EXPECT_GT(Matching(gdi::RecordedCalls(v->dc), {"Polyline 2 "}).size(), 150u);
}

TEST_F(LineRunTest, ABitmapGetsThePixelsOfTheRedrawWithoutRuns) {
  MakeDrawing();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 200);
  HGDIOBJ old = SelectObject(dc, bitmap);
  Viewport* v = ViewportNewEx();
  views_.push_back(v);
  RECT r{0, 0, 200, 200};
  ViewportSetRect(v, &r);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 20, 0, 0);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);
  ViewportSetDrawing(v, drawing_);
  ViewportSetMultiView(v, 0);
  Compare(v);
  // Also through a redraw rectangle (a clip of the DC's own).
  RECT part{30, 20, 150, 170};
  std::vector<std::vector<uint32_t>> pixels;
  for (bool runs : {false, true}) {
    engine::SetLineRuns(runs);
    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    DrawingRedraw(drawing_, v, &part, 1);
    engine::SetLineRuns(true);
    pixels.push_back(gdi::CopyPixels(dc));
  }
  EXPECT_EQ(pixels[0], pixels[1]);
  ViewportDispose(&views_.back());
  views_.pop_back();
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
}  // namespace qv::test
