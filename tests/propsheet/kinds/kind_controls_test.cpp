// Every control of the curve, double-line and point pages as one table:
// what it shows of the graphics' stored value, what a change writes on OK
// (and nothing else, though the two selected graphics differ in every
// other property), the graphics regenerated from the new value, and one
// undo putting everything back.
#include <functional>
#include <map>

#include "kind_sheet.h"

namespace {

using kindsheet::KindSheetTest;

enum Kind { kCurve, kDline, kPoint };

// A property's values in the two selected graphics when it is not the one
// the row is about.
struct Other {
  const char* name;
  double a, b;
};
const std::map<Kind, std::vector<Other>> kOthers = {
    {kCurve, {{"$SPLINESEGS", 10, 20}, {"$SPLFRAME", 0, 1}, {"$SPLINETYPE", 0, 1}, {"$SHOWCONTRPTS", 1, 0}, {"$CURVESMOOTH", 1, 0}}},
    {kDline, {{"$DLINEWID", 1, 2}, {"$DLINEALG", 0, 2}, {"$DLINECS", 0, 1}, {"$DLINECE", 1, 0}}},
    {kPoint, {{"$POINTSIZE", 1, 2}, {"$POINTTYPE", 0, 3}, {"PenColor", 0x0000FF, 0x00FF00}}},
};

struct Row {
  const char* label;
  Kind kind;
  const char* name;  // the property of the row
  double stored;     // in both graphics
  std::vector<std::pair<const char*, double>> agreed;  // further values both graphics take
  int control;
  std::string shown;  // "text:<edit text>", "check:<state>", "radio:<checked id>", "key:<picker key>"
  int target;         // the control acted on
  std::string action; // "type:<text>", "click", "key:<hex>"
  double written;
  bool regenerates;   // whether the generated children change (smoothing
                      // and handles leave automatic Bezier spans as they are)
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.label; }

UINT PageOf(Kind k) { return k == kCurve ? kindsheet::kCurvePage : k == kDline ? kindsheet::kDoubleLinePage : kindsheet::kPointPage; }

class ControlTable : public KindSheetTest, public testing::WithParamInterface<Row> {};

std::string ShownState(CWnd* page, int id, const std::string& how) {
  if (how.rfind("text:", 0) == 0) return "text:" + sheettest::HostSheetTest::Text(page, id);
  if (how.rfind("check:", 0) == 0) return "check:" + std::to_string(KindSheetTest::CheckOf(page, id));
  if (how.rfind("key:", 0) == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "key:%08llX", static_cast<unsigned long long>(KindSheetTest::SelectedKey(page, id)));
    return text;
  }
  // radio: the checked button of the group starting at `id`
  for (HWND c = GetDlgItem(page->m_hWnd, id); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != GetDlgItem(page->m_hWnd, id) && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
    if (SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED) return "radio:" + std::to_string(GetDlgCtrlID(c));
  }
  return "radio:none";
}

TEST_P(ControlTable, ShowsTheValueWritesOnlyTheChangeRegeneratesAndUndoes) {
  const Row& row = GetParam();
  const int32_t method = row.kind == kCurve ? curve : row.kind == kDline ? dline : point;
  const std::vector<kindsheet::Pt> path = row.kind == kCurve   ? std::vector<kindsheet::Pt>{{0, 0}, {10, 5}, {20, -5}, {30, 0}}
                                          : row.kind == kDline ? std::vector<kindsheet::Pt>{{0, 10}, {0, 0}, {20, 0}}
                                                               : std::vector<kindsheet::Pt>{{5, 5}};
  GraphicRecord* g[2] = {AddKind(method, path), AddKind(method, path)};
  std::map<std::string, double> expect[2];
  for (int i = 0; i < 2; ++i) {
    for (const Other& o : kOthers.at(row.kind)) expect[i][o.name] = i == 0 ? o.a : o.b;
    for (const auto& [name, value] : row.agreed) expect[i][name] = value;
    expect[i][row.name] = row.stored;
    for (const auto& [name, value] : expect[i]) Set(g[i], name.c_str(), value);
  }
  const std::vector<std::string> before = Generated(g[0]);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, PageOf(row.kind));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ShownState(page, row.control, row.shown), row.shown);
    if (row.action.rfind("type:", 0) == 0) {
      Type(page, row.target, row.action.substr(5).c_str());
    } else if (row.action.rfind("key:", 0) == 0) {
      ASSERT_TRUE(ChooseKey(page, row.target, static_cast<uint32_t>(std::stoul(row.action.substr(4), nullptr, 16))));
    } else {
      Click(page, row.target);
    }
    PressOk(d);
  });
  ASSERT_EQ(result, IDOK);
  std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    for (const auto& [name, value] : expect[i]) {
      const double want = name == row.name ? row.written : value;
      EXPECT_DOUBLE_EQ(Get(shown[i], name.c_str()), want) << "graphic " << i << " " << name;
    }
  }
  const std::vector<std::string> after = Generated(shown[0]);
  EXPECT_EQ(after != before, row.regenerates);
  // One undo: the stored values and the children as they were.
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (int i = 0; i < 2; ++i)
    for (const auto& [name, value] : expect[i]) EXPECT_DOUBLE_EQ(Get(shown[i], name.c_str()), value) << "undone " << name;
  EXPECT_EQ(Generated(shown[0]), before);
  // The change written by hand regenerates as the page's write did.
  Set(shown[0], row.name, row.written);
  EXPECT_EQ(Generated(shown[0]), after);
}

