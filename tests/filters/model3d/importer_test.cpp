// The import driver over a scripted reader: nesting of block contents, the
// progress rule, library errors mid-file, the nesting limit, and the setup
// of an empty drawing from the imported content.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture_reader.h"
#include "model_test_support.h"

namespace {

using modeltest::Drawing;

// Runs the importer over scripted input and reads back what it left behind. A reader holds a list
// of closures; Import pulls them one at a time through NextObject, and a closure makes a model
// object, ends a block with null, or raises. Objects pass to the importer, which deletes them even
// when the import fails, and static counters show that none is left. The outcome is then checked
// in the drawing's tree, its setup variables and the host's progress log. Units, content rectangle
// and grid step are set on the reader before Import runs.
CPolyLine3D* Line(double x1, double y1, double x2, double y2, const char* layer = "0") {
  auto* line = new CPolyLine3D;
  line->m_layer = layer;
  line->AddVertex(new CVertex3D(x1, y1, 0));
  line->AddVertex(new CVertex3D(x2, y2, 0));
  return line;
}

// Counts its instances, and how many members its graphic held when registered.
struct CountedBlock : CBlock3D {
  static inline int live = 0;
  // Stays -1 until a block registers. Each registration overwrites it, so with nested blocks it
  // tells of the one that ended last.
  static inline int members_at_registration = -1;
  explicit CountedBlock(const char* name) : CBlock3D(CFillAttr(), name, CVertex3D()) { ++live; }
  ~CountedBlock() override { --live; }
  GraphicRecord* CreateGraphic(AppRecord* app, GraphicRecord* block_graphic, DrawingRecord* drawing) override {
    // Counted before the base class registers the block, because the contents must already be in
    // the graphic at that moment.
    members_at_registration = GraphicCount(block_graphic, 0, -1);
    return CBlock3D::CreateGraphic(app, block_graphic, drawing);
  }
};

// A polyline whose create operation raises; counts its instances.
struct Failing : CPolyLine3D {
  static inline int live = 0;
  Failing() { ++live; }
  ~Failing() override { --live; }
  GraphicRecord* CreateGraphic(AppRecord*, GraphicRecord*, DrawingRecord*) override {
    // Raises before any graphic is made, so the model object itself is all that the importer has
    // to clean up.
    model3d::ThrowModelError(model3d::kApiError);
  }
};

// Hands out what its steps make, one a call (null: end of a block), then null.
struct ScriptReader : CModelImporter {
  std::vector<std::function<CCommonGr*()>> steps;
  size_t next = 0;
  std::string units = "in";
  bool have_rect = false;
  CRect3D rect;
  ScriptReader(Drawing& d, std::vector<std::function<CCommonGr*()>> s)
      : CModelImporter(d.app, d.Root(), d.drawing, "script.txt"), steps(std::move(s)) {}
  void BeginRead() override {}
  // The index moves on before the step runs, so a step that raises is not run a second time. Past
  // the end the answer stays null, which ends the import when no block is open.
  CCommonGr* NextObject() override { return next < steps.size() ? steps[next++]() : nullptr; }
  int32_t GetContentRect(CRect3D& r) override {
    // With 0 the caller's rectangle is left untouched; the corners are filled in only together
    // with the answer 1.
    if (!have_rect) return 0;
    r.first = rect.first;
    r.second = rect.second;
    return 1;
  }
  // The pointer is into the reader's own string and holds only until that string changes.
  const char* GetUnitsName() override { return units.c_str(); }
};

// The work is in the conversion of the argument: lambdas returning different pointers, such as
// CPolyLine3D* or CountedBlock*, all become the one step type.
std::function<CCommonGr*()> Make(std::function<CCommonGr*()> f) { return f; }
std::function<CCommonGr*()> EndOfBlock() {
  return [] { return static_cast<CCommonGr*>(nullptr); };
}
std::function<CCommonGr*()> Raise(int32_t code) {
  // The return type is spelled out because the body returns nothing; deduced as void, the lambda
  // would not convert to a step.
  return [code]() -> CCommonGr* { model3d::ThrowModelError(code); };
}

// The lines to 2,2 and 3,3 go into INNER. The first null closes it, so the line to 4,4 falls back
// to OUTER; the second null closes OUTER, and the line from 5,5 lands in the root.
TEST(ModelImporterTest, BlocksNestAndLaterObjectsGoToTheOuterParent) {
  Drawing d;
  ScriptReader reader(d, {Make([] { return Line(0, 0, 1, 0); }), Make([] { return new CountedBlock("OUTER"); }),
                          Make([] { return Line(0, 0, 0, 1); }), Make([] { return new CountedBlock("INNER"); }),
                          Make([] { return Line(0, 0, 2, 2); }), Make([] { return Line(0, 0, 3, 3); }), EndOfBlock(),
                          Make([] { return Line(0, 0, 4, 4); }), EndOfBlock(), Make([] { return Line(5, 5, 6, 6); })});
  reader.m_progress_off = 1;
  EXPECT_EQ(reader.Import(), 1);
  EXPECT_EQ(CountedBlock::live, 0) << "every object deleted once built";
  EXPECT_EQ(CountedBlock::members_at_registration, 2) << "the outer block registered after its two members";
  EXPECT_EQ(modeltest::DumpDrawing(d.app, d.drawing),
            "kind 11 closed 0 pen -2 width 0 layer 0: 0,0+ 1,0+\n"
            "kind 11 closed 0 pen -2 width 0 layer 0: 5,5+ 6,6+\n"
            // The inner block is registered first: when its contents end.
            "block INNER at 0,0 pen -2\n"
            "  kind 11 closed 0 pen -2 width 0 layer 0: 0,0+ 2,2+\n"
            "  kind 11 closed 0 pen -2 width 0 layer 0: 0,0+ 3,3+\n"
            "block OUTER at 0,0 pen -2\n"
            "  kind 11 closed 0 pen -2 width 0 layer 0: 0,0+ 0,1+\n"
            "  kind 11 closed 0 pen -2 width 0 layer 0: 0,0+ 4,4+\n");
  // Each null must undo exactly one block, so the parent ends where it began.
  EXPECT_EQ(reader.m_current_parent, d.Root());
}

TEST(ModelImporterTest, ALibraryErrorMidFileKeepsWhatWasBuiltAndSetsNothingUp) {
  Drawing d;
  const std::string before = modeltest::DumpSetup(d.drawing);
  ScriptReader reader(d, {Make([] { return Line(0, 0, 100, 50); }), Make([] { return Line(0, 0, 1, 1); }),
                          Raise(model3d::kIllegalValue), Make([] { return Line(9, 9, 8, 8); })});
  reader.m_progress_off = 1;
  // Import answers with the code that was raised instead of letting it out. The two lines built
  // before it stay in the root, and the fourth step is never reached.
  EXPECT_EQ(reader.Import(), model3d::kIllegalValue);
  EXPECT_EQ(d.Children(), 2);
  EXPECT_EQ(modeltest::DumpSetup(d.drawing), before);

  // An error inside a block: the block graphic, in no tree yet, goes with
  // its members; the block in hand is deleted.
  Drawing e;
  // Taken once the drawing exists and before the import, so the later comparison covers only what
  // the import itself allocated.
  const int64_t live = MODLXTestLiveBlocks();
  ScriptReader inside(e, {Make([] { return new CountedBlock("B"); }), Make([] { return Line(0, 0, 1, 1); }),
                          Raise(model3d::kUnexpectedEof)});
  inside.m_progress_off = 1;
  EXPECT_EQ(inside.Import(), model3d::kUnexpectedEof);
  EXPECT_EQ(CountedBlock::live, 0);
  EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(e.drawing), "B"), 0);
  EXPECT_EQ(MODLXTestLiveBlocks(), live) << "no graphic left over";

  // An object whose create operation raises is deleted too.
  Drawing f;
  ScriptReader failing(f, {Make([] { return new Failing; })});
  failing.m_progress_off = 1;
  EXPECT_EQ(failing.Import(), model3d::kApiError);
  EXPECT_EQ(Failing::live, 0);

  // The memory exception is not the importer's to catch.
  ScriptReader memory(f, {Make([]() -> CCommonGr* { AfxThrowMemoryException(); })});
  memory.m_progress_off = 1;
  EXPECT_TRUE(modeltest::RaisedMemory([&] { memory.Import(); }));
}

