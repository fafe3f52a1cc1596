// The frame's selection utilities: the read-only check, the one graphic
// node editing can take, selecting all that is selectable, removing a
// graphic's links with undo items, and the switches they read.
#include <gtest/gtest.h>

#include <string>

#include "selection.h"
#include "toolhost.h"
#include "utilities.h"
#include "win/answers.h"
#include "win/ui.h"

namespace tooltest {
namespace {

using namespace qv::tools;

class SelectionTest : public testing::Test {
 protected:
  void SetUp() override { qv::win::ClearRecorded(); }
  qv::toolhost::ToolHost host;
  GraphicRecord* Add(int32_t kind = GRAPHIC_KIND_VERTEX, uint32_t vertex_flags = VERTEX_FLAGS_DEFAULT) {
    GraphicRecord* g = GraphicNewEx(host.app, -1, kind, nullptr, 0);
    VertexRecord* v = VertexNewEx(1, 2, 0);
    prVertexSetFlags(v, vertex_flags);
    GraphicVertexAdd(g, v);
    VertexSet(v, 5, 2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    GraphicAdd(host.root, g);
    GraphicSetTreeIDs(g, host.drawing);
    return g;
  }
  uint16_t Layer(const char* name, int visible, int frozen, int read_only) {
    return LayerNew(host.drawing, name, visible, frozen, read_only, 0, 0, 0);
  }
};

TEST_F(SelectionTest, ReadOnlyCheckPassesUnlimitedGraphicsOnlyForNormalWalks) {
  GraphicRecord* construction = Add();
  GraphicSetUnlimited(construction, 1);
  GraphicSetSelected(construction, 1);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 1), 0);
  EXPECT_TRUE(qv::win::RecordedMessageBoxes().empty());
  host.answers().Push(IDOK);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 4), 1);
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].text, kReadOnlySelectionText);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].type & 0xF, static_cast<UINT>(MB_OK));
  ASSERT_EQ(qv::win::RecordedBeeps().size(), 1u);
  EXPECT_EQ(qv::win::RecordedBeeps()[0], static_cast<UINT>(MB_ICONEXCLAMATION));
  // A changeable selection passes; a graphic on a read-only layer stops both walks.
  GraphicSetUnlimited(construction, 0);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 4), 0);
  GraphicSetLayer(construction, static_cast<int16_t>(Layer("locked", 1, 0, 1)));
  host.answers().Push(IDOK);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 1), 1);
  EXPECT_EQ(host.answers().Pending(), 0u);
}

TEST_F(SelectionTest, SingleEditableGraphic) {
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);
  GraphicRecord* line = Add();
  GraphicSetSelected(line, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), line);
  GraphicRecord* other = Add();
  GraphicSetSelected(other, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);  // two selected
  GraphicSetSelected(other, 0);
  prGraphicSetFlags(line, prGraphicGetFlags(line) | GRAPHIC_NOT_CHANGEABLE);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);
  GraphicSetSelected(line, 0);
  for (int32_t kind : {GRAPHIC_KIND_INSERT, GRAPHIC_KIND_OLE, GRAPHIC_KIND_VIEWPORT}) {
    GraphicRecord* g = Add(kind);
    GraphicSetSelected(g, 1);
    EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr) << kind;
    GraphicSetSelected(g, 0);
  }
  // Neither a frame vertex nor a regen kind that edits nodes.
  GraphicRecord* plain = Add(GRAPHIC_KIND_VERTEX, VERTEX_FLAGS_DEFAULT & ~VERTEX_FRAME);
  GraphicSetSelected(plain, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);
  GraphicSetSelected(plain, 0);
  GraphicSetSelected(other, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), other);
  EXPECT_EQ(GetSingleEditableGraphic(nullptr), nullptr);
}

TEST_F(SelectionTest, SelectAllSkipsWhatCannotBeSelected) {
  GraphicRecord* plain = Add();
  GraphicRecord* hidden = Add();
  GraphicSetLayer(hidden, static_cast<int16_t>(Layer("hidden", 0, 0, 0)));
  GraphicRecord* frozen = Add();
  GraphicSetLayer(frozen, static_cast<int16_t>(Layer("frozen", 1, 1, 0)));
  GraphicRecord* locked = Add();
  GraphicSetLayer(locked, static_cast<int16_t>(Layer("locked", 1, 0, 1)));
  GraphicRecord* unlimited = Add();
  GraphicSetUnlimited(unlimited, 1);
  GraphicRecord* already = Add();
  GraphicSetSelected(already, 1);
  EXPECT_EQ(SelectAllSelectable(host.drawing, host.view), 1);
  EXPECT_TRUE(GraphicGetSelected(plain));
  for (GraphicRecord* g : {hidden, frozen, locked, unlimited}) EXPECT_FALSE(GraphicGetSelected(g));
  EXPECT_TRUE(GraphicGetSelected(already));
  EXPECT_EQ(SelectAllSelectable(host.drawing, nullptr), 0);  // nothing left to change
  EXPECT_EQ(SelectAllSelectable(nullptr, nullptr), 0);
}

