// The command frame: the working context, the context failures, style
// trees and the default tree, layers, undo names and the script error
// functions over the global record.
#include <cstddef>
#include <cstring>

#include "cmdlib_fixture.h"
#include "command_table.h"
#include "graphic.h"
#include "ole/bstr.h"
#include "win/message.h"

namespace cmdlib_test {
namespace {

// Checks what surrounds a drawing command rather than its geometry: the drawing and parent it
// works in, the style trees it takes its attributes from, the name of its undo record and the
// error records. Most tests run a real command such as DwgLineSingle and then read the drawing,
// its tables or the error record. The fixture can add a second drawing and a free graphic, kept in
// members so that TearDown can dispose of them. TearDown also makes the first drawing active
// again, because some tests leave none active.
class FrameTest : public CommandTest {
 protected:
  // A second drawing of the host's application, with its root and undo ring.
  DrawingRecord* OtherDrawing() {
    other_ = AppDrawingNewEx(host_->app, 0, nullptr, nullptr);
    other_root_ = GraphicNewEx(host_->app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(other_, other_root_);
    UndoEngineNew(other_);
    return other_;
  }
  // Without a parent the new graphic belongs to no tree. The test then has to put it into free_,
  // or nothing disposes of it.
  GraphicRecord* Group(GraphicRecord* parent) {
    GraphicRecord* g = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_ROOT, nullptr, 0);
    if (parent) GraphicAdd(parent, g);
    return g;
  }
  void TearDown() override {
    GraphicDispose(&free_);
    if (other_) DrawingDispose(&other_);
    AppSetActiveDrawing(host_->app, drawing_);
    CommandTest::TearDown();
  }
  DrawingRecord* other_ = nullptr;
  GraphicRecord* other_root_ = nullptr;
  GraphicRecord* free_ = nullptr;
};

TEST_F(FrameTest, ResolveDwgContextKeepsTheDrawingOfItsOwnTree) {
  GraphicRecord* group = Group(root_);
  // The second drawing and the free graphic must exist before the table below, whose rows copy
  // these pointers when they are built.
  OtherDrawing();
  free_ = Group(nullptr);
  struct Case {
    const char* what;
    // The first switch passes a null pointer instead of the given context, the second leaves the
    // application without an active drawing during the case.
    bool no_context, no_active;
    DwgContext given;
    DrawingRecord* drawing;  // the working drawing
    GraphicRecord* parent;   // and parent
    int32_t category, message;  // of DwgLineSingle, 0 when it succeeds
  };
  // A given parent is always kept, and the drawing only if the parent lies in its tree. For the
  // second drawing with the first one's root, the working drawing is null and the parent is that
  // root. The command still succeeds there and adds its line, but without an undo record. Only
  // when there is neither drawing nor parent does it fail.
  const Case cases[] = {
      {"null context", true, false, {}, drawing_, root_, 0, 0},
      {"null context, no active drawing", true, true, {}, nullptr, nullptr, 1, 1},
      {"the active drawing's root", false, false, {drawing_, root_, 0, 0}, drawing_, root_, 0, 0},
      {"a group of it", false, false, {drawing_, group, 0, 0}, drawing_, group, 0, 0},
      {"a null parent", false, false, {drawing_, nullptr, 0, 0}, drawing_, root_, 0, 0},
      {"a null parent, no active drawing", false, true, {drawing_, nullptr, 0, 0}, drawing_, root_, 0, 0},
      {"another drawing's root", false, false, {other_, other_root_, 0, 0}, other_, other_root_, 0, 0},
      {"a free graphic", false, false, {drawing_, free_, 0, 0}, nullptr, free_, 0, 0},
      {"another drawing's parent", false, false, {other_, root_, 0, 0}, nullptr, root_, 0, 0},
      {"nothing at all", false, false, {nullptr, nullptr, 0, 0}, nullptr, nullptr, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppSetActiveDrawing(host_->app, c.no_active ? nullptr : drawing_);
    DwgContext working{};
    cmdlib::ResolveDwgContext(&working, c.no_context ? nullptr : &c.given, 1);
    EXPECT_EQ(working.drawing, c.drawing);
    EXPECT_EQ(working.parent, c.parent);

    // The undo rings and the error record are emptied so that a title or failure seen below comes
    // from this case and not from an earlier one.
    UndoEngineClear(drawing_);
    UndoEngineClear(other_);
    error_ = ApiErrorRecord{};
    GraphicRecord* line = nullptr;
    // The same context goes through a real command, which shows that the command works with what
    // the resolver gives.
    const HRESULT r = DwgLineSingle(c.no_context ? nullptr : &c.given, 0, 0, 0, 1, 1, 0, &line, &error_);
    if (c.category) {
      ExpectFailure(r, c.category, c.message);
      EXPECT_EQ(line, nullptr);
      continue;
    }
    ASSERT_EQ(r, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(GraphicGetParent(line), c.parent);
    // The record and the style go to the working drawing only.
    for (DrawingRecord* d : {drawing_, other_}) {
      char title[64] = "";
      UndoEngineUndoPrompt(d, title, sizeof title);
      // With a null working drawing neither of the two matches, so both titles must be empty.
      EXPECT_STREQ(title, d == c.drawing ? "Line Single" : "") << (d == drawing_ ? "active" : "other");
      const bool styled = BlocksFindBlock(DrawingGetPropertyTrees(d), "Generic Properties") != 0;
      // Only the presence of the style is checked. Trees made by earlier cases stay in their
      // drawing, so finding one in the other drawing would say nothing about this case.
      if (d == c.drawing) {
        EXPECT_TRUE(styled);
      }
    }
    if (c.parent == free_) GraphicDispose(&line);
  }
  ASSERT_EQ(BlocksFindBlock(DrawingGetPropertyTrees(other_), "Generic Properties") != 0, true);
}

TEST_F(FrameTest, AFailedContextLeavesTheOutArgumentAlone) {
  AppSetActiveDrawing(host_->app, nullptr);
  GraphicRecord* given = Group(nullptr);
  // The out argument starts with a real graphic instead of null. A command that cleared it before
  // looking at the context would be caught here.
  GraphicRecord* out = given;
  ExpectFailure(DwgCircleCenterAndPoint(nullptr, 0, 0, 0, 1, 0, 0, &out, &error_), 1, 1);
  EXPECT_EQ(out, given);
  // Handing the graphic to free_ leaves its disposal to TearDown.
  free_ = given;
}

TEST_F(FrameTest, StyleTreesAreMadeOnceAndTheDefaultTreeComesBack) {
  TableRecord* trees = DrawingGetPropertyTrees(drawing_);
  // Kept for comparison: after every command below, failed or not, the drawing must have this same
  // default tree.
  GraphicRecord* const before = DrawingGetDefaultTree(drawing_);
  const DwgContext context{drawing_, root_, 0, 0};
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgLineSingle(&context, 0, 0, 0, 1, 0, 0, &g, &error_), 0);
  EXPECT_EQ(DrawingGetDefaultTree(drawing_), before);
  const uint16_t generic = BlocksFindBlock(trees, "Generic Properties");
  ASSERT_NE(generic, 0);
  GraphicRecord* tree = BlockGetGraphic(trees, generic);
  ASSERT_NE(tree, nullptr);
  // The style name with its terminating zero is the tree's data.
  ASSERT_EQ(GraphicGetKindDataLength(tree), static_cast<int32_t>(std::strlen("Generic Properties") + 1));
  EXPECT_STREQ(static_cast<const char*>(GraphicGetKindData(tree)), "Generic Properties");

  g = nullptr;
  ASSERT_EQ(DwgArcCenterAndPoint(&context, 0, 0, 0, 1, 0, 0, 0, 1, &g, &error_), 0);
  EXPECT_EQ(DrawingGetDefaultTree(drawing_), before);
  const uint16_t arc = BlocksFindBlock(trees, "Arc Properties");
  ASSERT_NE(arc, 0);
  GraphicRecord* arc_tree = BlockGetGraphic(trees, arc);
  // Each style has a tree of its own, so the arc must not share the one made for the line.
  EXPECT_NE(arc_tree, tree);

  // Used again: the same trees, no new entry; failures restore the default too.
  const int32_t entries = TableCount(trees);
  g = nullptr;
  ASSERT_EQ(DwgLinePolygon(&context, 0, 0, 0, 2, 0, 0, 5, &g, &error_), 0);
  g = nullptr;
  ASSERT_EQ(DwgEllipseRotated(&context, 0, 0, 0, 3, 0, 0, 0, 1, 0, &g, &error_), 0);
  g = nullptr;
  // The points (0,0), (1,1) and (2,2) lie on one line and no circle passes through them, so this
  // command fails after the earlier ones have succeeded.
  ExpectFailure(DwgCircleTriplePoint(&context, 0, 0, 0, 1, 1, 0, 2, 2, 0, &g, &error_), 3, 5);
  EXPECT_EQ(DrawingGetDefaultTree(drawing_), before);
  // An unchanged count shows that the polygon and the ellipse found the existing trees and added
  // none.
  EXPECT_EQ(TableCount(trees), entries);
  EXPECT_EQ(BlockGetGraphic(trees, BlocksFindBlock(trees, "Generic Properties")), tree);
  EXPECT_EQ(BlockGetGraphic(trees, BlocksFindBlock(trees, "Arc Properties")), arc_tree);
  EXPECT_EQ(cmdlib::GetPropertyStyleTree(drawing_, "Arc Properties", 2, 0), arc_tree);
}

// Command after command the style's tree as it is then: a template changed
// in between, a variable set in between (which the style's tree writes
// over) and the style's tree put aside so that a new one is made.
TEST_F(FrameTest, EachCommandTakesTheStyleTreeAsItIsThen) {
  TableRecord* trees = DrawingGetPropertyTrees(drawing_);
  TableRecord* variables = DrawingGetTable(drawing_, "_DrawingDefaults_");
  const DwgContext context{drawing_, root_, 0, 0};
  // Each call draws a new line and gives its pen colour, or -1 when no line was made, which none
  // of the colours used below equals.
  auto line_colour = [&] {
    GraphicRecord* g = nullptr;
    EXPECT_EQ(DwgLineSingle(&context, 0, 0, 0, 1, 0, 0, &g, &error_), 0);
    return g ? GraphicGetPenColor(g) : -1;
  };
  // No style tree has been asked for yet in this test, so the first line makes it, and the
  // template in it takes 12 from the variable.
  TableSetIntVarEx(variables, "$CECOLOR", 12);
  EXPECT_EQ(line_colour(), 12);
  EXPECT_EQ(line_colour(), 12);
  const uint16_t generic = BlocksFindBlock(trees, "Generic Properties");
  // The first graphic in the style's tree is the template, and a change to it shows in the next
  // line drawn.
  GraphicRecord* templ = GraphicFirst(BlockGetGraphic(trees, generic), nullptr, 0, -1);
  ASSERT_NE(templ, nullptr);
  GraphicSetPenColor(templ, 77);
  EXPECT_EQ(line_colour(), 77);
  // The tree exists by now, so the variable no longer counts: the lines keep the template's 77 and
  // do not turn to 5.
  TableSetIntVarEx(variables, "$CECOLOR", 5);
  EXPECT_EQ(line_colour(), 77);
  EXPECT_EQ(line_colour(), 77);
  // Under another name the old tree no longer serves the style: a new one
  // is made from the variables as they are.
  ASSERT_NE(TableEntrySetName(trees, generic, "Old Generic"), 0);
  TableSetIntVarEx(variables, "$CECOLOR", 6);
  EXPECT_EQ(line_colour(), 6);
  EXPECT_NE(BlocksFindBlock(trees, "Generic Properties"), 0);
  // Renaming left the old entry in the table under its old number, so the new tree must have a
  // different one.
  EXPECT_NE(BlocksFindBlock(trees, "Generic Properties"), generic);
  EXPECT_EQ(line_colour(), 6);
  // The old tree under its own name again (the new one renamed away).
  ASSERT_NE(TableEntrySetName(trees, BlocksFindBlock(trees, "Generic Properties"), "New Generic"), 0);
  // The new tree had to be renamed first, so that two entries never bear the style's name at once.
  ASSERT_NE(TableEntrySetName(trees, generic, "Generic Properties"), 0);
  // The style is looked up by name for every command, so the old tree serves again, with its
  // template still at 77.
  EXPECT_EQ(line_colour(), 77);
}

TEST_F(FrameTest, LayerZeroKeepsTheDefaultsLayerAnotherIsSet) {
  // The defaults give the current layer: layer 0 in the context keeps it.
  const uint16_t walls = LayerNew(drawing_, "WALLS", 1, 0, 0, 0, 0, 0);
  ASSERT_NE(walls, 0);
  // If the new layer happened to be 5, the last check could not tell the context's layer from the
  // defaults' layer.
  ASSERT_NE(walls, 5);
  TableSetStringVarEx(DrawingGetTable(drawing_, "_DrawingDefaults_"), "$CLAYER", "WALLS");
  const DwgContext plain{drawing_, root_, 0, 0};
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgLineSingle(&plain, 0, 0, 0, 1, 0, 0, &g, &error_), 0);
  EXPECT_EQ(GraphicGetLayer(g), walls);
  // A layer other than 0 in the context wins over $CLAYER, which still names WALLS.
  const DwgContext fifth{drawing_, root_, 5, 0};
  g = nullptr;
  ASSERT_EQ(DwgCircleCenterAndPoint(&fifth, 0, 0, 0, 1, 0, 0, &g, &error_), 0);
  EXPECT_EQ(GraphicGetLayer(g), 5);
}

TEST_F(FrameTest, EveryCommandNamesItsUndoRecordFromTheStringTable) {
  const Commands c = Commands::Linked();
  // Some commands need an existing graphic to build on. This line is drawn first and handed over
  // by address, so it must be there before any of them runs.
  GraphicRecord* reference = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 10, 0, 20, 10, 0, &reference, &error_), 0);
  const std::vector<CommandCase> commands = EveryCommand(c, &reference);
  for (const CommandCase& k : commands) {
    SCOPED_TRACE(k.name);
    GraphicRecord* g = nullptr;
    ASSERT_EQ(k.run(nullptr, &g, &error_), 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), k.kind);
    EXPECT_EQ(UndoName(), k.undo);
    // A record left open would take in the next command's changes, so each command must have
    // closed its own by now.
    EXPECT_FALSE(RecordOpen());
  }
  char text[128];
  for (auto [id, want] : {std::pair{1, "No active drawing found."}, std::pair{28, "Selected graphics are read only."},
                          std::pair{1001, "Quovalen"}, std::pair{40967, "Explode (Mesh to surface)"},
                          std::pair{41042, "Create Graphic"}}) {
    EXPECT_GT(cmdlib::LoadApiString(static_cast<uint32_t>(id), text, sizeof text), 0);
    EXPECT_STREQ(text, want);
  }
}

