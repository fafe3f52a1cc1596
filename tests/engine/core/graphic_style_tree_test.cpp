// Style trees and default trees: applying a tree to a graphic, the
// defaults graphic replacing the default tree (with the host's callback),
// refreshing a stale tree, the drawing's variables applied to and taken
// from graphics, and the layer predicates read through the tree.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "graphic_style_fixture.h"

namespace style_test {
namespace {

// The host callbacks in these tests are lambdas without captures, so what they hear has to land at
// namespace scope. The records are stored by value, which keeps them readable after the callback
// has returned.
std::vector<ChangeNotifyRecord> g_replaced;

// Clearing comes last, so a test starts with an empty list even when an earlier one in the same
// process left records behind.
void InstallReplacedCallback(AppRecord* app) {
  HostCallbacks callbacks{};
  callbacks.default_tree_replaced = [](ChangeNotifyRecord* change) { g_replaced.push_back(*change); };
  AppSetHostCallbacks(app, &callbacks);
  g_replaced.clear();
}

// Answers 0 both for a record with no uses and for an id without a record. That lets a test expect
// 0 after the last use is given back without caring whether the record itself has gone. The brush
// and text helpers below work the same way.
int32_t PenUses(uint16_t id) {
  const PenAttributes* r = PenRecord(CurrentPenTable(), id);
  return r ? r->use_count : 0;
}
int32_t BrushUses(uint16_t id) {
  const BrushAttributes* r = BrushRecord(CurrentBrushTable(), id);
  return r ? r->use_count : 0;
}
int32_t TextUses(uint16_t id) {
  const TextAttributes* r = TextRecord(CurrentTextTable(), id);
  return r ? r->use_count : 0;
}

// Sets three answers side by side: the tree found through the parents (governed_ gets tree_id_),
// the graphic's own slot (0 for the same graphic), and whether the graphic is its drawing's
// defaults graphic.
TEST_F(StyleTest, OnlyTheDefaultsGraphicAndItsChildrenAnswerATree) {
  EXPECT_EQ(GraphicGetStyleTree(templ_), tree_id_);
  EXPECT_EQ(GraphicGetStyleTree(governed_), tree_id_);
  EXPECT_EQ(GraphicGetStyleTreeOnly(governed_), 0);
  EXPECT_EQ(GraphicGetStyleTree(free_), 0);
  EXPECT_EQ(DrawingGetDefaultTreeID(d_), tree_id_);
  EXPECT_EQ(GraphicIsDrawingDefaults(governed_), d_);
  EXPECT_EQ(GraphicIsDrawingDefaults(free_), nullptr);
  // While being filled a graphic answers only its own slot.
  governed_->header.flags |= GRAPHIC_TREE_FIXED;
  EXPECT_EQ(GraphicGetStyleTree(governed_), 0);
  // The flag has to come off again, or the graphic would go on answering just its own slot.
  governed_->header.flags &= ~GRAPHIC_TREE_FIXED;
  // A default tree that is no entry of the table governs nobody.
  GraphicRecord* other = DrawingNewDefaultTree(d_, GRAPHIC_KIND_VERTEX, 0, 0);
  // This tree is never entered in the property tree table, so there is no id to answer although it
  // is the drawing's default tree.
  DrawingInsertDefaultTree(d_, other, 0);
  EXPECT_EQ(DrawingGetDefaultTreeID(d_), 0);
  EXPECT_EQ(GraphicGetStyleTree(DrawingGetDefaults(d_)), 0);
  // Inserting returns the tree that was displaced, and the caller then owns it. With tree_ back in
  // place, the unlisted tree is the test's to dispose of.
  EXPECT_EQ(DrawingInsertDefaultTree(d_, tree_, 0), other);
  GraphicDispose(&other);
}

// Applying a tree to an ordinary graphic is a one-time copy: the slots end up equal to the
// template's, while both tree queries still answer 0. Later changes to the tree therefore have no
// link through which to reach the graphic.
TEST_F(StyleTest, ApplyingATreeCopiesTheTemplateAndLeavesNoLink) {
  GraphicRecord* group = nullptr;
  uint16_t id = AddTree("Red", 255, &group);
  // The first child of the tree's group is its template, so the values set on it here are the ones
  // the graphic should receive.
  GraphicRecord* t = GraphicFirst(group, nullptr, 0, -1);
  GraphicSetLayer(t, 1);
  GraphicSetPenAlignment(t, 2);
  GraphicSetInfoString(t, "Door");
  GraphicSetBrushColor(t, 12);
  GraphicSetTextMode(t, 2);

  GraphicSetPenColor(free_, 3);
  GraphicSetInfoString(free_, "Window");
  // The slot is saved now because applying the tree overwrites it, and the use count of the old
  // string is checked afterwards.
  uint16_t window = free_->info;
  GraphicSetStyleTree(free_, id);
  EXPECT_EQ(GraphicGetStyleTreeOnly(free_), 0);
  EXPECT_EQ(GraphicGetStyleTree(free_), 0);
  EXPECT_EQ(free_->pen, t->pen);
  EXPECT_EQ(free_->brush, t->brush);
  EXPECT_EQ(GraphicGetPenColor(free_), 255);
  EXPECT_EQ(GraphicGetBrushColor(free_), 12);
  EXPECT_EQ(GraphicGetLayer(free_), 1);
  EXPECT_EQ(GraphicGetPenAlignment(free_), 2);
  EXPECT_EQ(Info(free_), "Door");
  EXPECT_EQ(free_->info, t->info);
  // Two uses: one by the template and one by the graphic that now shares its string.
  EXPECT_EQ(InfoStringUseCount(t->info), 2);
  EXPECT_EQ(InfoStringUseCount(window), 0);  // given back
  // A vertex graphic without a regen method keeps its text slot.
  EXPECT_NE(free_->text_attributes, t->text_attributes);
}

// Pen, brush and text records are shared and counted by use. Applying a tree must release the
// graphic's old records as well as take a use of the new ones, otherwise the counts drift and
// records are never dropped.
TEST_F(StyleTest, ApplyingATreeGivesBackTheReplacedUses) {
  GraphicRecord* group = nullptr;
  uint16_t id = AddTree("Blue", 16711680, &group);
  GraphicRecord* t = GraphicFirst(group, nullptr, 0, -1);
  GraphicRecord* text = GraphicAdd(root_, GraphicNewEx(app_, -1, GRAPHIC_KIND_TEXT, nullptr, 0));
  // Values that nothing else in the test uses, so each setter yields a record with exactly one
  // use, as the assertions below confirm before the tree is applied.
  GraphicSetPenColor(text, 77);
  GraphicSetBrushColor(text, 78);
  GraphicSetTextMode(text, 3);
  uint16_t pen = text->pen, brush = text->brush, style = text->text_attributes;
  ASSERT_EQ(PenUses(pen), 1);
  ASSERT_EQ(BrushUses(brush), 1);
  ASSERT_EQ(TextUses(style), 1);
  // The template's pen may already have several users, so the check is on the difference: one more
  // use after the tree has been applied.
  int32_t template_pen_uses = PenUses(t->pen);
  GraphicSetStyleTree(text, id);
  EXPECT_EQ(PenUses(pen), 0);  // the records went with their last use
  EXPECT_EQ(BrushUses(brush), 0);
  EXPECT_EQ(TextUses(style), 0);
  EXPECT_EQ(PenUses(t->pen), template_pen_uses + 1);
  EXPECT_EQ(text->text_attributes, t->text_attributes);
}

// The default tree is in no table here, so disposing of the drawing is what has to free it. The
// count of live heap blocks must return to where it was before the drawing was made.
TEST_F(StyleTest, ADefaultTreeThatNoTableHoldsGoesWithTheDrawing) {
  const int64_t before = heap::LiveBlocks();
  DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  GraphicRecord* tree = DrawingNewDefaultTree(d, GRAPHIC_KIND_VERTEX, 0, 1);
  ASSERT_NE(tree, nullptr);
  // Null comes back because a new drawing has no default tree to displace; there is nothing for
  // the caller to free.
  EXPECT_EQ(DrawingInsertDefaultTree(d, tree, 0), nullptr);
  DrawingDispose(&d);
  EXPECT_EQ(heap::LiveBlocks(), before);
}

// Replacing the default tree by way of its own defaults graphic is delicate, because that graphic
// is a child of the tree being replaced. Freeing the old tree at once would pull the graphic out
// from under the running call, so the drawing keeps the tree until it is disposed of itself.
TEST_F(StyleTest, ATreeReplacedThroughTheDefaultsGraphicIsKeptUntilTheDrawingGoes) {
  const int64_t before = heap::LiveBlocks();
  DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  GraphicRecord* loose = DrawingNewDefaultTree(d, GRAPHIC_KIND_VERTEX, 0, 1);
  DrawingInsertDefaultTree(d, loose, 0);
  GraphicRecord* listed = DrawingNewDefaultTree(d, GRAPHIC_KIND_VERTEX, 0, 1);
  TableRecord* trees = DrawingGetPropertyTrees(d);
  // The entry's value is the tree's address stored as an integer, which is how an id leads back to
  // the group.
  const uint16_t id = TableEntryNew(trees, "Listed", reinterpret_cast<intptr_t>(listed));
  GraphicRecord* defaults = DrawingGetDefaults(d);
  GraphicSetStyleTree(defaults, id);
  EXPECT_EQ(DrawingGetDefaultTree(d), listed);
  // The replaced tree, which holds the graphic just used, is still there.
  EXPECT_EQ(defaults->kind, GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicIsDrawingDefaults(defaults), nullptr);
  // Made the default tree again it is the drawing's once more, and only
  // once: back to the listed tree, then out of the drawing.
  GraphicSetStyleTree(DrawingGetDefaults(d), id);
  // Going in and out a second time tests the bookkeeping: if the loose tree were kept twice, it
  // would be freed twice with the drawing; if it were lost, the block count at the end would be
  // too high.
  DrawingInsertDefaultTree(d, loose, 0);
  GraphicSetStyleTree(DrawingGetDefaults(d), id);
  // The listed tree is the test's to free (the table does not own it here).
  EXPECT_EQ(DrawingInsertDefaultTree(d, nullptr, 0), listed);
  // The entry goes before the tree, so the table never holds the address of a freed group.
  TableEntryDelete(trees, id);
  GraphicDispose(&listed);
  DrawingDispose(&d);
  EXPECT_EQ(heap::LiveBlocks(), before);
}

// On the defaults graphic, setting a style tree does not copy styles. It swaps the drawing's
// default tree, tells the host, and writes the new template's properties into the drawing's
// variables.
TEST_F(StyleTest, TheDefaultsGraphicReplacesTheDefaultTree) {
  InstallReplacedCallback(app_);
  GraphicRecord* group = nullptr;
  uint16_t id = AddTree("Green", 65280, &group);
  // The current tree: nothing happens.
  GraphicSetStyleTree(templ_, tree_id_);
  EXPECT_TRUE(g_replaced.empty());
  EXPECT_EQ(DrawingGetDefaultTree(d_), tree_);
  // Another tree becomes the default tree and the host hears of it.
  GraphicSetStyleTree(templ_, id);
  EXPECT_EQ(DrawingGetDefaultTree(d_), group);
  ASSERT_EQ(g_replaced.size(), 1u);
  EXPECT_EQ(g_replaced[0].owner, d_);
  // The notification carries the new tree as its item, not the one that was replaced, and the
  // remaining fields stay 0.
  EXPECT_EQ(g_replaced[0].item, group);
  EXPECT_EQ(g_replaced[0].id, 0);
  EXPECT_EQ(g_replaced[0].datum, 0);
  EXPECT_EQ(g_replaced[0].variable_id, 0);
  // The new tree's defaults went into the drawing's variables.
  int32_t colour = 0;
  TableGetIntVarEx(d_->variables, "$CECOLOR", &colour);
  // 65280 is the colour AddTree was given for "Green", so the value has travelled from the tree's
  // template into the variable.
  EXPECT_EQ(colour, 65280);
  // Without the notify flag the host is not told.
  DrawingInsertDefaultTree(d_, tree_, 0);
  EXPECT_EQ(g_replaced.size(), 1u);
}

// A stale tree is brought up to date when someone asks for the defaults graphic, not when the
// variable changes. The refresh writes to graphics of the drawing, yet must leave its modified
// mark as found, so both values of the mark are run.
TEST_F(StyleTest, AStaleTreeIsRefreshedAndKeepsTheModifiedMark) {
  for (int32_t modified : {0, 1}) {
    // The colour differs in each pass, 40 then 41, so the second pass cannot succeed on the value
    // the first one left in the template.
    TableSetIntVarEx(d_->variables, "$CECOLOR", 40 + modified);
    // Set after the variable is written, so whatever that write does to the mark has no bearing on
    // the check.
    d_->modified = modified;
    tree_->header.flags |= GRAPHIC_TREE_STALE;
    EXPECT_EQ(DrawingGetDefaults(d_), templ_);
    EXPECT_EQ(prGraphicGetFlags(tree_) & GRAPHIC_TREE_STALE, 0u);
    EXPECT_EQ(GraphicGetPenColor(templ_), 40 + modified);
    EXPECT_EQ(d_->modified, modified);
    EXPECT_EQ(prGraphicGetFlags(templ_) & GRAPHIC_TREE_FIXED, 0u);
  }
}

// A round trip: variables to graphic with GraphicSetProperties, then graphic to variables with
// DrawingSetDefaultsFromGraphic. Layers, line styles and brush styles are names in the variables
// but ids in the graphic, so each direction includes a lookup.
TEST_F(StyleTest, VariablesGoIntoGraphicsAndBack) {
  LayerNew(d_, "WALLS", 1, 0, 0, 3, 1, 1);
  TableRecord* v = d_->variables;
  TableSetStringVarEx(v, "$CLAYER", "WALLS");
  TableSetIntVarEx(v, "$CECOLOR", 123);
  TableSetNumericVarEx(v, "$CEWIDTH", 0.25);
  TableSetStringVarEx(v, "$CEBTYPE", "Solid");
  TableSetIntVarEx(v, "$CEHATCHCROSS", 2);
  TableSetNumericVarEx(v, "$TEXTSIZE", 0.75);
  TableSetStringVarEx(v, "$TEXTFONT", "Arial");
  GraphicRecord* text = Loose(GRAPHIC_KIND_TEXT);
  EXPECT_EQ(GraphicSetProperties(text, d_), 1);
  // A missing graphic or a missing drawing is answered with 0 instead of being followed.
  EXPECT_EQ(GraphicSetProperties(nullptr, d_), 0);
  EXPECT_EQ(GraphicSetProperties(text, nullptr), 0);
  EXPECT_EQ(GraphicGetLayer(text), LayerGetID(d_, "WALLS"));
  EXPECT_EQ(GraphicGetPenColor(text), 123);
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(text), 0.25);
  EXPECT_EQ(GraphicGetBrushStyle(text), BrushStyleGetID(BrushStyleGetHandle(d_), "Solid"));
  EXPECT_EQ(GraphicGetHatchCross(text), 2);
  EXPECT_DOUBLE_EQ(GraphicGetTextHeight(text), 0.75);
  EXPECT_EQ(Font(text), "Arial");
  // The test never sets a line type, so this value comes from what the drawing already held.
  EXPECT_EQ(GraphicGetPenStyle(text), LineStyleGetID(LineStyleGetHandle(d_), "CONTINUOUS"));