const Row kRows[] = {
    {"CurveSegments", kCurve, "$SPLINESEGS", 10, {}, 101, "text:10", 101, "type:25", 25, true},
    {"CurveFrame", kCurve, "$SPLFRAME", 0, {}, 103, "check:0", 103, "click", 1, true},
    {"CurveTypeBezier", kCurve, "$SPLINETYPE", 0, {}, 104, "radio:104", 105, "click", 1, true},
    {"CurveTypeSpline", kCurve, "$SPLINETYPE", 1, {}, 104, "radio:105", 104, "click", 0, true},
    {"CurveHandles", kCurve, "$SHOWCONTRPTS", 1, {{"$SPLINETYPE", 1}}, 106, "check:1", 106, "click", 0, false},
    {"CurveSmooth", kCurve, "$CURVESMOOTH", 1, {{"$SPLINETYPE", 1}}, 107, "check:1", 107, "click", 0, false},
    {"DlineSeparation", kDline, "$DLINEWID", 4, {}, 1001, "text:4 mm", 1001, "type:3", 3, true},
    {"DlineLeft", kDline, "$DLINEALG", 0, {}, 1005, "radio:1005", 1004, "click", 1, true},
    {"DlineRight", kDline, "$DLINEALG", 1, {}, 1005, "radio:1004", 1006, "click", 2, true},
    {"DlineCenter", kDline, "$DLINEALG", 2, {}, 1005, "radio:1006", 1005, "click", 0, true},
    {"DlineStartCap", kDline, "$DLINECS", 0, {}, 1002, "check:0", 1002, "click", 1, true},
    {"DlineEndCap", kDline, "$DLINECE", 1, {}, 1003, "check:1", 1003, "click", 0, true},
    {"PointColour", kPoint, "PenColor", 0x0000FF, {}, 32005, "key:000000FF", 32005, "key:0000FF00", 0x00FF00, true},
    {"PointColourByLayer", kPoint, "PenColor", 0x00FF00, {}, 32005, "key:0000FF00", 32005, "key:FFFFFFFD", -3, true},
    {"PointDot", kPoint, "$POINTTYPE", 1, {}, 102, "radio:103", 102, "click", 0, true},
    {"PointStar", kPoint, "$POINTTYPE", 0, {}, 102, "radio:102", 103, "click", 1, true},
    {"PointSquare", kPoint, "$POINTTYPE", 0, {}, 102, "radio:102", 104, "click", 2, true},
    {"PointCross", kPoint, "$POINTTYPE", 0, {}, 102, "radio:102", 105, "click", 3, true},
    {"PointCircle", kPoint, "$POINTTYPE", 0, {}, 102, "radio:102", 106, "click", 4, true},
    {"PointSize", kPoint, "$POINTSIZE", 1, {{"$POINTTYPE", 2}}, 101, "text:1 mm", 101, "type:2.5", 2.5, true},
};

INSTANTIATE_TEST_SUITE_P(KindPages, ControlTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

}  // namespace