TEST_F(FrameTest, LastErrorGetReadsTheGlobalRecord) {
  BSTR message = nullptr;
  // With no failure the call returns 0 and does not touch the string pointer.
  EXPECT_EQ(QVWLastErrorGet(&message), 0);  // never failed
  EXPECT_EQ(message, nullptr);

  cmdlib::SetApiError(&cmdlib::GlobalError(), 2, 8, cmdlib::LibraryInstance(), 8, nullptr, 0, E_FAIL);
  message = qv::ole::AnsiBstr("an older string");  // freed by the call
  EXPECT_EQ(QVWLastErrorGet(&message), 1);
  EXPECT_EQ(qv::ole::AnsiFromBstr(message), "Graphic is too small to draw.");
  // The string holds one byte per character, not wide characters, so its byte length equals the
  // length of the plain text.
  EXPECT_EQ(SysStringByteLen(message), std::strlen("Graphic is too small to draw."));
  EXPECT_EQ(QVWLastErrorGet(&message), 1);  // reading does not clear it
  QVWClearError();
  // After QVWClearError the call returns 0 and leaves the older string in place. Clearing resets
  // the result only: category and message number stay readable.
  BSTR kept = message;
  EXPECT_EQ(QVWLastErrorGet(&message), 0);
  EXPECT_EQ(message, kept);
  EXPECT_EQ(cmdlib::GlobalError().category, 2);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 8);
  SysFreeString(message);

  // A command whose graphic cannot be made reports into the global record too.
  GraphicRecord* g = nullptr;
  // Lets the first allocation fail, then the second and so on, until a failure has reached the
  // global record. The command is given error_, yet the global record must be filled as well.
  for (int32_t n = 1; n < 50 && cmdlib::GlobalError().result == 0; ++n) {
    MODLXTestFailAllocation(n);
    const HRESULT r = DwgLineSingle(nullptr, 0, 0, 0, 1, 0, 0, &g, &error_);
    // The failing allocation is switched off before anything is checked, so that the checks
    // themselves cannot run into it.
    MODLXTestFailAllocation(0);
    if (r == 0) break;
    ExpectFailure(r, 1, 4);
  }
  EXPECT_EQ(cmdlib::GlobalError().result, E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().category, 1);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 4);
}

