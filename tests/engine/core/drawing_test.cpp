// The drawing record: a new drawing's contents, tables loaded from the INI
// file, layers, path and title, viewports and views, scale strings and
// scale systems, RUNASSERT, and construction failures.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/drawing.h"
#include "geometry/region_grid.h"
#include "core/layer.h"
#include "core/linestyle.h"
#include "core/vertex.h"
#include "render/viewport.h"
#include "units_decimal.h"
#include "win/win.h"

namespace {

using qvtest::StringVar;

// Gives each test an application that reads a freshly written INI file. The application is made
// after the base class has set up and disposed of before the base tears down, so its memory lies
// inside the span the base watches.
class DrawingTest : public qvtest::LeakCheck {
 protected:
  void SetUp() override {
    LeakCheck::SetUp();
    ini_ = qvtest::WriteHostIni();
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Drafting", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    AppDispose(&app_);
    LeakCheck::TearDown();
  }
  std::string ini_;
  AppRecord* app_ = nullptr;
};

// Returns the name by value so that it can be compared directly. Callers pass ids obtained by
// walking the same table.
std::string EntryName(TableRecord* t, uint16_t id) {
  char name[128];
  TableEntryGetName(t, id, name, sizeof name);
  return name;
}

// The drawing is made without an application or INI file, so all values checked here are built-in
// defaults.
TEST_F(DrawingTest, ANewDrawingHasItsDefaults) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->header.tag, qv::engine::kTagDrawing);
  EXPECT_EQ(d->next_graphic_id, 1);
  EXPECT_EQ(d->root, nullptr);
  EXPECT_EQ(d->app, nullptr);
  EXPECT_EQ(d->setting_real, -1.0);
  EXPECT_EQ(d->settings_on[2], 1);

  TableRecord* views = ViewGetHandle(d);
  ASSERT_EQ(TableCount(views), 1);
  // The iterator is an integer owned by the caller: the First call fills it and later Next calls
  // read and advance it.
  uintptr_t it = 0;
  uint16_t view = TableEntryFirst(views, &it);
  EXPECT_EQ(EntryName(views, view), "View_0");
  Viewport* v = ViewGetViewport(d, view);
  ASSERT_NE(v, nullptr);
  // An A4 sheet in landscape, in drawing units (inches by default).
  EXPECT_NEAR(ExtentsGetX2(v->world), 297 / 25.4, 1e-5);
  // 297 / 25.4 is about 11.693 and 210 / 25.4 about 8.268; the tolerance leaves room for rounding.
  EXPECT_NEAR(ExtentsGetY2(v->world), 210 / 25.4, 1e-5);
  EXPECT_EQ(ExtentsGetX1(v->world), 0);

  TableRecord* styles = LineStyleGetHandle(d);
  ASSERT_EQ(TableCount(styles), 1);
  // Entry ids start at 1, which leaves 0 free to mean "not found" in the lookups by name.
  EXPECT_EQ(LineStyleGetID(styles, "CONTINUOUS"), 1);
  EXPECT_EQ(LineStyleGetAlignment(styles, 1), 1);
  EXPECT_EQ(LineStyleGetDLItems(styles, 1), 0);

  TableRecord* layers = LayerGetHandle(d);
  ASSERT_EQ(TableCount(layers), 1);
  uint16_t zero = LayerGetID(d, "0");
  EXPECT_EQ(zero, 1);
  EXPECT_NE(LayerGetVisible(d, zero), 0);
  EXPECT_EQ(LayerGetFrozen(d, zero), 0);
  EXPECT_EQ(LayerGetReadOnly(d, zero), 0);
  EXPECT_EQ(LayerGetColor(d, zero), 0);
  // A layer's type is the id of a line style, so 1 refers to the CONTINUOUS entry checked above.
  EXPECT_EQ(LayerGetType(d, zero), 1);
  EXPECT_EQ(LayerGetOrder(d, zero), 0);

  TableRecord* brushes = BrushStyleGetHandle(d);
  ASSERT_EQ(TableCount(brushes), 1);
  EXPECT_EQ(BrushStyleGetID(brushes, "Solid"), 1);
  EXPECT_EQ(BrushStyleGetFlags(brushes, 1), 2);

  // Tables are found by the suffix of their name. The streamed suffix tells which of the lookups
  // failed.
  for (const char* suffix : {"_DrawingDefaults_", "_PropertyStyles_", "_TemplateMacros_", "_AppIDs_",
                             "_Blocks_", "_PropertyTrees_"})
    EXPECT_NE(DrawingGetTable(d, suffix), nullptr) << suffix;
  // An exact count: adding or removing a default variable means changing this number too.
  EXPECT_EQ(TableCount(DrawingGetTable(d, "_DrawingDefaults_")), 251);
  // Paper sizes are held in tenths of a millimetre: 2794 is 279.4 mm, or 11 inches. The default
  // paper is thus separate from the A4 extents of the default view.
  EXPECT_EQ(StringVar(DrawingGetTable(d, "_DrawingDefaults_"), "$PAPERW"), "2794");
  EXPECT_NE(DrawingGetTable(d, "_Links_"), nullptr);
  EXPECT_EQ(BlocksFromDrawing(d), DrawingGetTable(d, "_Blocks_"));
  DrawingDispose(&d);
  // Disposal clears the caller's pointer, which is why it takes the address of it.
  EXPECT_EQ(d, nullptr);
}

