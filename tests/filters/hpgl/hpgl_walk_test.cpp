// The writer under the whole drawing walk: ellipses and arcs centred
// outside the limits come to it as polylines, exploded texts as outlines,
// and malformed drawings give the walk's result.
#include <cmath>
#include <string>

#include "export_recorder.h"
#include "filters/drawing_vars.h"
#include "hpgl_writer.h"
#include "win/profile.h"

namespace {

// Limits (0, 0)-(128, 64) on 10 by 5 inches; the plot of the drawing.
int32_t Save(Drawing& d, std::string* out, const char* explode = "0") {
  qv::filters::SetViewportVars(DrawingGetTable(d.drawing, "_DrawingDefaults_"), 0, 0, 128, 64, true);
  // The paper size is in tenths of a millimetre: 2540 is 254 mm, or 10160 plotter units of 0.025
  // mm. Spread over 128 drawing units that makes 79.375 plotter units each.
  DrawingSetPaperSize(d.drawing, 2540, 1270);
  char ini[256] = {};
  AppGetINIFileName(d.app, ini, sizeof ini);
  // The option goes into the profile file the application itself names, and has to be there before
  // the writer runs, because the writer takes its text mode from it.
  WritePrivateProfileString("EHpgl_Export", "ExplodeText", explode, ini);
  const std::string dir = qvtest::NewTempDir("hpgl_walk");
  const std::string path = dir + "/walk.plt";
  const int32_t r = hpgl::WriteHpglFile(path.c_str(), d.Root(), d.drawing, d.app, 1);
  *out = qvtest::ReadFile(path);
  return r;
}

bool Has(const std::string& text, const char* command) { return text.find(command) != std::string::npos; }

// A null command marks a shape that ExportArc refuses, which the walk then has to bring back as a
// polyline. The circle and the second arc share the centre (-20, 32), left of the limits: the
// circle is still written as a circle, and only the arc is refused.
TEST(HpglWalk, RefusedArcsComeBackAsPolylines) {
  struct Case {
    const char* what;
    void (*make)(CArc3D&);
    const char* command;  // written when the writer takes it
  } cases[] = {
      {"an arc inside", [](CArc3D& a) { a.SetArc(CVertex3D(64, 32, 0), 8, 0.0, 2.0); }, "PDAA"},
      {"a circle outside", [](CArc3D& a) { a.SetCircle(CVertex3D(-20, 32, 0), 8); }, "PDCI"},
      {"an arc outside", [](CArc3D& a) { a.SetArc(CVertex3D(-20, 32, 0), 8, 0.0, 2.0); }, nullptr},
      {"an ellipse", [](CArc3D& a) { a.SetEllipticalArc(CVertex3D(64, 32, 0), 8, 4, 0.0, 6.283185307179586, 0); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new drawing for each case, so that a command found in the plot can only come from this
    // shape.
    Drawing d;
    CArc3D arc;
    c.make(arc);
    ASSERT_NE(arc.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
    std::string out;
    ASSERT_EQ(Save(d, &out), 0);
    if (c.command) {
      EXPECT_TRUE(Has(out, c.command)) << out;
    } else {
      // Both halves are needed: no arc or circle command, and an encoded polyline to show that the
      // shape was drawn and not just dropped.
      EXPECT_FALSE(Has(out, "PDAA") || Has(out, "PDCI")) << out;
      EXPECT_TRUE(Has(out, "PE7")) << out;
    }
  }
}

TEST(HpglWalk, ExplodedTextAsOutlines) {
  for (const char* explode : {"0", "1"}) {
    Drawing d;
    ASSERT_NE(AddText(d, "Hi", 0.0, 0), nullptr);
    std::string out;
    ASSERT_EQ(Save(d, &out, explode), 0);
    // The label with its ETX terminator must be there exactly when the option is "0"; with "1" the
    // same text may appear only as strokes.
    EXPECT_EQ(Has(out, "LBHi\x03"), *explode == '0') << out;
    EXPECT_EQ(Has(out, "PE7"), true) << out;  // the label's move, or the outlines
  }
}

// Each line of a text is labelled at its own place.
TEST(HpglWalk, TextLinesAtTheirPlaces) {
  Drawing d;
  ASSERT_NE(AddText(d, "One\nTwo", 0.0, 0), nullptr);
  std::string out;
  ASSERT_EQ(Save(d, &out), 0);
  // The terminator in the search text makes sure that each line is a whole label of its own and
  // not part of a longer one.
  const size_t one = out.find("LBOne\x03"), two = out.find("LBTwo\x03");
  ASSERT_NE(one, std::string::npos) << out;
  ASSERT_NE(two, std::string::npos) << out;
  // A move between the two labels.
  EXPECT_NE(out.substr(one, two - one).find("PE7<="), std::string::npos) << out;
}

TEST(HpglWalk, MalformedDrawings) {
  struct Case {
    const char* what;
    void (*build)(Drawing&);
    int32_t result;
  } cases[] = {
      {"an insertion of a missing block",
       [](Drawing& d) {
         GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_INSERT, nullptr, 1);
         InsertSetData(g, BlocksFromDrawing(d.drawing), 77, nullptr);
         GraphicAdd(d.Root(), g);
       },
       model3d::kIllegalFormat},
      {"an arc without data",
       [](Drawing& d) { GraphicAdd(d.Root(), GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0)); }, 0},
      {"a text without lines",
       [](Drawing& d) { GraphicAdd(d.Root(), GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_TEXT, nullptr, 1)); }, 0},
      {"a self-inserting block",
       [](Drawing& d) {
         // The block holds an insertion of itself, and the insertion under the root is what leads
         // the walk into it. The expected 0 means that the walk must end by itself and still count
         // as a success.
         GraphicRecord* b = AddBlock(d, "SELF", 0);
         Insert(d, b, "SELF", 5);
         Insert(d, d.Root(), "SELF", 1);
       },
       0},
      {"non-finite vertices", [](Drawing& d) { AddLine(d, d.Root(), NAN, 0, INFINITY, -INFINITY); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    c.build(d);
    std::string out;
    EXPECT_EQ(Save(d, &out), c.result);
    if (c.result == 0) {
      // PG; is the last thing EndDrawing writes, so finding it at the end shows that the plot was
      // finished and not broken off at the malformed graphic.
      EXPECT_EQ(out.substr(out.size() - 3), "PG;");
      EXPECT_FALSE(Has(out, "nan") || Has(out, "inf")) << out;
    } else {
      EXPECT_EQ(out, "");  // no file made
    }
  }
}

}  // namespace