// A refused name is not an import error: the result is still 1, but the block is not found
// afterwards and its graphic goes, together with the line inside it.
TEST(ModelImporterTest, ABlockNameTheDrawingRefusesDropsTheBlock) {
  Drawing d;
  const int64_t live = MODLXTestLiveBlocks();
  const std::string name(400, 'N');
  ScriptReader reader(d, {Make([&] { return new CountedBlock(name.c_str()); }), Make([] { return Line(0, 0, 1, 1); }),
                          EndOfBlock()});
  reader.m_progress_off = 1;
  reader.m_had_content = 1;  // no setup: only the block's graphics are counted
  EXPECT_EQ(reader.Import(), 1);
  EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(d.drawing), name.c_str()), 0);
  EXPECT_EQ(MODLXTestLiveBlocks(), live) << "the graphic no block holds is disposed";
}

// Tries the limit from both sides: 256 open blocks pass, and one more fails the whole import with
// kIllegalFormat. The names differ, so no block collides with another.
TEST(ModelImporterTest, BlocksNestAtMost256Deep) {
  for (int depth : {256, 257}) {
    Drawing d;
    std::vector<std::function<CCommonGr*()>> steps;
    for (int i = 0; i < depth; ++i)
      steps.push_back([i] { return new CBlock3D(CFillAttr(), ("B" + std::to_string(i)).c_str(), CVertex3D()); });
    steps.push_back([] { return Line(0, 0, 1, 1); });
    // As many ends as blocks, so the two runs differ in depth alone.
    for (int i = 0; i < depth; ++i) steps.push_back(EndOfBlock());
    ScriptReader reader(d, steps);
    reader.m_progress_off = 1;
    EXPECT_EQ(reader.Import(), depth == 256 ? 1 : model3d::kIllegalFormat) << depth;
  }
}