TEST_F(DrawingTest, AppDrawingNewExLoadsTheIniTables) {
  // The second argument asks for the INI tables to be loaded; with 0 the drawing keeps its
  // built-in ones. Either way it is entered in the application's list.
  DrawingRecord* d = AppDrawingNewEx(app_, 1, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->app, app_);
  EXPECT_EQ(AppDrawingCount(app_), 1);

  TableRecord* styles = LineStyleGetHandle(d);
  // The id depends on what the INI file defines, so it is looked up here and compared with the
  // style of WALLS below.
  int16_t dashed = LineStyleGetID(styles, "DASHED");
  ASSERT_GT(dashed, 0);
  EXPECT_DOUBLE_EQ(LineStyleGetPatternLength(styles, dashed), 0.75);

  uint16_t walls = LayerGetID(d, "WALLS");
  ASSERT_NE(walls, 0);
  EXPECT_NE(LayerGetVisible(d, walls), 0);
  EXPECT_EQ(LayerGetFrozen(d, walls), 0);
  EXPECT_EQ(LayerGetColor(d, walls), 255);
  // The INI line gives a style by name but the layer holds an id, so the name has to be resolved
  // against the drawing's line styles.
  EXPECT_EQ(LayerGetType(d, walls), static_cast<uint16_t>(dashed));
  EXPECT_EQ(LayerGetOrder(d, walls), 2);
  uint16_t hidden = LayerGetID(d, "hidden");  // names ignore case
  ASSERT_NE(hidden, 0);
  EXPECT_NE(LayerGetFrozen(d, hidden), 0);
  EXPECT_EQ(LayerGetType(d, hidden), 0);  // an unknown line style
  EXPECT_EQ(LayerGetColor(d, hidden), 0xFF0000);

  int32_t w = 0, h = 0;
  EXPECT_EQ(DrawingGetPaperSize(d, &w, &h), 1);
  // 4200 differs from the default width of 2794, which shows that the INI value was taken. The
  // height equals the default.
  EXPECT_EQ(w, 4200);
  EXPECT_EQ(h, 2159);

  // Drawings are listed in creation order.
  DrawingRecord* second = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  uintptr_t it = 0;
  EXPECT_EQ(AppDrawingFirst(app_, &it), d);
  EXPECT_EQ(AppDrawingNext(app_, &it), second);
  EXPECT_EQ(AppDrawingNext(app_, &it), nullptr);
  // Disposing of the first drawing unlinks it from the application, and the second becomes the
  // head of the list.
  DrawingDispose(&d);
  EXPECT_EQ(AppDrawingCount(app_), 1);
  EXPECT_EQ(AppDrawingFirst(app_, &it), second);
  DrawingDispose(&second);
  EXPECT_EQ(AppDrawingCount(app_), 0);
}