// The text argument has three meanings: a string replaces the stored copy, null keeps it and an
// empty string removes it. The numbers are set anew each time, whatever the text.
TEST_F(FrameTest, SetApiErrorCopiesReplacesAndKeepsTheText) {
  ApiErrorRecord& e = error_;
  cmdlib::SetApiError(&e, 3, 9, nullptr, 9, "first", 7, -2);
  EXPECT_EQ(e.category, 3);
  EXPECT_EQ(e.value, 7);
  EXPECT_EQ(e.result, -2);
  ASSERT_NE(e.text, nullptr);
  EXPECT_STREQ(e.text, "first");
  // The length leaves out the terminating zero: "first" counts 5.
  EXPECT_EQ(e.text_length, 5);
  EXPECT_NE(e.text_buffer, nullptr);
  cmdlib::SetApiError(&e, 1, 1, nullptr, 1, nullptr, 0, E_FAIL);  // no text: the old copy stays
  EXPECT_STREQ(e.text, "first");
  cmdlib::SetApiError(&e, 1, 1, nullptr, 1, "second text", 0, E_FAIL);
  EXPECT_STREQ(e.text, "second text");
  EXPECT_EQ(e.text_length, 11);
  cmdlib::SetApiError(&e, 1, 1, nullptr, 1, "", 0, E_FAIL);  // empty: cleared
  EXPECT_EQ(e.text, nullptr);
  EXPECT_EQ(e.text_buffer, nullptr);
  EXPECT_EQ(e.text_length, 0);
}