// The host's progress callbacks, recorded.
struct Progress {
  static inline std::string log;
  // What Step answers to the importer: 1 lets the import go on, 0 cancels it.
  static inline int16_t answer = 1;
  static void Begin(int32_t total, const char* text) { log += "begin " + std::to_string(total) + " " + text + ";"; }
  static int16_t Step(int32_t position, const char* text) {
    log += "step " + std::to_string(position) + " " + text + ";";
    return answer;
  }
  static void End() { log += "end;"; }
};

TEST(ModelImporterTest, ImportBeginsProgressReadersStepItTheImporterEndsIt) {
  Drawing d;
  HostCallbacks slots{&Progress::Begin, &Progress::Step, &Progress::End, nullptr, nullptr};
  AppSetHostCallbacks(d.app, &slots);
  struct Counting : ScriptReader {
    using ScriptReader::ScriptReader;
    // The script has a single step; the total passed to the host is this estimate and not a count
    // of real objects.
    int32_t EstimateObjectCount() override { return 7; }
  };
  for (int off : {0, 1}) {
    for (int16_t answer : {int16_t{1}, int16_t{0}}) {
      Progress::log.clear();
      Progress::answer = answer;
      int32_t result = 0;
      {
        // The step has to call the reader that is built from it. It captures this pointer by
        // reference, and the pointer is filled in after construction but before Import runs the
        // step.
        Counting* self = nullptr;
        Counting reader(d, {Make([&] {
                              self->StepProgress(3);
                              return Line(0, 0, 1, 1);
                            })});
        self = &reader;
        reader.m_progress_off = off;
        result = reader.Import();
        // Total and position are kept up even with progress off; only the calls to the host are
        // left out.
        EXPECT_EQ(reader.m_progress_total, 7);
        EXPECT_EQ(reader.m_progress_position, 3);
        EXPECT_EQ(Progress::log.find("end"), std::string::npos) << "Import never ends the progress";
      }
      SCOPED_TRACE("off " + std::to_string(off) + " answer " + std::to_string(answer));
      if (off) {
        EXPECT_EQ(Progress::log, "");
        EXPECT_EQ(result, 1) << "no host asked, nothing cancelled";
      } else {
        // The closing "end;" comes from the reader's destructor at the brace above, which is why
        // the log is read again outside that scope.
        EXPECT_EQ(Progress::log, "begin 7 script.txt;step 3 script.txt;end;");
        EXPECT_EQ(result, answer ? 1 : model3d::kCancelled);
      }
    }
  }
  // The slots are a local declared after the drawing and so destroyed before it; they are taken
  // out while both still exist.
  AppSetHostCallbacks(d.app, nullptr);
}

struct FitCase {
  const char* what;
  std::vector<std::array<double, 4>> lines;
  const char* units;
  bool rect;
  std::array<double, 4> rect_corners;  // x1, y1, x2, y2
  int32_t paper_w, paper_h;
  // The order is low and high x, then low and high y, unlike the limits below, which are two
  // corner points.
  std::array<double, 4> view;    // $VPXMIN, $VPXMAX, $VPYMIN, $VPYMAX
  std::array<double, 4> limits;  // $LIMMIN x, y, $LIMMAX x, y
  double scale;
  int32_t unit_system;
};