  GraphicSetPenColor(text, 9);
  GraphicSetInfoString(text, "Note");
  GraphicSetLayer(text, 1);
  GraphicSetTextHeight(text, 1.5);
  DrawingSetDefaultsFromGraphic(text, d_);
  // Layer id 1 is the layer named "0", and it is the name that goes into the variable.
  EXPECT_EQ(qvtest::StringVar(v, "$CLAYER"), "0");
  EXPECT_EQ(qvtest::StringVar(v, "$CEINFO"), "Note");
  EXPECT_EQ(qvtest::StringVar(v, "$CELTYPE"), "CONTINUOUS");
  EXPECT_EQ(qvtest::StringVar(v, "$CEBTYPE"), "Solid");
  int32_t colour = 0;
  TableGetIntVarEx(v, "$CECOLOR", &colour);
  EXPECT_EQ(colour, 9);
  double size = 0;
  TableGetNumericVarEx(v, "$TEXTSIZE", &size);
  EXPECT_DOUBLE_EQ(size, 1.5);
  GraphicSetPenColor(text, 10);
  // This call also writes the graphic's properties into the variables, as the colour 10 below
  // shows, and answers the drawing's default tree.
  EXPECT_EQ(GraphicGetProperties(text, d_), tree_);
  TableGetIntVarEx(v, "$CECOLOR", &colour);
  EXPECT_EQ(colour, 10);
}

// Writing a variable normally marks the default tree stale. When the values come from the tree's
// own template it already agrees with them, so the mark must stay off, even during the individual
// notifications.
TEST_F(StyleTest, WritingFromTheDefaultTreeDoesNotMarkItStale) {
  std::vector<uint32_t> seen;
  static std::vector<uint32_t>* s_seen = nullptr;
  static GraphicRecord* s_tree = nullptr;
  // Assigned on each run rather than in the static's initializer, which would run just once and
  // keep the address of a vector that no longer exists.
  s_seen = &seen;
  s_tree = tree_;
  HostCallbacks callbacks{};
  callbacks.variable_changed = [](ChangeNotifyRecord*) {
    // The flag is sampled inside the callback because a look after the call would miss a mark that
    // was set and cleared again in between.
    s_seen->push_back(prGraphicGetFlags(s_tree) & GRAPHIC_TREE_STALE);
  };
  AppSetHostCallbacks(app_, &callbacks);
  GraphicSetPenColor(templ_, 31);
  DrawingSetDefaultsFromGraphic(templ_, d_);
  ASSERT_FALSE(seen.empty());
  for (uint32_t flag : seen) EXPECT_EQ(flag, 0u);
  seen.clear();
  GraphicSetPenColor(free_, 32);
  DrawingSetDefaultsFromGraphic(free_, d_);
  ASSERT_FALSE(seen.empty());
  for (uint32_t flag : seen) EXPECT_EQ(flag, static_cast<uint32_t>(GRAPHIC_TREE_STALE));
  EXPECT_EQ(MODLXSetGlobalNotify(1), 1);
  // The callback reaches the local vector through s_seen, so it must be removed before the test
  // returns and the vector is destroyed.
  AppSetHostCallbacks(app_, nullptr);
}

// The group is a vertex graphic whatever kind is asked for; the kind shows up in its single
// template. An arc with method 7 gets a vertex template that carries the method.
TEST_F(StyleTest, NewDefaultTrees) {
  struct Case {
    int32_t kind, regen;
    uint8_t template_kind;
    uint16_t template_regen;
  } cases[] = {
      {GRAPHIC_KIND_VERTEX, 0, GRAPHIC_KIND_VERTEX, 0},
      {GRAPHIC_KIND_TEXT, 0, GRAPHIC_KIND_TEXT, 0},
      {GRAPHIC_KIND_TEXT, 7, GRAPHIC_KIND_TEXT, 7},
      {GRAPHIC_KIND_ARC, 7, GRAPHIC_KIND_VERTEX, 7},
  };
  for (const Case& c : cases) {
    GraphicRecord* group = DrawingNewDefaultTree(d_, c.kind, c.regen, 1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, GRAPHIC_KIND_VERTEX);
    EXPECT_EQ(GraphicGetDrawing(group), d_);
    EXPECT_EQ(GraphicCount(group, 0, -1), 1);
    GraphicRecord* t = GraphicFirst(group, nullptr, 0, -1);
    EXPECT_EQ(t->kind, c.template_kind);
    EXPECT_EQ(t->regen_id, c.template_regen);
    if (c.template_kind == GRAPHIC_KIND_TEXT && c.regen) {
      // A text template with a regen method starts in text mode 1; the plain text case is not
      // checked for it.
      EXPECT_EQ(GraphicGetTextMode(t), 1);
    }
    GraphicDispose(&group);
  }
  // All kinds: the plain template first (no methods are registered here).
  GraphicRecord* all = DrawingNewDefaultTree(d_, GRAPHIC_KIND_VERTEX, 0xFFFF, 0);
  EXPECT_EQ(GraphicCount(all, 0, -1), 1 + RegenMethodCount(app_));
  GraphicDispose(&all);
}

// The update copies the first template's styles to its siblings but leaves each sibling's regen
// method alone, since that is what tells the templates apart.
TEST_F(StyleTest, UpdatingTheDefaultTreeSpreadsTheFirstTemplate) {
  GraphicRecord* method = GraphicAdd(tree_, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  GraphicSetRegenMethod(method, 9);
  GraphicSetPenColor(templ_, 44);
  GraphicSetLayer(templ_, 1);
  DrawingUpdateDefaultTree(d_);
  EXPECT_EQ(GraphicGetPenColor(method), 44);
  EXPECT_EQ(method->regen_id, 9);
  EXPECT_EQ(DrawingGetDefaults(d_), templ_);
  DrawingUpdateDefaultTree(nullptr);  // nothing to do
}

TEST_F(StyleTest, LayerPredicatesReadTheLayerThroughTheTree) {
  // The three layers differ in one respect each: frozen, locked, or switched off. In each the
  // other two states stay at their harmless value, so a wrong answer points at one predicate.
  uint16_t frozen = LayerNew(d_, "FROZEN", 1, 1, 0, 0, 1, 0);
  uint16_t locked = LayerNew(d_, "LOCKED", 1, 0, 1, 0, 1, 0);
  uint16_t hidden = LayerNew(d_, "HIDDEN", 0, 0, 0, 0, 1, 0);
  // The graphic predicates read the same state through the layer seam.
  struct Case {
    int16_t layer;
    int32_t invisible_or_frozen, or_read_only, showable, changable;
  } cases[] = {
      {0, 0, 0, 1, 1},
      {1, 0, 0, 1, 1},
      {static_cast<int16_t>(frozen), 1, 1, 0, 0},
      {static_cast<int16_t>(hidden), 1, 1, 0, 0},
      {static_cast<int16_t>(locked), 0, 1, 1, 0},
      {-1, 1, 1, 0, 0},
      {900, 1, 1, 0, 0},  // no such layer
  };
  for (const Case& c : cases) {
    // The field is written directly so that values such as -1 and 900, which name no layer, reach
    // the predicates unaltered.
    free_->layer = static_cast<uint16_t>(c.layer);
    EXPECT_EQ(LayersGetInvisibleOrFrozen(free_), c.invisible_or_frozen) << c.layer;
    EXPECT_EQ(LayersGetInvisibleOrFrozenOrReadOnly(free_), c.or_read_only) << c.layer;
    EXPECT_EQ(GraphicIsShowable(free_), c.showable) << c.layer;
    EXPECT_EQ(GraphicIsChangable(free_), c.changable) << c.layer;
  }
  // A governed graphic's marker resolves to the template's layer.
  GraphicSetLayer(templ_, static_cast<int16_t>(frozen));
  // 0xFFFF is the same bit pattern as the -1 row above. On a free graphic it finds no layer; on a
  // governed one it means "take the template's", so the answer changes with the template.
  governed_->layer = 0xFFFF;
  EXPECT_EQ(LayersGetInvisibleOrFrozen(governed_), 1);
  GraphicSetLayer(templ_, 1);
  EXPECT_EQ(LayersGetInvisibleOrFrozen(governed_), 0);
  // Outside a drawing: 0.
  GraphicRecord* loose = Loose(GRAPHIC_KIND_VERTEX);
  loose->layer = frozen;
  EXPECT_EQ(LayersGetInvisibleOrFrozen(loose), 0);
}

// The copy goes through the setters, which know whether a graphic is governed. The governed
// graphic keeps its follow markers and still reads layer 1 and "Door"; the free one really takes
// layer 2 and "Window" from the same source.
TEST_F(StyleTest, StylesFromATemplateGoThroughTheSetters) {
  GraphicSetPenColor(templ_, 5);
  GraphicSetLayer(templ_, 1);
  GraphicSetInfoString(templ_, "Door");
  GraphicRecord* source = Loose(GRAPHIC_KIND_VERTEX);
  GraphicSetLayer(source, 2);
  GraphicSetPenAlignment(source, 1);
  GraphicSetInfoString(source, "Window");
  GraphicSetStyles(governed_, source);
  // The governed graphic keeps following where the source differs.
  EXPECT_EQ(governed_->layer, 0xFFFF);
  EXPECT_EQ(governed_->info, kInfoFollow);
  EXPECT_EQ(GraphicGetLayer(governed_), 1);
  EXPECT_EQ(Info(governed_), "Door");
  GraphicSetStyles(free_, source);
  EXPECT_EQ(GraphicGetLayer(free_), 2);
  EXPECT_EQ(GraphicGetPenAlignment(free_), 1);
  EXPECT_EQ(Info(free_), "Window");
}


// A source without an info string: a governed graphic that held none
// follows its template's, a free one keeps none.
TEST_F(StyleTest, ASourceWithoutInfoLeavesAGovernedGraphicFollowing) {
  GraphicSetInfoString(templ_, "Door");
  GraphicRecord* bare = Loose(GRAPHIC_KIND_VERTEX);
  // Written straight into the slot, so the graphic begins without a string and without the follow
  // marker; the marker seen afterwards must come from GraphicSetStyles.
  governed_->info = kInfoNone;
  GraphicSetStyles(governed_, bare);
  EXPECT_EQ(governed_->info, kInfoFollow);
  EXPECT_EQ(Info(governed_), "Door");
  GraphicSetStyles(free_, bare);
  EXPECT_EQ(free_->info, kInfoNone);
  EXPECT_EQ(Info(free_), "");
}

// One call of either property seam. The source is null for a reset, which has no graphic to copy
// from.
struct PropertyCall {
  GraphicRecord* graphic;
  GraphicRecord* source;
  uint16_t slot;  // the graphic's style-tree slot during the call
};
std::vector<PropertyCall> g_property_calls;

// For a graphic with a regen method, applying a tree first resets its properties and then fills in
// the unset ones from the template with the same method, here 9, which is not the first template.
TEST_F(StyleTest, RegenPropertiesOfATreeGoThroughTheSeam) {
  GraphicRecord* group = nullptr;
  uint16_t id = AddTree("Method", 5, &group);
  GraphicRecord* method = GraphicAdd(group, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  GraphicSetRegenMethod(method, 9);
  GraphicRecord* g = GraphicAdd(root_, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  GraphicSetRegenMethod(g, 9);
  // The seams outlast the test, so the previous ones are saved and put back right after the call,
  // ahead of the ASSERT that could leave the function early.
  const StyleTreePropertySeams saved = StyleTreeProperties();
  StyleTreePropertySeams seams;
  seams.reset = [](GraphicRecord* x) { g_property_calls.push_back({x, nullptr, x->style_tree}); };
  seams.copy_unset = [](GraphicRecord* x, GraphicRecord* from) {
    g_property_calls.push_back({x, from, x->style_tree});
  };
  SetStyleTreePropertySeams(seams);
  g_property_calls.clear();
  GraphicSetStyleTree(g, id);
  SetStyleTreePropertySeams(saved);
  ASSERT_EQ(g_property_calls.size(), 2u);
  EXPECT_EQ(g_property_calls[0].graphic, g);
  EXPECT_EQ(g_property_calls[0].source, nullptr);
  // The slot reads 0 even while the seams run, so the graphic is not linked to the tree for a
  // moment either.
  EXPECT_EQ(g_property_calls[0].slot, 0);
  EXPECT_EQ(g_property_calls[1].source, method);
  EXPECT_EQ(g_property_calls[1].slot, 0);
  // A vertex graphic with a regen method takes the template's text record.
  EXPECT_EQ(g->text_attributes, GraphicFirst(group, nullptr, 0, -1)->text_attributes);
  EXPECT_EQ(GraphicGetStyleTreeOnly(g), 0);
}

}  // namespace
}  // namespace style_test
