// The Selection: what it counts and hands out, marking and adopting
// graphics, clearing (with the undo ring let go first), the bounding box,
// its answers without a Drawing object, and IApplication.Selection.
#include <gtest/gtest.h>

#include "errors.h"
#include "modlx/undo.h"
#include "ole/enum_variant.h"
#include "sets_fixture.h"

namespace {

using norvax::ISelection;
using norvaxtest::BoolArg;
using norvaxtest::ClearErrorInfo;
using norvaxtest::ErrorText;
using norvaxtest::IntArg;
using norvaxtest::Missing;
using norvaxtest::TextArg;

// Exercises ISelection on an open drawing, where being a member means being a direct child of
// root_ with its selected mark set. Tests set marks in the engine and read them through Count and
// Item, or call the interface and check the engine's marks, parents and child counts. SetUp takes
// one reference on the drawing's Selection; TearDown gives it back before the base fixtures
// release the drawing and the application, because ClientApp ends by checking that the module lock
// count is back where it started.
class Selection : public norvaxtest::DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    // The qualification is needed: inside this class the plain name Selection means the class
    // itself, not the inherited method.
    selection_ = DrawingFixture::Selection();
  }
  void TearDown() override {
    if (selection_) selection_->Release();
    DrawingFixture::TearDown();
  }
  LONG Count() {
    // Starts at -1 so that an output left unwritten cannot pass for an empty selection.
    LONG n = -1;
    EXPECT_EQ(selection_->get_Count(&n), S_OK);
    return n;
  }
  // Gives up the object's reference before returning, so the caller gets a bare engine record to
  // compare and has nothing to release.
  GraphicRecord* Item(const VARIANT& index) {
    IDispatch* item = nullptr;
    EXPECT_EQ(selection_->get_Item(index, &item), S_OK);
    if (!item) return nullptr;
    GraphicRecord* g = HandleOf(item);
    item->Release();
    return g;
  }
  ISelection* selection_ = nullptr;
};