TEST(ModelImporterTest, EmptyDrawingFitsItsContent) {
  // A side of no length borrows the other: the line from 5,0 to 5,40 gets a view 40 wide about x =
  // 5, and 400 mm / 215.9 gives 1.8527. A single point gets the sheet at scale 1, 8.5 by 11 inches
  // about 10,20. In the last case the limits centre on line and rectangle together (y from -5 to
  // 10, centre 2.5), while the view takes the rectangle alone.
  const FitCase cases[] = {
      {"a single point in inches", {{10, 20, 10, 20}}, "in", false, {}, 2159, 2794, {5.75, 14.25, 15.75, 24.25},
       {5.75, 14.5, 14.25, 25.5}, 1.0, 1},
      {"twice as wide as high takes the landscape sheet", {{0, 0, 200, 100}}, "mm", false, {}, 2794, 2159,
       {0, 200, 0, 100}, {0, -27.2727272727, 200, 127.2727272727}, 0.7158196134574087, 2},
      {"zero width", {{5, 0, 5, 40}}, "cm", false, {}, 2159, 2794, {-15, 25, 0, 40},
       {-15, -5.8823529412, 25, 45.8823529412}, 1.8527095877721167, 2},
      {"zero height, feet", {{0, 3, 30, 3}}, "ft", false, {}, 2159, 2794, {0, 30, -12, 18},
       {0, -16.4117647059, 30, 22.4117647059}, 42.35294117647059, 1},
      {"a content rectangle widens the extents and is the view", {{0, 0, 10, 10}}, "mm", true, {-5, -5, 20, 8},
       2794, 2159, {-5, 20, -5, 8}, {-5, -7.1590909091, 20, 12.1590909091}, 0.08947745168217609, 2},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    std::vector<std::function<CCommonGr*()>> steps;
    for (const auto& l : c.lines) steps.push_back([l] { return Line(l[0], l[1], l[2], l[3]); });
    ScriptReader reader(d, steps);
    reader.m_progress_off = 1;
    reader.units = c.units;
    reader.have_rect = c.rect;
    reader.rect.first = CVertex3D(c.rect_corners[0], c.rect_corners[1], 0);
    reader.rect.second = CVertex3D(c.rect_corners[2], c.rect_corners[3], 0);
    ASSERT_EQ(reader.Import(), 1);
    int32_t w = 0, h = 0;
    DrawingGetPaperSize(d.drawing, &w, &h);
    EXPECT_EQ(w, c.paper_w);
    EXPECT_EQ(h, c.paper_h);
    TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
    const char* view_names[] = {"$VPXMIN", "$VPXMAX", "$VPYMIN", "$VPYMAX"};
    for (int i = 0; i < 4; ++i) {
      // A variable that is missing leaves the NaN in place, and NaN fails the comparison below
      // whatever is expected.
      double v = NAN;
      TableGetNumericVarEx(vars, view_names[i], &v);
      EXPECT_NEAR(v, c.view[i], 1e-9) << view_names[i];
    }
    CVertexHolder lo, hi;
    TableGetVertexVarEx(vars, "$LIMMIN", lo.Get());
    TableGetVertexVarEx(vars, "$LIMMAX", hi.Get());
    EXPECT_NEAR(VertexGetX(lo.Get()), c.limits[0], 1e-9);
    EXPECT_NEAR(VertexGetY(lo.Get()), c.limits[1], 1e-9);
    EXPECT_NEAR(VertexGetX(hi.Get()), c.limits[2], 1e-9);
    EXPECT_NEAR(VertexGetY(hi.Get()), c.limits[3], 1e-9);
    char scale[64] = {};
    TableGetStringVarEx(vars, "$PSCALE", scale, sizeof scale);
    char want[64];
    std::snprintf(want, sizeof want, "1 = %.6f", c.scale);
    EXPECT_STREQ(scale, want);
    int32_t system = 0;
    TableGetIntVarEx(vars, "$LUNITSYS", &system);
    EXPECT_EQ(system, c.unit_system);
    for (const char* name : {"$LUNAME", "$LUPAPER1", "$LUPAPER2"}) {
      char text[16] = {};
      TableGetStringVarEx(vars, name, text, sizeof text);
      EXPECT_STREQ(text, c.units) << name;
    }
    char paper3[16] = {};
    TableGetStringVarEx(vars, "$LUPAPER3", paper3, sizeof paper3);
    // The third paper unit stays inches whatever the model's units are.
    EXPECT_STREQ(paper3, "in");
  }
}