TEST_F(SelectionTest, DeleteGraphicLinksRecordsEachLinkForUndo) {
  GraphicRecord* subject = Add();
  GraphicRecord* middle = Add();
  GraphicRecord* associate = Add();
  GraphicRecord* bystander = Add();
  ASSERT_NE(LinkNew(host.drawing, middle, associate), 0);  // middle as subject
  ASSERT_NE(LinkNew(host.drawing, subject, middle), 0);    // middle as associate
  ASSERT_NE(LinkNew(host.drawing, subject, bystander), 0);
  UndoEngineStartRecord(host.drawing, "Delete");
  DeleteGraphicLinks(middle, host.drawing, host.drawing);
  UndoEngineEndRecord(host.drawing);
  auto links = [&] {
    std::string s;
    uintptr_t it = 0;
    for (uint16_t k = LinkGetFirst(host.drawing, &it, nullptr, nullptr); k; k = LinkGetNext(host.drawing, &it, nullptr, nullptr))
      s += std::to_string(LinkGetSubjectID(host.drawing, k)) + ">" + std::to_string(LinkGetAssociateID(host.drawing, k)) + " ";
    return s;
  };
  const std::string ids = std::to_string(GraphicGetID(subject)) + ">" + std::to_string(GraphicGetID(bystander)) + " ";
  EXPECT_EQ(links(), ids);
  // Undo brings both links back: one undo item each.
  ASSERT_EQ(UndoEngineUndo(host.drawing), 1);
  EXPECT_EQ(links().size(), 3 * ids.size()) << links();
}

TEST_F(SelectionTest, OpenWindowAndGeometricExtentsSwitches) {
  EXPECT_EQ(IsOpenWindowMode(host.drawing), 0);
  EXPECT_EQ(SetOpenWindowMode(host.drawing, 1), 1);
  EXPECT_EQ(IsOpenWindowMode(host.drawing), 1);
  int32_t v = 0;
  TableGetIntVar(DrawingGetTable(host.drawing, kDrawingVariables), kVarOpenWindow, &v);
  EXPECT_EQ(v, 1);
  SetOpenWindowMode(host.drawing, 0);
  TableRecord* system = AppGetTable(host.app, kSystemVariables);
  int32_t old = 0;
  TableGetIntVar(system, kVarGeometricExtents, &old);
  TableSetIntVar(system, kVarGeometricExtents, 1);
  EXPECT_EQ(IsGeometricExtentsOn(host.app), 1);
  TableSetIntVar(system, kVarGeometricExtents, 0);
  EXPECT_EQ(IsGeometricExtentsOn(host.app), 0);
  TableSetIntVar(system, kVarGeometricExtents, old);
  EXPECT_EQ(IsOpenWindowMode(nullptr), 0);
  EXPECT_EQ(IsGeometricExtentsOn(nullptr), 0);
}

TEST_F(SelectionTest, AuxiliaryPenMadeOnceAndFoundByName) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  ASSERT_EQ(SetAuxiliaryPen(a, host.drawing), 1);
  const int16_t id = LineStyleGetID(LineStyleGetHandle(host.drawing), "$AUXILIARY");
  ASSERT_NE(id, 0);
  double dashes[8] = {};
  ASSERT_EQ(LineStyleGetPattern(LineStyleGetHandle(host.drawing), id, dashes), 2);
  EXPECT_DOUBLE_EQ(dashes[0], 0.05);
  EXPECT_DOUBLE_EQ(dashes[1], -0.05);
  ASSERT_EQ(SetAuxiliaryPen(b, host.drawing), 1);
  EXPECT_EQ(GraphicGetPenStyle(a), id);
  EXPECT_EQ(GraphicGetPenStyle(b), id);
  EXPECT_EQ(GraphicGetScaleSystem(a), 2);
  EXPECT_EQ(SetAuxiliaryPen(nullptr, host.drawing), 0);
}

}  // namespace
}  // namespace tooltest