TEST_F(FrameTest, RecordsHaveTheirNaturalLayout) {
  EXPECT_EQ(offsetof(DwgContext, parent), sizeof(void*));
  EXPECT_EQ(offsetof(DwgContext, layer), 2 * sizeof(void*));
  EXPECT_EQ(sizeof(DwgContext().layer), 2u);
  // The fixed offsets hold for pointers of eight bytes. A field added, removed or resized ahead of
  // another moves it and fails here, before a caller that relies on the layout reads the wrong
  // place.
  EXPECT_EQ(offsetof(ApiErrorRecord, module_instance), 8u);
  EXPECT_EQ(offsetof(ApiErrorRecord, message_id), 16u);
  EXPECT_EQ(offsetof(ApiErrorRecord, text_buffer), 24u);
  EXPECT_EQ(offsetof(ApiErrorRecord, text), 32u);
  EXPECT_EQ(offsetof(ApiErrorRecord, text_length), 40u);
  EXPECT_EQ(offsetof(ApiErrorRecord, result), 48u);
  EXPECT_NE(cmdlib::CommandMessage(), 0u);
  // Windows gives the same number for the same string throughout a session, so a second
  // registration must match the library's.
  EXPECT_EQ(cmdlib::CommandMessage(), RegisterWindowMessage("QVTPLCmd"));
}

}  // namespace
}  // namespace cmdlib_test
