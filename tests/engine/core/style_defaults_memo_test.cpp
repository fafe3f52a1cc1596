// Defaults written again and properties applied again: what the default
// tree wrote last is not written twice, and a graphic like the last one
// gets the last result, but every change since (a variable, the template,
// a table, a freed record) is seen on the next round.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphic_style_fixture.h"

namespace style_test {
namespace {

int32_t IntVar(TableRecord* v, const char* name) {
  int32_t value = 0;
  TableGetIntVarEx(v, name, &value);
  return value;
}

// A plain tree with its own template, made the default tree and put away
// again as a command does in a drawing without a default tree of its own.
class DefaultsAgainTest : public StyleTest {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    walls_ = LayerNew(d_, "WALLS", 1, 0, 0, 3, 1, 1);
    style_id_ = AddTree("Style", 40, &style_);
    style_templ_ = GraphicFirst(style_, nullptr, 0, -1);
    GraphicSetLayer(style_templ_, static_cast<int16_t>(walls_));
    DrawingInsertDefaultTree(d_, nullptr, 0);
  }
  // The style's defaults into the variables, then no default tree again.
  void Round() {
    DrawingInsertDefaultTree(d_, style_, 0);
    DrawingInsertDefaultTree(d_, nullptr, 0);
  }
  uint16_t walls_ = 0, style_id_ = 0;
  GraphicRecord* style_ = nullptr;
  GraphicRecord* style_templ_ = nullptr;
};

TEST_F(DefaultsAgainTest, EveryChangeSinceTheLastWriteIsWrittenOver) {
  TableRecord* v = d_->variables;
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, "$CECOLOR", "40"},
      {"the variable itself", [&] { TableSetIntVarEx(v, "$CECOLOR", 7); }, "$CECOLOR", "40"},
      {"another variable it writes", [&] { TableSetStringVarEx(v, "$CLAYER", "0"); }, "$CLAYER", "WALLS"},
      {"the template's colour", [&] { GraphicSetPenColor(style_templ_, 41); }, "$CECOLOR", "41"},
      {"the template's info", [&] { GraphicSetInfoString(style_templ_, "Door"); }, "$CEINFO", "Door"},
      {"the template's layer", [&] { GraphicSetLayer(style_templ_, 1); }, "$CLAYER", "0"},
      {"its layer's name", [&] {
         GraphicSetLayer(style_templ_, static_cast<int16_t>(walls_));
         Round();
         LayerSetName(d_, walls_, "DOORS");
       }, "$CLAYER", "DOORS"},
      {"the template's pen width", [&] { GraphicSetPenWidth(style_templ_, 0.5); }, "$CEWIDTH", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Round();
    Round();
    c.change();
    Round();
    if (c.expected.empty()) {
      double width = 0;
      TableGetNumericVarEx(v, c.name, &width);
      EXPECT_DOUBLE_EQ(width, 0.5);
    } else {
      EXPECT_EQ(qvtest::StringVar(v, c.name), c.expected);
    }
  }
  EXPECT_EQ(IntVar(v, "$CECOLOR"), 41);
}

// Defaults in place are not written again, but an empty text is stored
// anew each time (and the host told of it), as a full write does.
TEST_F(DefaultsAgainTest, DefaultsInPlaceAreNotWrittenAgain) {
  static int s_changes = 0;
  HostCallbacks callbacks{};
  callbacks.variable_changed = [](ChangeNotifyRecord*) { ++s_changes; };
  AppSetHostCallbacks(app_, &callbacks);
  Round();
  s_changes = 0;
  Round();
  EXPECT_EQ(s_changes, 1);  // the empty info text
  GraphicSetInfoString(style_templ_, "Door");
  Round();
  s_changes = 0;
  const uint32_t before = TableGetHash(d_->variables);
  Round();
  EXPECT_EQ(s_changes, 0);
  EXPECT_EQ(TableGetHash(d_->variables), before);
  GraphicSetPenColor(style_templ_, 42);
  Round();
  EXPECT_GT(s_changes, 0);
  AppSetHostCallbacks(app_, nullptr);
}