// A step counts when its size is above 1e-7, so 1e-8 is treated like 0. The sign does not matter
// for that, and -3 is stored as it is.
TEST(ModelImporterTest, GridOnlyWithAStep) {
  for (double step : {0.0, 1e-8, 2.5, -3.0}) {
    SCOPED_TRACE(step);
    Drawing d;
    TableRecord* vars = DrawingGetTable(d.drawing, "_DrawingDefaults_");
    // Cleared first, so that a 1 found afterwards was written by the import.
    TableSetIntVarEx(vars, "$GRIDS", 0);
    char before[64] = {};
    TableGetStringVarEx(vars, "$GRIDORTHOSTEP", before, sizeof before);
    ScriptReader reader(d, {Make([] { return Line(0, 0, 10, 10); })});
    reader.m_progress_off = 1;
    reader.m_grid_step = step;
    ASSERT_EQ(reader.Import(), 1);
    int32_t grids = -1;
    TableGetIntVarEx(vars, "$GRIDS", &grids);
    CVertexHolder v;
    TableGetVertexVarEx(vars, "$GRIDORTHOSTEP", v.Get());
    if (std::fabs(step) > 1e-7) {
      EXPECT_EQ(grids, 1);
      EXPECT_EQ(VertexGetX(v.Get()), step);
      EXPECT_EQ(VertexGetY(v.Get()), step);
      int32_t style = -1;
      TableGetIntVarEx(vars, "$GRIDORTHOSTYLE", &style);
      EXPECT_EQ(style, 0);
      CVertexHolder origin;
      // Starts away from zero, so the zero sum below proves that the origin was really read.
      VertexSet(origin.Get(), 9, 9, 9);
      TableGetVertexVarEx(vars, "$GRIDORTHOORIGIN", origin.Get());
      EXPECT_EQ(VertexGetX(origin.Get()) + VertexGetY(origin.Get()) + VertexGetZ(origin.Get()), 0.0);
    } else {
      EXPECT_EQ(grids, 0);
      char after[64] = {};
      TableGetStringVarEx(vars, "$GRIDORTHOSTEP", after, sizeof after);
      EXPECT_STREQ(after, before);
    }
  }
}

// In these cases the import itself succeeds, yet not one setup variable may change. Setup is all
// or nothing: bad units or an unusable size also hold back the grid.
TEST(ModelImporterTest, NothingSetUpWithoutAFiniteSheet) {
  struct Case {
    const char* what;
    std::function<void(Drawing&)> prepare;
    std::vector<std::array<double, 4>> lines;
    const char* units;
    bool rect;
    double rect_x2;
  };
  const Case cases[] = {
      {"the root had content", [](Drawing& d) {
         std::unique_ptr<CPolyLine3D> line(Line(1, 1, 2, 2));
         line->CreateGraphic(d.app, d.Root(), d.drawing);
       },
       {{0, 0, 50, 50}}, "mm", false, 0},
      {"unknown units", nullptr, {{0, 0, 50, 50}}, "furlong", false, 0},
      {"units are case-sensitive", nullptr, {{0, 0, 50, 50}}, "MM", false, 0},
      {"infinite extents", nullptr, {{0, 0, 1e300, 10}}, "mm", false, 0},
      {"an infinite content rectangle", nullptr, {{0, 0, 5, 5}}, "mm", true, INFINITY},
      {"a NaN content rectangle", nullptr, {{0, 0, 5, 5}}, "mm", true, NAN},
      {"nothing imported", nullptr, {}, "mm", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    if (c.prepare) c.prepare(d);
    // Dumped after the preparation, so content put there beforehand is not mistaken for the
    // importer's work.
    const std::string before = modeltest::DumpSetup(d.drawing);
    std::vector<std::function<CCommonGr*()>> steps;
    for (const auto& l : c.lines) steps.push_back([l] { return Line(l[0], l[1], l[2], l[3]); });
    ScriptReader reader(d, steps);
    reader.m_progress_off = 1;
    // A valid step, which would show up in the dump if the grid were set without the sheet.
    reader.m_grid_step = 5;
    reader.units = c.units;
    reader.have_rect = c.rect;
    reader.rect.second = CVertex3D(c.rect_x2, 1, 0);
    EXPECT_EQ(reader.Import(), 1);
    EXPECT_EQ(modeltest::DumpSetup(d.drawing), before);
  }
}

}  // namespace