// An application without an INI path can't satisfy a request to load tables: the call gives null
// and leaves nothing in the list. The same application can still make a drawing when no loading is
// asked for.
TEST_F(DrawingTest, LoadingFromAMissingIniFileFails) {
  AppRecord* bare = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  EXPECT_EQ(AppDrawingNewEx(bare, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(AppDrawingCount(bare), 0);
  DrawingRecord* d = AppDrawingNewEx(bare, 0, nullptr, nullptr);
  EXPECT_NE(d, nullptr);
  DrawingDispose(&d);
  AppDispose(&bare);
}

// One bad line in a user's style sections ends that section's load; the
// drawing is made and the other sections load as before.
TEST(DrawingIniTest, AMalformedBrushLineEndsOnlyItsSection) {
  // One line has no equals sign and the other two have a key with an unusable value; all three
  // must have the same effect.
  const char* bad_lines[] = {"SHORTLINE=T,H,0,0,0", "a stray line", "ODD=W"};
  for (const char* bad : bad_lines) {
    // FLAT and LATER have the same form and differ in their place around the bad line, so finding
    // one without the other shows exactly where loading stopped.
    std::string ini = qvtest::WriteHostIni(std::string(qvtest::kHostIni) +
                                           "\r\n[BrushStyle_Table]\r\nFLAT=W,H,5\r\n" + bad +
                                           "\r\nLATER=W,H,2\r\n");
    AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "x", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    DrawingRecord* d = AppDrawingNewEx(app, 1, nullptr, nullptr);
    ASSERT_NE(d, nullptr) << bad;
    TableRecord* brushes = BrushStyleGetHandle(d);
    EXPECT_NE(BrushStyleGetID(brushes, "FLAT"), 0) << bad;
    EXPECT_EQ(BrushStyleGetID(brushes, "LATER"), 0) << bad;
    EXPECT_NE(LayerGetID(d, "WALLS"), 0) << bad;  // the sections after it load
    // The INI width of 4200 instead of the default 2794 proves that the paper settings were still
    // read.
    int32_t w = 0, h = 0;
    DrawingGetPaperSize(d, &w, &h);
    EXPECT_EQ(w, 4200) << bad;
    DrawingDispose(&d);
    AppDispose(&app);
  }
}

TEST(DrawingIniTest, AStrayLayerLineMakesNoLayer) {
  std::string text = qvtest::kHostIni;
  // The host text must keep its "WALLS=" line: otherwise find returns npos and insert throws
  // std::out_of_range.
  size_t at = text.find("WALLS=");
  text.insert(at, "stray text\r\n");
  std::string ini = qvtest::WriteHostIni(text);
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 1, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  TableRecord* layers = LayerGetHandle(d);
  // Unlike a bad brush line, a stray layer line is passed over, so WALLS and HIDDEN after it still
  // load.
  EXPECT_EQ(TableCount(layers), 3);  // "0", WALLS and HIDDEN
  uintptr_t it = 0;
  // The count alone would not show which entries exist; this walk, which ends at id 0, rules out a
  // nameless one.
  for (uint16_t id = TableEntryFirst(layers, &it); id; id = TableEntryNext(layers, &it))
    EXPECT_NE(EntryName(layers, id), "") << id;
  DrawingDispose(&d);
  AppDispose(&app);
}

TEST_F(DrawingTest, LayerNamesAndCopies) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  char buffer[16] = "xxxxxxxxxxxxxxx";
  // A null buffer asks for the length, here 9 for "UNDEFINED". With a buffer the result is the
  // number of characters copied, so a size of 4 gives 3 and leaves room for the terminator.
  EXPECT_EQ(LayerGetName(d, 0, nullptr, 0), 9);
  EXPECT_EQ(LayerGetName(d, 0, buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "UNDEFINED");
  EXPECT_EQ(LayerGetName(d, 0, buffer, 4), 3);
  EXPECT_STREQ(buffer, "UND");
  EXPECT_EQ(LayerGetID(d, "UNDEFINED"), 0);
  EXPECT_EQ(LayerGetID(d, "undefined"), 0);  // not in the table either

  // After the name come visible, frozen, read-only, colour, line style and order.
  uint16_t walls = LayerNew(d, "Walls", 1, 1, 1, 0x123456, 1, 7);
  // Names match regardless of case, so this finds "Walls", keeps its id and overwrites its values
  // instead of adding an entry.
  EXPECT_EQ(LayerNew(d, "WALLS", 0, 0, 0, 5, 1, 3), walls);  // updated in place
  EXPECT_EQ(LayerGetVisible(d, walls), 0);
  EXPECT_EQ(LayerGetColor(d, walls), 5);
  EXPECT_EQ(LayerSetFrozen(d, walls, 1), walls);
  // The update cleared visible, frozen and read-only, and only frozen was set afterwards, so 2 is
  // the frozen bit within the mask.
  EXPECT_EQ(qv::engine::LayerTestFlag(d, walls, 0x7), 2);
  EXPECT_EQ(LayerSetName(d, walls, "Outer walls"), walls);
  EXPECT_EQ(LayerGetName(d, walls, buffer, sizeof buffer), 11);
  // Pins the size of a layer's data; a change to the record's layout shows up here.
  EXPECT_EQ(LayerDataSize(0), 12);

  // The copy keeps the name and owner of the original but is a separate table that the caller must
  // get rid of.
  TableRecord* copy = LayerTableCopy(d, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TableGetOwner(copy), d);
  char name[32];
  TableGetName(copy, name, sizeof name);
  EXPECT_STREQ(name, "_Layers_");
  ASSERT_EQ(TableCount(copy), 2);
  uintptr_t it = 0;
  uint16_t id = TableEntryGetIDFirst(copy, &it, "Outer walls");
  ASSERT_NE(id, 0);
  // Entry data comes back as an integer holding an address, hence the cast to the record type.
  auto* record = reinterpret_cast<const qv::engine::LayerRecord*>(TableEntryGetData(copy, id));
  EXPECT_EQ(record->colour, 5);
  EXPECT_EQ(record->order, 3);
  // Different addresses prove that the entry's data was duplicated and is not shared between the
  // tables.
  EXPECT_NE(reinterpret_cast<intptr_t>(record), TableEntryGetData(LayerGetHandle(d), walls));
  EXPECT_EQ(LayerGetHandle(d), DrawingGetTable(d, "_Layers_"));  // the copy does not hide the original
  TableDestroy(copy, 2);

  LayerDispose(d, walls);
  EXPECT_EQ(TableCount(LayerGetHandle(d)), 1);
  DrawingDispose(&d);
  // A drawing without layer table answers 0 (and -2 for the colour).
  EXPECT_EQ(LayerGetName(nullptr, 0, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LayerGetColor(nullptr, 1), -2);
  EXPECT_EQ(LayerGetID(nullptr, "0"), 0);
}

// A drawing's table by suffix follows renames, newer tables of the same
// name and disposals, and a suffix buffer reused with other text; a
// drawing made where a disposed one was finds its own tables.
TEST_F(DrawingTest, TablesBySuffixFollowChangesOfTheTables) {
  DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  char suffix[32] = "_Layers_";
  TableRecord* layers = DrawingGetTable(d, suffix);
  ASSERT_NE(layers, nullptr);
  // The address stays the same while the text changes, so a lookup that remembered suffixes by
  // pointer alone would still answer with the layer table.
  std::strcpy(suffix, "_LineStyles_");
  TableRecord* styles = DrawingGetTable(d, suffix);
  ASSERT_NE(styles, nullptr);
  EXPECT_NE(styles, layers);
  std::strcpy(suffix, "_Layers_");
  EXPECT_EQ(DrawingGetTable(d, suffix), layers);
  // The full name is saved so that the rename can be undone and a second table can be given
  // exactly the same name.
  char name[64] = {0};
  TableGetName(layers, name, sizeof name);
  TableSetName(layers, "elsewhere");
  EXPECT_EQ(DrawingGetTable(d, "_Layers_"), nullptr);
  // Layer lookups go through the table found by suffix, so renaming the table hides its layers as
  // well.
  EXPECT_EQ(LayerGetID(d, "0"), 0);
  TableSetName(layers, name);
  EXPECT_EQ(DrawingGetTable(d, "_Layers_"), layers);
  // While both exist the newer table of the same name is the one found; disposing of it brings the
  // older one back.
  TableRecord* newer = TableNew(name, 0, 0);
  EXPECT_EQ(DrawingGetTable(d, "_Layers_"), newer);
  TableDispose(&newer);
  EXPECT_EQ(DrawingGetTable(d, "_Layers_"), layers);
  EXPECT_NE(LayerGetID(d, "0"), 0);
  DrawingDispose(&d);
  // The allocator may hand out the freed drawing's address again. Checking the owner catches an
  // answer left over from the drawing that was there before.
  for (int i = 0; i < 4; ++i) {
    DrawingRecord* e = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    TableRecord* own = DrawingGetTable(e, "_Layers_");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(TableGetOwner(own), e);
    DrawingDispose(&e);
  }
}

TEST_F(DrawingTest, PathAndTitle) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  char buffer[8] = "xxxxxxx";
  DrawingSetPathName(d, "");
  EXPECT_EQ(DrawingGetPathName(d, buffer, sizeof buffer), 0);
  DrawingSetPathName(d, "/home/plans/house.qvw");
  // The whole path has 21 characters, and a null buffer asks for that length without copying.
  EXPECT_EQ(DrawingGetPathName(d, nullptr, 0), 21);
  // One byte holds just the terminator, so nothing is copied and the text becomes empty.
  EXPECT_EQ(DrawingGetPathName(d, buffer, 1), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(DrawingGetPathName(d, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "/home/p");
  // A size of 0 with a real buffer gives 0, not the full length that a null buffer gives.
  EXPECT_EQ(DrawingGetPathName(d, buffer, 0), 0);
  DrawingSetTitle(d, "House");
  EXPECT_EQ(DrawingGetTitle(d, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "House");
  DrawingSetTitle(d, nullptr);
  EXPECT_EQ(DrawingGetTitle(d, nullptr, 0), 0);
  DrawingDispose(&d);
  EXPECT_EQ(DrawingGetTitle(nullptr, nullptr, 0), 0);
}

struct CountingWrapper : IWrapperLink {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Notify(int32_t code, intptr_t) override {
    last_code = code;
    ++notifications;
    return S_OK;
  }
  // A null object means that the wrapped record is going away. Only those calls are counted;
  // attaching a real object leaves the counter alone.
  HRESULT Attach(void* object) override {
    if (!object) ++gone;
    return S_OK;
  }
  int notifications = 0, gone = 0;
  int32_t last_code = 0;
};

TEST_F(DrawingTest, ViewportsOfTheDrawing) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  Viewport* a = ViewportNewEx();
  Viewport* b = ViewportNewEx();
  CountingWrapper wa;
  // Set before the viewport is added, so that the notification sent by the first add is recorded.
  a->wrapper = &wa;
  EXPECT_EQ(DrawingViewportAdd(d, a), a);
  EXPECT_EQ(wa.notifications, 1);
  EXPECT_EQ(wa.last_code, 32);
  EXPECT_EQ(DrawingViewportAdd(d, a), a);  // already listed: nothing happens
  EXPECT_EQ(wa.notifications, 1);
  DrawingViewportAdd(d, b);
  EXPECT_EQ(DrawingViewportCount(d), 2);
  EXPECT_EQ(a->drawing, d);
  uintptr_t it = 0;
  EXPECT_EQ(DrawingViewportFirst(d, &it), a);
  EXPECT_EQ(DrawingViewportNext(d, &it), b);
  EXPECT_EQ(DrawingViewportNext(d, &it), nullptr);
  // Adding viewports does not make any of them active; that takes a separate call, and passing
  // null clears it again.
  EXPECT_EQ(DrawingGetActiveViewport(d), nullptr);
  EXPECT_EQ(DrawingSetActiveViewport(d, b), 1);
  EXPECT_EQ(DrawingGetActiveViewport(d), b);
  EXPECT_EQ(DrawingSetActiveViewport(d, nullptr), 0);
  EXPECT_EQ(DrawingGetActiveViewport(d), nullptr);
  // The result is the viewport still left in the list, or null once it is empty. Removal does not
  // free a viewport: a and b are used again below.
  EXPECT_EQ(DrawingViewportDelete(d, a), b);
  EXPECT_EQ(DrawingViewportDelete(d, b), nullptr);
  EXPECT_EQ(DrawingViewportCount(d), 0);

  // Named views keep copies of their own.
  ExtentsSet(a->world, 1, 2, 0, 3, 4, 0);
  uint16_t view = ViewNew(d, "Detail", a);
  ASSERT_NE(view, 0);
  Viewport* stored = ViewGetViewport(d, view);
  // A different pointer shows that the view made its own viewport, so later changes to a can't
  // reach it.
  ASSERT_NE(stored, a);
  EXPECT_EQ(ExtentsGetX2(stored->world), 3);
  EXPECT_EQ(stored->flags & 0xC00, 0x800);  // model space, not paper space
  ExtentsSet(b->world, 5, 5, 0, 6, 6, 0);
  // Replacing the contents keeps the view's id, and the new extents are those of b, starting at x
  // = 5.
  EXPECT_EQ(ViewSetViewport(d, view, b), view);
  EXPECT_EQ(ExtentsGetX1(ViewGetViewport(d, view)->world), 5);
  EXPECT_EQ(ViewDelete(d, view), 0);
  EXPECT_EQ(ViewGetViewport(d, view), nullptr);
  // Taken off before disposal, so that the viewport no longer refers to a wrapper on the stack.
  a->wrapper = nullptr;
  ViewportDispose(&a);
  ViewportDispose(&b);

  // Declared before the drawing is disposed of and still attached then, since disposal must tell
  // it exactly once that the drawing is gone.
  CountingWrapper wd;
  DrawingSetWrapper(d, &wd);
  EXPECT_EQ(DrawingGetWrapper(d), &wd);
  DrawingDispose(&d);
  EXPECT_EQ(wd.gone, 1);
}

// A viewport belongs to at most one drawing's list, and leaving that list
// (by disposal, by joining another list, or with the drawing going away)
// leaves no trace of it behind.
TEST_F(DrawingTest, AViewportSitsInOneListAndLeavesItWhole) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  DrawingRecord* other = DrawingNewEx(nullptr, nullptr);

  // A viewport given the drawing first, then added, shows it and is not
  // detached: its disposal takes it out of the list.
  Viewport* v = ViewportNewEx();
  // This sets which drawing is shown but does not enter the viewport in that drawing's list, and
  // ViewportGetIsSet reports 1 for that state. Adding it to the list below turns the answer to 0.
  ViewportSetDrawing(v, d);
  EXPECT_EQ(ViewportGetIsSet(v), 1);
  DrawingViewportAdd(d, v);
  EXPECT_EQ(ViewportGetIsSet(v), 0);
  EXPECT_EQ(ViewportGetDrawing(v), d);
  ViewportDispose(&v);
  EXPECT_EQ(DrawingViewportCount(d), 0);
  // The iterator argument may be null when only the first viewport is wanted.
  EXPECT_EQ(DrawingViewportFirst(d, nullptr), nullptr);

  // Added to a second drawing, it moves there.
  v = ViewportNewEx();
  DrawingViewportAdd(d, v);
  // No delete is needed first: the add takes the viewport out of the list of d, so the counts
  // become 0 and 1.
  DrawingViewportAdd(other, v);
  EXPECT_EQ(DrawingViewportCount(d), 0);
  EXPECT_EQ(DrawingViewportCount(other), 1);
  EXPECT_EQ(ViewportGetDrawing(v), other);

  // Shown with a third drawing while still listed, it is detached, yet its
  // disposal still takes it out of the list that holds it.
  ViewportSetDrawing(v, d);
  EXPECT_EQ(ViewportGetIsSet(v), 1);
  ViewportDispose(&v);
  EXPECT_EQ(DrawingViewportCount(other), 0);
  EXPECT_EQ(DrawingViewportCount(d), 0);

  DrawingDispose(&other);
  DrawingDispose(&d);
}

TEST_F(DrawingTest, DisposalLetsGoOfTheListedViewports) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  Viewport* a = ViewportNewEx();
  Viewport* b = ViewportNewEx();
  DrawingViewportAdd(d, a);
  DrawingViewportAdd(d, b);
  RECT r{0, 0, 100, 100};
  ViewportSetRect(a, &r);
  // The viewports outlive the drawing on purpose: disposal has to clear their drawing pointers,
  // but the viewports still belong to the test.
  DrawingDispose(&d);
  EXPECT_EQ(ViewportGetDrawing(a), nullptr);
  EXPECT_EQ(ViewportGetDrawing(b), nullptr);
  // Neither the window's variables nor the list of the freed drawing are
  // touched any more.
  ExtentsSet(a->world, 0, 0, 0, 1, 1, 0);
  // Setting extents normally involves the drawing, so this exercises a viewport whose drawing has
  // already been freed.
  EXPECT_EQ(ViewportSetExtentsEx(a, 0, 0, 0, 10, 10, 0, 0), 1);
  // Disposing of b now must not try to unlink it from the freed list.
  ViewportDispose(&b);
  // The viewport can show another drawing.
  DrawingRecord* next = DrawingNewEx(nullptr, nullptr);
  DrawingViewportAdd(next, a);
  EXPECT_EQ(DrawingViewportCount(next), 1);
  ViewportDispose(&a);
  EXPECT_EQ(DrawingViewportCount(next), 0);
  DrawingDispose(&next);
}

TEST_F(DrawingTest, AnApplicationLetsGoOfItsDrawings) {
  // A second application next to the fixture's, so that it can be disposed of while its drawings
  // are still in use.
  AppRecord* app = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Second", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  DrawingRecord* a = AppDrawingNewEx(app, 0, nullptr, nullptr);
  DrawingRecord* b = AppDrawingNewEx(app, 0, nullptr, nullptr);
  ASSERT_NE(b, nullptr);
  AppDispose(&app);
  EXPECT_EQ(a->app, nullptr);
  EXPECT_EQ(b->app, nullptr);
  // The link from a to b belonged to the application's list and is cleared with it.
  EXPECT_EQ(a->next, nullptr);
  DrawingDispose(&b);  // must not reach the freed application
  DrawingDispose(&a);
  EXPECT_EQ(AppDrawingCount(app_), 0);
}

// The drawing and viewport iterators hold the next record by serial: the
// record they hold may be disposed, or taken out and put back at the end,
// before the next step.
TEST_F(DrawingTest, IteratorsSurviveChangesOfTheList) {
  // The array lets each step dispose of a particular drawing by position while a walk is under
  // way.
  DrawingRecord* d[3];
  for (DrawingRecord*& x : d) x = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  uintptr_t it = 0;
  EXPECT_EQ(AppDrawingFirst(app_, &it), d[0]);
  // After returning d[0] the iterator already holds d[1], so removing that one tests the hardest
  // case; the walk goes on with d[2].
  DrawingDispose(&d[1]);  // the one the iterator holds
  EXPECT_EQ(AppDrawingNext(app_, &it), d[2]);
  EXPECT_EQ(AppDrawingNext(app_, &it), nullptr);
  // A finished walk leaves the iterator at zero.
  EXPECT_EQ(it, 0u);
  EXPECT_EQ(AppDrawingFirst(app_, &it), d[0]);
  DrawingDispose(&d[2]);  // the last one: the walk ends
  EXPECT_EQ(AppDrawingNext(app_, &it), nullptr);

  struct Case {
    const char* name;
    bool dispose;  // else taken out and put back at the end
  };
  for (const Case& c : {Case{"disposed", true}, Case{"moved to the end", false}}) {
    SCOPED_TRACE(c.name);
    Viewport* v[3];
    for (Viewport*& x : v) DrawingViewportAdd(d[0], x = ViewportNewEx());
    // Collects the walk in order, so that a skipped or repeated viewport shows as clearly as a
    // wrong one.
    std::vector<Viewport*> met;
    met.push_back(DrawingViewportFirst(d[0], &it));
    if (c.dispose) {
      ViewportDispose(&v[1]);
    } else {
      // The list becomes v[0], v[2], v[1] while the iterator holds v[1]. The walk must give v[2]
      // next and then v[1], rather than jump to the end and miss v[2].
      DrawingViewportDelete(d[0], v[1]);
      DrawingViewportAdd(d[0], v[1]);
    }
    while (Viewport* x = DrawingViewportNext(d[0], &it)) met.push_back(x);
    if (c.dispose) EXPECT_EQ(met, (std::vector<Viewport*>{v[0], v[2]}));
    else EXPECT_EQ(met, (std::vector<Viewport*>{v[0], v[2], v[1]}));
    // In the disposed case v[1] has been through this call already, so the loop counts on its
    // pointer having been cleared and on null being accepted.
    for (Viewport*& x : v) ViewportDispose(&x);
  }
  DrawingDispose(&d[0]);
  EXPECT_EQ(AppDrawingCount(app_), 0);
}

TEST_F(DrawingTest, TheRootGraphic) {
  DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  CountingWrapper w;
  DrawingSetWrapper(d, &w);
  GraphicRecord* root = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  // The record header sits at the start of the graphic, which makes its flags reachable through
  // this cast.
  auto* header = reinterpret_cast<qv::engine::RecordHeader*>(root);
  DrawingSetGraphic(d, root);
  EXPECT_EQ(w.last_code, 3);
  EXPECT_NE(header->flags & 0x100, 0u);
  // A change of the root's box makes the region grid to be rebuilt.
  d->region_grid->state = 4;
  ExtentsSet(reinterpret_cast<Extents*>(root), 0, 0, 0, 5, 5, 0);
  EXPECT_EQ(d->region_grid->state, 1);
  // The drawing lets go of the root and of the stack wrapper first, because the root is freed
  // separately, before the drawing.
  DrawingSetGraphic(d, nullptr);
  DrawingSetWrapper(d, nullptr);
  GraphicDumpAll(&root);
  DrawingDispose(&d);
}

// The layer of a graphic comes from the graphic tree; here a stand-in
// answers for it.
DrawingRecord* g_layer_drawing = nullptr;
uint16_t g_graphic_layer = 0;

TEST_F(DrawingTest, GraphicsOnHiddenOrFrozenLayers) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  // The hooks are shared by the whole program. Starting from a copy replaces just two of them, and
  // the saved set must be put back before the test ends.
  qv::engine::DrawingLifecycleHooks saved = qv::engine::GetDrawingLifecycleHooks();
  qv::engine::DrawingLifecycleHooks hooks = saved;
  hooks.graphic_layer = [](GraphicRecord*) { return g_graphic_layer; };
  hooks.graphic_drawing = [](GraphicRecord*) { return g_layer_drawing; };
  qv::engine::SetDrawingLifecycleHooks(hooks);
  g_layer_drawing = d;
  auto* graphic = reinterpret_cast<GraphicRecord*>(d);  // never read by the stand-ins
  uint16_t frozen = LayerNew(d, "Frozen", 1, 1, 0, 0, 1, 0);
  uint16_t hidden = LayerNew(d, "Hidden", 0, 0, 0, 0, 1, 0);
  uint16_t locked = LayerNew(d, "Locked", 1, 0, 1, 0, 1, 0);
  // Read-only counts in the second query alone, so the locked layer gives 0 and 1. Layer 0 hides
  // nothing, while 0xFFFF, which is the id of no layer, counts as invisible.
  struct Case {
    uint16_t layer;
    int32_t invisible_or_frozen, or_read_only;
  } cases[] = {
      {0, 0, 0}, {1, 0, 0}, {frozen, 1, 1}, {hidden, 1, 1}, {locked, 0, 1}, {0xFFFF, 1, 1},
  };
  for (const Case& c : cases) {
    g_graphic_layer = c.layer;
    EXPECT_EQ(LayersGetInvisibleOrFrozen(graphic), c.invisible_or_frozen) << c.layer;
    EXPECT_EQ(LayersGetInvisibleOrFrozenOrReadOnly(graphic), c.or_read_only) << c.layer;
  }
  // Without a drawing there are no layers to ask, so even the id of a frozen layer gives 0.
  g_layer_drawing = nullptr;  // a graphic outside a drawing
  g_graphic_layer = frozen;
  EXPECT_EQ(LayersGetInvisibleOrFrozen(graphic), 0);
  qv::engine::SetDrawingLifecycleHooks(saved);
  EXPECT_EQ(LayersGetInvisibleOrFrozen(graphic), 0);
  DrawingDispose(&d);
}

TEST_F(DrawingTest, StandardNumberTexts) {
  DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  char buffer[64];
  // DBL_MAX stands for a value that is not determined and is written as a word. Reading the word
  // back gives DBL_MAX again, but only in the same case.
  EXPECT_EQ(DrawingStdNumericToTextEx(d, DBL_MAX, buffer, sizeof buffer, 0, 20531), 1);
  EXPECT_STREQ(buffer, "Indeterminate");
  double v = 0;
  EXPECT_NE(DrawingStdTextToNumericEx(d, "Indeterminate", &v, 0, 20531), 0);
  EXPECT_EQ(v, DBL_MAX);
  EXPECT_EQ(DrawingStdTextToNumericEx(d, "indeterminate", &v, 0, 20531), 0);
  // The text depends on the unit settings, so the checks convert it back and compare numbers
  // instead of fixing the wording.
  EXPECT_GT(DrawingStdNumericToText(d, 2.5, buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(DrawingStdTextToNumeric(d, buffer, &v, 0), 1) << buffer;
  EXPECT_NEAR(v, 2.5, 1e-9) << buffer;
  // In paper space a world distance is shown multiplied by the scale.
  DrawingSetCoordSpace(d, 1);
  EXPECT_EQ(DrawingGetCoordSpace(d), 1);
  EXPECT_EQ(DrawingGetCoordSpaceUnit(d, 0), 20532);
  EXPECT_EQ(DrawingGetCoordSpaceUnit(d, 1), 20533);
  // A world distance of 4 appears as 4 * 0.5 = 2, and reading the text must divide by the scale to
  // arrive at 4 again.
  DrawingSetScale(d, 0.5);
  EXPECT_GT(DrawingStdNumericToText(d, 4, buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(DrawingStdTextToNumeric(d, buffer, &v, 0), 1) << buffer;
  EXPECT_NEAR(v, 4, 1e-9) << buffer;
  // A coordinate space outside the known values falls back to 0.
  DrawingSetCoordSpace(d, 7);
  EXPECT_EQ(DrawingGetCoordSpace(d), 0);
  EXPECT_EQ(DrawingReplaceDuplicates(d), 1);
  EXPECT_GT(DrawingStdAngleToText(d, 0.5, buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(DrawingStdTextToAngle(d, buffer, &v, 0), 1) << buffer;
  EXPECT_EQ(DrawingStdTextToAngle(d, "", &v, 0), 0);
  DrawingDispose(&d);
}

TEST_F(DrawingTest, ScaleStrings) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  DrawingSetScaleString(d, "1 : 50");
  VertexRecord* f = VertexNewEx(0, 0, 0);
  // One ratio fills all three axes: 1 / 50 = 0.02.
  DrawingGetScale(d, f);
  EXPECT_NEAR(f->x, 0.02, 1e-12);
  EXPECT_NEAR(f->y, 0.02, 1e-12);
  EXPECT_NEAR(f->z, 0.02, 1e-12);
  char buffer[64];
  EXPECT_GT(DrawingGetScaleString(d, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "1 : 50");

  // Either ":" or "=" may separate the sides, and a remark in brackets after them is ignored. A
  // zero right side, a missing separator and an empty text all give 0, so no division by zero
  // takes place.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1 : 50", 0.02}, {"2 : 0", 0}, {"1 50", 0}, {"", 0}, {"  1 = 10 (detail)", 0.1}, {"4 : 1 [enlarged]", 4},
  };
  for (const Case& c : cases) EXPECT_NEAR(DrawingGetScaleValue(d, c.text), c.value, 1e-12) << c.text;
  EXPECT_EQ(UnitsGetScaleValue(nullptr, "1 : 2"), 0);

  {
    // With a comma as the system's decimal sign the text is stored with a point and shown with a
    // comma, so the stored form does not depend on the system. The inner block bounds the lifetime
    // of this setting.
    qvtest::SystemDecimal comma(",");
    DrawingSetScaleString(d, "1,5 : 1");
    EXPECT_EQ(StringVar(DrawingGetTable(d, "_DrawingDefaults_"), "$PSCALE"), "1.5 : 1");
    DrawingGetScale(d, f);
    EXPECT_NEAR(f->x, 1.5, 1e-12);
    DrawingGetScaleString(d, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1,5 : 1");
  }

  // A text that does not parse is rebuilt from the scale.
  TableSetStringVarEx(DrawingGetTable(d, "_DrawingDefaults_"), "$PSCALE", "garbage");
  // The stored text was overwritten directly in the table, so it can't be parsed, and the string
  // has to be made from this number.
  DrawingSetScale(d, 0.5);
  EXPECT_GT(DrawingGetScaleString(d, buffer, sizeof buffer), 0);
  EXPECT_NEAR(DrawingGetScaleValue(d, buffer), 0.5, 1e-9) << buffer;
  EXPECT_EQ(DrawingGetScaleString(d, buffer, 0), 0);
  // A scale of 0 has no ratio to write, so no text is made.
  EXPECT_EQ(UnitsMakeScaleString(DrawingGetTable(d, "_DrawingDefaults_"), 0, buffer, sizeof buffer), 0);
  // With different paper and world units the sides carry their units.
  TableRecord* vars = DrawingGetTable(d, "_DrawingDefaults_");
  TableSetStringVarEx(vars, "$LUNAME", "ft");
  EXPECT_GT(DrawingMakeScaleString(d, 1.0 / 48, buffer, sizeof buffer), 0);
  // At 1 / 48 one inch on paper stands for 48 inches, which is 4 feet.
  EXPECT_STREQ(buffer, "1 in = 4 ft");
  EXPECT_NEAR(DrawingGetScaleValue(d, buffer), 1.0 / 48, 1e-12);
  // Bare numbers take their units from the drawing: 1 inch over 4 feet is again 1 / 48, not 1 / 4.
  EXPECT_NEAR(DrawingGetScaleValue(d, "1 = 4"), 1.0 / 48, 1e-12);  // units from the selectors
  VertexDispose(&f);
  DrawingDispose(&d);
}

TEST_F(DrawingTest, ScaleSystemFitsTheLimitsOntoThePaper) {
  DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  TableRecord* vars = DrawingGetTable(d, "_DrawingDefaults_");
  DrawingSetScaleSystem(d, "Architectural");
  char name[32];
  // 13 is the length of "Architectural".
  EXPECT_EQ(DrawingGetScaleSystem(d, name, sizeof name), 13);
  // Portrait limits of 10 by 20 inches; the paper is letter in landscape.
  VertexRecord* v = VertexNewEx(0, 0, 0);
  TableSetVertexVarEx(vars, "$LIMMIN", v);
  // The same vertex serves for both limits, so its values may be changed only after the minimum
  // has been stored.
  VertexSet(v, 10, 20, 0);
  TableSetVertexVarEx(vars, "$LIMMAX", v);
  DrawingSetScaleFromSystem(d, 0, nullptr);
  // The paper's sides are exchanged (8.5 by 11 inches) before fitting:
  // min(8.5 / 10, 11 / 20) = 0.55, so "1 : 2" is the first scale that fits.
  EXPECT_EQ(StringVar(vars, "$PSCALE"), "1 : 2");
  DrawingGetScale(d, v);
  EXPECT_NEAR(v->x, 0.5, 1e-12);
  int32_t w = 0, h = 0;
  DrawingGetPaperSize(d, &w, &h);
  // The exchange of sides is written back to the drawing: 2159 by 2794 is 8.5 by 11 inches in
  // tenths of a millimetre.
  EXPECT_EQ(w, 2159);
  EXPECT_EQ(h, 2794);
  // An unknown system name falls back to the first scale system.
  DrawingSetScaleSystem(d, "Nonesuch");
  DrawingSetScaleFromSystem(d, 0, nullptr);
  EXPECT_EQ(DrawingGetScaleSystem(d, name, sizeof name), 13);
  // The fallback also replaces the stored name, so a later read gives the system that was really
  // used.
  EXPECT_STREQ(name, "Architectural");
  VertexDispose(&v);
  DrawingDispose(&d);
}

TEST_F(DrawingTest, RunAssertWarnsOncePerDrawing) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  DrawingRecord* other = DrawingNewEx(nullptr, nullptr);
  // Message boxes are recorded globally; clearing them first makes the counts below belong to this
  // test.
  qv::win::ClearRecorded();
  RUNASSERT(1, 1, d);
  EXPECT_TRUE(qv::win::RecordedMessageBoxes().empty());
  RUNASSERT(0, 1, d);
  EXPECT_EQ(d->corrupt_data, 1);
  // Reset by hand to show that the second failure marks the drawing again even though its warning
  // is no longer shown.
  d->corrupt_data = 0;
  RUNASSERT(0, 1, d);
  EXPECT_EQ(d->corrupt_data, 1);  // set again, but no second box
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  const auto& box = qv::win::RecordedMessageBoxes()[0];
  EXPECT_EQ(box.caption, "Drafting");
  EXPECT_EQ(box.text, qv::engine::LoadEngineString(28743));
  EXPECT_EQ(box.type, MB_OK);

  // The second kind has its own once-only warning, so the box already shown for the first kind
  // does not suppress it.
  RUNASSERT(0, 2, d);
  RUNASSERT(0, 2, d);
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 2u);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[1].text, qv::engine::LoadEngineString(28744));
  RUNASSERT(0, 2, other);  // every drawing warns once
  RUNASSERT(0, 3, other);  // other kinds show nothing
  // One box for each kind on d and one for the second kind on other make three.
  EXPECT_EQ(qv::win::RecordedMessageBoxes().size(), 3u);
  // Only the first kind marks a drawing as corrupt, and other has met just the second and third.
  EXPECT_EQ(other->corrupt_data, 0);
  qv::win::ClearRecorded();
  DrawingDispose(&other);
  DrawingDispose(&d);
}

TEST_F(DrawingTest, AllocationFailureFreesEverything) {
  // The baseline is taken with the application already made, so every failed attempt must return
  // to exactly this number.
  int64_t live = qv::engine::heap::LiveBlocks();
  int failures = 0;
  // Each round lets one more allocation through before failing. The loop ends when n exceeds what
  // creating a drawing needs and the call succeeds; the upper limit keeps it finite.
  for (int64_t n = 1; n < 20000; ++n) {
    qv::engine::heap::FailAllocation(n);
    DrawingRecord* d = AppDrawingNewEx(app_, 1, nullptr, nullptr);
    // Switched off before anything else runs, so that the disposal and the checks can allocate.
    qv::engine::heap::FailAllocation(0);
    if (d) {
      DrawingDispose(&d);
      break;
    }
    ++failures;
    ASSERT_EQ(qv::engine::heap::LiveBlocks(), live) << "failing allocation " << n;
    ASSERT_EQ(AppDrawingCount(app_), 0);
  }
  // If the injected failures had no effect, the first round would succeed and the loop would prove
  // nothing; this demands that many points of failure were tried.
  EXPECT_GT(failures, 100);
}

TEST(DrawingNullTest, NullDrawings) {
  EXPECT_EQ(DrawingGetTable(nullptr, "_Layers_"), nullptr);
  EXPECT_EQ(DrawingViewportCount(nullptr), 0);
  EXPECT_EQ(DrawingGetCoordSpace(nullptr), 0);
  EXPECT_EQ(DrawingGetCoordSpaceUnit(nullptr, 1), 20531);
  EXPECT_EQ(PropertyTreeGetIDFromGraphic(nullptr, nullptr), 0);
  // Starts at 5 to show that a failed conversion writes 0 and does not leave the old value.
  double v = 5;
  EXPECT_EQ(DrawingStdTextToNumeric(nullptr, "1", &v, 0), 0);
  EXPECT_EQ(v, 0);
  // Disposal accepts both a pointer to a null drawing and a null address.
  DrawingRecord* none = nullptr;
  DrawingDispose(&none);
  DrawingDispose(nullptr);
}

}  // namespace