// A host that answers the empty text's notice by changing another
// variable: the next round writes that one over again.
TEST_F(DefaultsAgainTest, AHostChangingVariablesOnTheNoticeIsSeen) {
  static TableRecord* s_variables = nullptr;
  static bool s_answer = false;
  s_variables = d_->variables;
  HostCallbacks callbacks{};
  callbacks.variable_changed = [](ChangeNotifyRecord*) {
    if (!s_answer) return;
    s_answer = false;
    TableSetIntVarEx(s_variables, "$CECOLOR", 9);
  };
  AppSetHostCallbacks(app_, &callbacks);
  Round();
  Round();
  s_answer = true;
  Round();
  EXPECT_FALSE(s_answer);
  EXPECT_EQ(IntVar(d_->variables, "$CECOLOR"), 9);
  Round();
  EXPECT_EQ(IntVar(d_->variables, "$CECOLOR"), 40);
  AppSetHostCallbacks(app_, nullptr);
}

// Plain graphics given the drawing's variables one after another, with
// changes in between: each one gets what the full way gives it.
TEST_F(DefaultsAgainTest, PropertiesOfALikeGraphicFollowEveryChange) {
  TableRecord* v = d_->variables;
  TableSetIntVarEx(v, "$CECOLOR", 50);
  TableSetStringVarEx(v, "$CLAYER", "WALLS");
  std::vector<GraphicRecord*> made;
  auto make = [&] {
    GraphicRecord* g = Loose(GRAPHIC_KIND_VERTEX);
    EXPECT_EQ(GraphicSetProperties(g, d_), 1);
    made.push_back(g);
    return g;
  };
  for (int i = 0; i < 4; ++i) {
    GraphicRecord* g = make();
    EXPECT_EQ(GraphicGetPenColor(g), 50);
    EXPECT_EQ(GraphicGetLayer(g), walls_);
    EXPECT_EQ(g->pen, made[0]->pen);
  }
  EXPECT_EQ(PenRecord(CurrentPenTable(), made[0]->pen)->use_count, 4);

  TableSetIntVarEx(v, "$CECOLOR", 51);
  EXPECT_EQ(GraphicGetPenColor(make()), 51);
  EXPECT_EQ(GraphicGetPenColor(make()), 51);
  // A layer made under the name the variable gives.
  TableSetStringVarEx(v, "$CLAYER", "ROOF");
  EXPECT_EQ(GraphicGetLayer(make()), 0);
  const uint16_t roof = LayerNew(d_, "ROOF", 1, 0, 0, 3, 1, 1);
  EXPECT_EQ(GraphicGetLayer(make()), roof);
  EXPECT_EQ(GraphicGetLayer(make()), roof);
  // Every graphic holding the result's pen freed: its record goes, and the
  // next graphic gets the colour from a record of its own again.
  const uint16_t pen = made.back()->pen;
  for (GraphicRecord*& g : made) {
    loose_.erase(g);
    GraphicDispose(&g);
  }
  EXPECT_EQ(PenRecord(CurrentPenTable(), pen), nullptr);
  GraphicRecord* again = Loose(GRAPHIC_KIND_VERTEX);
  GraphicSetProperties(again, d_);
  EXPECT_EQ(GraphicGetPenColor(again), 51);
  ASSERT_NE(PenRecord(CurrentPenTable(), again->pen), nullptr);
  EXPECT_EQ(PenRecord(CurrentPenTable(), again->pen)->use_count, 1);

  // Without a brush type the brush stays as the graphic had it: a graphic
  // that starts with another brush keeps its own.
  TableSetStringVarEx(v, "$CEBTYPE", "");
  make();
  make();
  GraphicRecord* red = Loose(GRAPHIC_KIND_VERTEX);
  GraphicSetBrushColor(red, 3);
  GraphicSetProperties(red, d_);
  EXPECT_EQ(GraphicGetPenColor(red), 51);
  EXPECT_EQ(GraphicGetBrushColor(red), 3);
}

}  // namespace
}  // namespace style_test