TEST_F(Selection, CountsItemsAndPositionsOfTheSelectedRootChildrenOnly) {
  GraphicRecord* first = NewChild();
  GraphicRecord* second = NewChild();
  GraphicRecord* group = NewChild();
  GraphicRecord* inside = NewChild(group);
  GraphicSetSelected(second, 1);
  GraphicSetSelected(inside, 1);  // deeper in the tree: not the Selection's
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Item(IntArg(0)), second);
  LONG position = -1;
  ASSERT_EQ(selection_->_FindIndex(static_cast<LONG>(HandleFromGraphic(second)), &position), S_OK);
  // Positions count selected children only: second is the root's child 1 but the Selection's item
  // 0.
  EXPECT_EQ(position, 0);
  EXPECT_EQ(selection_->_FindIndex(static_cast<LONG>(HandleFromGraphic(first)), &position), DISP_E_BADINDEX);
  EXPECT_EQ(ErrorText(), "Array index is out of bounds.");
  EXPECT_EQ(selection_->_FindIndex(static_cast<LONG>(HandleFromGraphic(inside)), &position), DISP_E_BADINDEX);
  ClearErrorInfo();
  // A zero handle is a bad argument, not a graphic that was not found, and sets no error text;
  // hence the clearing just before.
  EXPECT_EQ(selection_->_FindIndex(0, &position), E_INVALIDARG);
  EXPECT_EQ(ErrorText(), "");
  IDispatch* item = nullptr;
  EXPECT_EQ(selection_->get_Item(IntArg(1), &item), DISP_E_BADINDEX);
  EXPECT_EQ(selection_->get_Item(IntArg(-1), &item), DISP_E_BADINDEX);
  // A real number is refused as an index even when it is whole.
  EXPECT_EQ(selection_->get_Item(norvaxtest::RealArg(2.0), &item), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ErrorText(), "Input parameter type mismatch.");
  // For Each yields the selected root children.
  IUnknown* unknown = nullptr;
  ASSERT_EQ(selection_->get__NewEnum(&unknown), S_OK);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  unknown->Release();
  VARIANT items[2] = {};
  ULONG fetched = 0;
  // Two items are asked for and one exists, so S_FALSE reports a short count, not a failure.
  EXPECT_EQ(e->Next(2, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(HandleOf(items[0].pdispVal), second);
  VariantClear(&items[0]);
  e->Release();
}

TEST_F(Selection, NamesAreComparedExactly) {
  GraphicSetSelected(Named(NewChild(), "abc"), 1);
  TextArg upper("ABC"), exact("abc");
  IDispatch* item = nullptr;
  // An unknown name gives the same code as a number out of range, but a different error text.
  EXPECT_EQ(selection_->get_Item(upper.v, &item), DISP_E_BADINDEX);
  EXPECT_EQ(ErrorText(), "Element requested was not found in collection.");
  ASSERT_EQ(selection_->get_Item(exact.v, &item), S_OK);
  item->Release();
}

TEST_F(Selection, AddGraphicAdoptsAFreeGraphicAndRefusesOneWithAnotherParent) {
  NewChild();
  GraphicRecord* group = NewChild();
  GraphicRecord* nested = NewChild(group);
  GraphicRecord* free_graphic = GraphicNewEx(Engine(), 0, 11, nullptr, 0);
  IDispatch* free_object = ObjectOf(free_graphic);
  ASSERT_EQ(selection_->AddGraphic(free_object, Missing(), Missing()), S_OK);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(GraphicGetParent(free_graphic), root_);
  uintptr_t it = 0;
  GraphicRecord* last = GraphicLast(root_, &it, 0, 1);
  EXPECT_EQ(last, free_graphic);
  // The first child, the group and the adopted graphic make 3; nested is not counted, being a
  // level deeper.
  EXPECT_EQ(GraphicCount(root_, 0, 1), 3);
  // A graphic under another graphic, and the root itself, are refused
  // without error information and stay as they are.
  for (GraphicRecord* refused : {nested, root_}) {
    IDispatch* object = ObjectOf(refused);
    ClearErrorInfo();
    EXPECT_EQ(selection_->AddGraphic(object, Missing(), Missing()), E_INVALIDARG);
    EXPECT_EQ(ErrorText(), "");
    EXPECT_EQ(GraphicGetSelected(refused), 0);
    object->Release();
  }
  EXPECT_EQ(GraphicGetParent(nested), group);
  EXPECT_EQ(GraphicCount(root_, 0, 1), 3);
  EXPECT_EQ(Count(), 1);
  // Adding one already on the root only selects it.
  GraphicRecord* on_root = NewChild();
  IDispatch* object = ObjectOf(on_root);
  ASSERT_EQ(selection_->AddGraphic(object, Missing(), Missing()), S_OK);
  // NewChild alone takes the count from 3 to 4; adding the graphic to the root a second time would
  // show up here.
  EXPECT_EQ(GraphicCount(root_, 0, 1), 4);
  EXPECT_EQ(Count(), 2);
  object->Release();
  free_object->Release();
}

TEST_F(Selection, RemoveDeselectsAndUnselectClearsEveryMarkOfTheRoot) {
  GraphicRecord* a = NewChild();
  GraphicRecord* b = NewChild();
  GraphicSetSelected(a, 1);
  GraphicSetSelected(b, 1);
  IDispatch* removed = nullptr;
  // Removing only takes the mark off: the graphic is handed back as an object and stays under the
  // root.
  ASSERT_EQ(selection_->Remove(IntArg(0), &removed), S_OK);
  EXPECT_EQ(HandleOf(removed), a);
  removed->Release();
  EXPECT_EQ(GraphicGetParent(a), root_);
  EXPECT_EQ(GraphicGetSelected(a), 0);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(selection_->Select(), S_OK);  // does nothing
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(selection_->Unselect(), S_OK);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(selection_->Unselect(), S_OK);  // nothing selected: no change
  EXPECT_EQ(GraphicCount(root_, 0, 1), 2);
  EXPECT_EQ(selection_->SaveAs(nullptr, Missing()), E_NOTIMPL);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
}

TEST_F(Selection, ClearDisposesTheSelectedGraphicsAndLetsTheUndoRingGoFirst) {
  DrawingRecord* d = EngineDrawing();
  // This record holds two graphics of which one will be cleared, so it must survive with a single
  // item.
  UndoEngineStartRecord(d, "two");
  GraphicRecord* kept = NewChild();
  GraphicRecord* gone = NewChild();
  UndoEngineAddGraphic(d, kept);
  UndoEngineAddGraphic(d, gone);
  UndoEngineEndRecord(d);
  // A later record of one graphic that goes too: it is left without items
  // and dropped.
  UndoEngineStartRecord(d, "one");
  GraphicRecord* alone = NewChild();
  UndoEngineAddGraphic(d, alone);
  UndoEngineEndRecord(d);
  GraphicSetSelected(gone, 1);
  GraphicSetSelected(alone, 1);
  // An argument that is supplied is refused before anything is disposed, so all three children are
  // still there.
  EXPECT_EQ(selection_->Clear(BoolArg(true)), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(GraphicCount(root_, 0, 1), 3);
  ASSERT_EQ(selection_->Clear(Missing()), S_OK);
  EXPECT_EQ(GraphicCount(root_, 0, 1), 1);
  EXPECT_EQ(Count(), 0);
  char prompt[32] = {};
  // Record "one" held nothing but the cleared graphic and is gone, which makes "two" the next to
  // undo.
  UndoEngineUndoPrompt(d, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "two");
  // The record still holds the graphic that stays; undoing it touches no
  // freed graphic.
  EXPECT_EQ(UndoEngineUndo(d), 1);
  // Undoing "two" takes back the adding of kept, so the root's count drops from 1 to 0, although
  // the graphic still names the root as its parent.
  EXPECT_EQ(GraphicCount(root_, 0, 1), 0);
  EXPECT_EQ(GraphicGetParent(kept), root_);
}

TEST_F(Selection, TheBoundingBoxIsTheSelectedChildrens) {
  GraphicRecord* g = NewChild();
  AddPoint(g, 1, 2);
  AddPoint(g, 5, 7);
  AddPoint(NewChild(), 100, 100);
  GraphicSetSelected(g, 1);
  IDispatch* box = nullptr;
  ASSERT_EQ(selection_->CalcBoundingBox(Missing(), &box), S_OK);
  ASSERT_NE(box, nullptr);
  box->Release();
  ClearErrorInfo();
  // A supplied argument is refused with a bare E_FAIL and no text, where Clear answers
  // DISP_E_TYPEMISMATCH.
  EXPECT_EQ(selection_->CalcBoundingBox(IntArg(1), &box), E_FAIL);
  EXPECT_EQ(ErrorText(), "");
}

TEST_F(Selection, IsKeptAfterItsDrawingObjectAndThenAnswersParentObjectHasBeenDeleted) {
  GraphicSetSelected(NewChild(), 1);
  // The drawing closes (its root keeps the Drawing object until then) and
  // the client lets its Drawing object go.
  ASSERT_EQ(drawing_->Close(Missing(), Missing(), Missing()), S_OK);
  drawing_->Release();
  // Cleared so that the base TearDown does not release the drawing a second time.
  drawing_ = nullptr;
  LONG n = -1;
  EXPECT_EQ(selection_->get_Count(&n), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Parent object has been deleted.");
  // A non-null start value shows that the failing call itself writes null to its output.
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(selection_->get_Drawing(&out), OLE_E_BLANK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(selection_->get_Item(IntArg(0), &out), OLE_E_BLANK);
  EXPECT_EQ(selection_->Clear(Missing()), OLE_E_BLANK);
  EXPECT_EQ(selection_->Unselect(), OLE_E_BLANK);
  EXPECT_EQ(selection_->Copy(), OLE_E_BLANK);
  EXPECT_EQ(selection_->_FindIndex(1, &n), OLE_E_BLANK);
  // Succeeds even without a drawing, since it does nothing.
  EXPECT_EQ(selection_->Select(), S_OK);
  ASSERT_EQ(selection_->get_Application(&out), S_OK);  // the application is still there
  out->Release();
}

TEST_F(Selection, TheApplicationsSelectionIsTheActiveDrawings) {
  IDispatch* from_app = nullptr;
  ASSERT_EQ(app_->get_Selection(&from_app), S_OK);
  IDispatch* from_drawing = nullptr;
  ASSERT_EQ(drawing_->get_Selection(&from_drawing), S_OK);
  // Equal pointers mean that both routes hand out the same object; each call still adds a
  // reference of its own, hence two releases.
  EXPECT_EQ(from_app, from_drawing);
  from_app->Release();
  from_drawing->Release();
  EXPECT_EQ(app_->get_Selection(nullptr), E_POINTER);
}

}  // namespace
