// Graphic sets and the GraphicSets collection: names, temporary sets living
// exactly as long as their holders, Delete, sets and collections kept after
// their Drawing object, the enumerator's copy, stale entries, the set's
// Graphics members and its answers to bad input.
#include <gtest/gtest.h>

#include "errors.h"
#include "module.h"
#include "ole/enum_variant.h"
#include "sets_fixture.h"

namespace {

using norvax::IGraphicSet;
using norvax::IGraphicSets;
using norvaxtest::BoolArg;
using norvaxtest::ClearErrorInfo;
using norvaxtest::ErrorText;
using norvaxtest::IntArg;
using norvaxtest::Missing;
using norvaxtest::RealArg;
using norvaxtest::Take;
using norvaxtest::TextArg;

// Every test starts with sets_ holding one reference to the drawing's GraphicSets collection. The
// NewSet helpers hand out one reference per set, which the test must release itself. Count looks
// at the entries of one set, Listed at the sets in the collection.
class GraphicSets : public norvaxtest::DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    sets_ = Sets();
  }
  void TearDown() override {
    // The collection goes before the base fixture takes the drawing down. A test that releases it
    // earlier must also set sets_ to null, or it would be released twice here.
    if (sets_) sets_->Release();
    DrawingFixture::TearDown();
  }
  // A new set (one reference).
  IGraphicSet* NewSet(const VARIANT& name, bool temporary) {
    // A failed Add is only recorded by EXPECT_EQ, so the caller then gets the null pointer back.
    // The cast is unchecked and relies on Add answering with an IGraphicSet.
    IDispatch* made = nullptr;
    EXPECT_EQ(sets_->Add(name, BoolArg(temporary), &made), S_OK);
    return static_cast<IGraphicSet*>(made);
  }
  // Only this overload has a default for temporary. A call that passes a VARIANT as name must
  // state it, as NewSet(IntArg(7), false) does.
  IGraphicSet* NewSet(const char* name, bool temporary = false) {
    TextArg text(name);
    return NewSet(text.v, temporary);
  }
  LONG Count(IGraphicSet* set) {
    // Starting from -1 keeps a call that wrote nothing from passing for an empty set.
    LONG n = -1;
    EXPECT_EQ(set->get_Count(&n), S_OK);
    return n;
  }
  LONG Listed() {
    LONG n = -1;
    EXPECT_EQ(sets_->get_Count(&n), S_OK);
    return n;
  }
  IGraphicSets* sets_ = nullptr;
};

// Lookup by name gives the earliest match: "a" finds the first of the two sets called "A", and
// only position 1, counted from 0, reaches the second. Each successful get_Item adds a reference
// that the test gives back.
TEST_F(GraphicSets, NamesNeedNotBeUniqueAndAreFoundWithoutRegardToCase) {
  IGraphicSet* first = NewSet("A");
  IGraphicSet* second = NewSet("A");
  EXPECT_EQ(Listed(), 2);
  TextArg lower("a");
  IDispatch* found = nullptr;
  ASSERT_EQ(sets_->get_Item(lower.v, &found), S_OK);
  EXPECT_EQ(found, static_cast<IDispatch*>(first));
  found->Release();
  ASSERT_EQ(sets_->get_Item(IntArg(1, VT_I2), &found), S_OK);
  EXPECT_EQ(found, static_cast<IDispatch*>(second));
  found->Release();
  // A number as Name gives a set without a name, which Name answers with
  // E_FAIL and no error information, and which Item by name never finds.
  IGraphicSet* unnamed = NewSet(IntArg(7), false);
  // The out value starts as a junk non-null pointer, so the null check proves that get_Name writes
  // it even when it fails.
  BSTR name = reinterpret_cast<BSTR>(1);
  ClearErrorInfo();
  EXPECT_EQ(unnamed->get_Name(&name), E_FAIL);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(ErrorText(), "");
  ASSERT_EQ(first->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), "A");
  // Delete unlists a set even while the client still holds it. The second Delete therefore runs on
  // a live object that is no longer in the collection, and the reference is released only after
  // it.
  for (IGraphicSet* s : {first, second, unnamed}) {
    EXPECT_EQ(s->Delete(), S_OK);
    EXPECT_EQ(s->Delete(), E_FAIL);  // the second time
    s->Release();
  }
  EXPECT_EQ(Listed(), 0);
}

TEST_F(GraphicSets, ATemporarySetLivesExactlyAsLongAsItsHolders) {
  // Read after SetUp, so the count already includes whatever the fixture keeps alive. Coming back
  // to this number shows that the finished set left no module lock behind.
  const long locks = norvax::ModuleLockCount();
  IGraphicSet* temporary = NewSet("T", true);
  EXPECT_EQ(Listed(), 1);
  // The holders go from one to two and back to one. A Release that is not the last must leave the
  // entry alone.
  temporary->AddRef();
  temporary->Release();
  EXPECT_EQ(Listed(), 1);
  temporary->Release();  // the last holder
  EXPECT_EQ(Listed(), 0);
  EXPECT_EQ(norvax::ModuleLockCount(), locks);
  // Made without an out value it goes at once and leaves no entry.
  TextArg name("gone");
  EXPECT_EQ(sets_->Add(name.v, BoolArg(true), nullptr), S_OK);
  EXPECT_EQ(Listed(), 0);
  EXPECT_EQ(norvax::ModuleLockCount(), locks);
  // A set that is not temporary stays listed with no client holding it.
  EXPECT_EQ(sets_->Add(name.v, Missing(), nullptr), S_OK);
  EXPECT_EQ(Listed(), 1);
  IDispatch* kept = nullptr;
  // The Add above gave no pointer back, so position 0 is how the set is reached again. Its
  // reference outlasts Delete, which is why the lock count is compared only after kept is
  // released.
  ASSERT_EQ(sets_->get_Item(IntArg(0), &kept), S_OK);
  EXPECT_EQ(static_cast<IGraphicSet*>(kept)->Delete(), S_OK);
  EXPECT_EQ(Listed(), 0);
  kept->Release();
  EXPECT_EQ(norvax::ModuleLockCount(), locks);
}

// Two events can end a temporary set's entry, Delete and the last Release. Here Delete comes
// first, so the object lives on through its holder and still knows its name, and the final Release
// finds no entry left to take out.
TEST_F(GraphicSets, DeleteOfAHeldTemporarySetLeavesTheHoldersReference) {
  IGraphicSet* temporary = NewSet("T", true);
  EXPECT_EQ(temporary->Delete(), S_OK);
  EXPECT_EQ(Listed(), 0);
  EXPECT_EQ(temporary->Delete(), E_FAIL);
  BSTR name = nullptr;
  ASSERT_EQ(temporary->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), "T");
  temporary->Release();
  EXPECT_EQ(Listed(), 0);
}

TEST_F(GraphicSets, SetsAndTheCollectionOutliveTheirDrawingObject) {
  IGraphicSet* listed = NewSet("L");
  IGraphicSet* deleted = NewSet("D");
  ASSERT_EQ(deleted->Delete(), S_OK);
  IDispatch* entry = ObjectOf(NewChild());
  ASSERT_EQ(listed->AddGraphic(entry, Missing(), Missing()), S_OK);
  // The drawing closes (its root keeps the Drawing object until then) and
  // the client lets its Drawing object go.
  ASSERT_EQ(drawing_->Close(Missing(), Missing(), Missing()), S_OK);
  drawing_->Release();  // the Drawing object goes
  // Cleared so that nothing later, teardown included, can use the released pointer.
  drawing_ = nullptr;
  // The listed and the deleted set must answer alike: losing the drawing does not depend on still
  // being in the collection.
  for (IGraphicSet* s : {listed, deleted}) {
    IDispatch* d = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(s->get_Drawing(&d), E_UNEXPECTED);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
    EXPECT_EQ(s->get_Parent(&d), E_UNEXPECTED);
  }
  EXPECT_EQ(Count(listed), 1);  // its own entries still work
  IDispatch* item = nullptr;
  ASSERT_EQ(listed->get_Item(IntArg(0), &item), S_OK);
  item->Release();
  // The collection has lost its drawing: Drawing and Add fail unreported.
  IDispatch* d = nullptr;
  // The loop above has just provoked reported errors. Their text must be gone before an empty
  // ErrorText can mean that this call reported nothing.
  ClearErrorInfo();
  EXPECT_EQ(sets_->get_Drawing(&d), E_FAIL);
  EXPECT_EQ(ErrorText(), "");
  IDispatch* made = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(sets_->Add(Missing(), Missing(), &made), E_FAIL);
  EXPECT_EQ(made, nullptr);
  // Still the one set from the start: the failed Add left no half-made entry.
  EXPECT_EQ(Listed(), 1);
  // When the collection goes too, its sets forget it.
  sets_->Release();
  sets_ = nullptr;
  // Having no collection to leave, the set answers Delete as it would a second time, with E_FAIL.
  // Count needs only the set's own entries and goes on working.
  EXPECT_EQ(listed->Delete(), E_FAIL);
  EXPECT_EQ(Count(listed), 1);
  listed->Release();
  deleted->Release();
  entry->Release();
}

TEST_F(GraphicSets, TheEnumeratorIsACopyTakenWhenItIsMade) {
  IGraphicSet* set = NewSet("E");
  IDispatch* a = ObjectOf(NewChild());
  IDispatch* b = ObjectOf(NewChild());
  ASSERT_EQ(set->AddGraphic(a, Missing(), Missing()), S_OK);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(set->get__NewEnum(&unknown), S_OK);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  // The IEnumVARIANT pointer from QueryInterface has its own reference, so this one is no longer
  // needed.
  unknown->Release();
  ASSERT_EQ(set->AddGraphic(b, Missing(), Missing()), S_OK);
  ASSERT_EQ(set->AddGraphic(a, Missing(), Missing()), S_OK);  // duplicates are allowed
  EXPECT_EQ(Count(set), 3);
  VARIANT items[3] = {};
  ULONG fetched = 0;
  // The set now holds a, b, a, but the enumerator was made when it held only a. Asked for three
  // items it delivers one, and S_FALSE says that it fell short.
  EXPECT_EQ(e->Next(3, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(items[0].pdispVal, a);
  // Next put a reference to the object into the VARIANT, and clearing it gives that back. The
  // other two elements were never filled.
  VariantClear(&items[0]);
  e->Release();
  EXPECT_EQ(set->Delete(), S_OK);
  set->Release();
  a->Release();
  b->Release();
}

TEST_F(GraphicSets, AStaleEntryIsCountedAndReachedByPositionButNotByName) {
  IGraphicSet* set = NewSet("S");
  GraphicRecord* g = Named(NewChild(), "abc");
  IDispatch* object = ObjectOf(g);
  ASSERT_EQ(set->AddGraphic(object, Missing(), Missing()), S_OK);
  EXPECT_EQ(NameOf(object), "abc");
  TextArg by_name("ABC");
  IDispatch* item = nullptr;
  ASSERT_EQ(set->get_Item(by_name.v, &item), S_OK);
  item->Release();
  // Only the engine's record goes; the client's object and the set's entry stay. So the count
  // remains 1 and position 0 still hands out an object, but that object answers OLE_E_BLANK when
  // asked for its graphic, and the name "abc" can no longer be matched.
  GraphicDispose(&g);  // the graphic leaves the drawing
  EXPECT_EQ(Count(set), 1);
  ASSERT_EQ(set->get_Item(IntArg(0), &item), S_OK);
  GraphicRecord* gone = nullptr;
  EXPECT_EQ(norvax::GetGraphicHandle(item, &gone), OLE_E_BLANK);
  item->Release();
  EXPECT_EQ(set->get_Item(by_name.v, &item), DISP_E_BADINDEX);
  EXPECT_EQ(ErrorText(), "Element requested was not found in collection.");
  ASSERT_EQ(set->Remove(IntArg(0), &item), S_OK);  // Remove still reaches it
  item->Release();
  EXPECT_EQ(Count(set), 0);
  EXPECT_EQ(set->Delete(), S_OK);
  set->Release();
  object->Release();
}

TEST_F(GraphicSets, AddMakesAFreeGraphicThatOnlyTheSetHolds) {
  IGraphicSet* set = NewSet("F");
  // Counted before Add, so that the same number afterwards proves the new graphic did not become a
  // child of the root. Its null parent confirms this from the other side.
  const int32_t children = GraphicCount(root_, 0, 1);
  IDispatch* made = nullptr;
  // Inherit True: the set passes no template, so none is looked up.
  ASSERT_EQ(set->Add(Missing(), Missing(), BoolArg(true), Missing(), Missing(), Missing(), &made), S_OK);
  EXPECT_EQ(GraphicCount(root_, 0, 1), children);
  EXPECT_EQ(Count(set), 1);
  GraphicRecord* g = HandleOf(made);
  EXPECT_EQ(GraphicGetParent(g), nullptr);
  EXPECT_EQ(GraphicGetKind(g), 11);
  made->Release();
  EXPECT_EQ(set->Delete(), S_OK);
  set->Release();
}

TEST_F(GraphicSets, ClearDropsEntriesByTheirGraphicsFlagsAndLeavesTheGraphics) {
  IGraphicSet* set = NewSet("C");
  GraphicRecord* plain = NewChild();
  GraphicRecord* marked = NewChild();
  // The bit is added to the flags already there, so the two children differ for Clear in this bit
  // alone.
  prGraphicSetFlags(marked, prGraphicGetFlags(marked) | 0x80);
  IDispatch* a = ObjectOf(plain);
  IDispatch* b = ObjectOf(marked);
  for (IDispatch* d : {a, b, a}) ASSERT_EQ(set->AddGraphic(d, Missing(), Missing()), S_OK);
  // A Boolean is refused as a flags value before anything is dropped, so all three entries remain.
  EXPECT_EQ(set->Clear(BoolArg(true)), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ErrorText(), "Input parameter type mismatch.");
  EXPECT_EQ(Count(set), 3);
  ASSERT_EQ(set->Clear(IntArg(0x80)), S_OK);  // the temporary-flagged one
  EXPECT_EQ(Count(set), 2);
  IDispatch* item = nullptr;
  // Clear(0x80) turned a, b, a into a, a. The entries close up, so position 1, where b used to be,
  // now gives the plain graphic.
  ASSERT_EQ(set->get_Item(IntArg(1), &item), S_OK);
  EXPECT_EQ(HandleOf(item), plain);
  item->Release();
  ASSERT_EQ(set->Clear(Missing()), S_OK);
  EXPECT_EQ(Count(set), 0);
  EXPECT_EQ(GraphicGetParent(marked), root_);  // nothing was disposed
  EXPECT_EQ(set->Delete(), S_OK);
  set->Release();
  a->Release();
  b->Release();
}

TEST_F(GraphicSets, BadIndexesAndTheMembersASetDoesNotImplement) {
  IGraphicSet* set = NewSet("B");
  IDispatch* a = ObjectOf(NewChild());
  ASSERT_EQ(set->AddGraphic(a, Missing(), Missing()), S_OK);
  // With one entry the only valid position is 0. Values that are neither integers nor text fail by
  // type, and integers outside the range fail by bounds. The VT_UI4 row shows that an unsigned
  // index is accepted as a number and fails only for its value.
  struct Case {
    VARIANT index;
    HRESULT hr;
    const char* text;
  } cases[] = {
      {RealArg(2.0), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {BoolArg(true), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {VARIANT{}, DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {Missing(), DISP_E_TYPEMISMATCH, "Input parameter type mismatch."},
      {IntArg(-1), DISP_E_BADINDEX, "Array index is out of bounds."},
      {IntArg(1), DISP_E_BADINDEX, "Array index is out of bounds."},
      {IntArg(1, VT_UI4), DISP_E_BADINDEX, "Array index is out of bounds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IDispatch* item = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(set->get_Item(c.index, &item), c.hr);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(ErrorText(), c.text);
    // Remove must refuse the same indexes with the same codes, and the count of 1 shows that a
    // refused Remove takes nothing out.
    EXPECT_EQ(set->Remove(c.index, &item), c.hr);
    EXPECT_EQ(Count(set), 1);
  }
  LONG by_ref_value = 0;
  // An index passed by reference is followed to its value, here 0, which is the only entry. The
  // variable must stay alive for as long as the VARIANT points to it.
  VARIANT by_ref{};
  by_ref.vt = VT_I4 | VT_BYREF;
  by_ref.plVal = &by_ref_value;
  IDispatch* item = nullptr;
  ASSERT_EQ(set->get_Item(by_ref, &item), S_OK);
  item->Release();
  LONG index = -1;
  ClearErrorInfo();
  // Zero is rejected as an argument, without error information, before the member gets as far as
  // E_NOTIMPL. Any other check of the unimplemented answer therefore needs a nonzero value such as
  // 5.
  EXPECT_EQ(set->_FindIndex(0, &index), E_INVALIDARG);
  EXPECT_EQ(ErrorText(), "");
  EXPECT_EQ(set->_FindIndex(5, &index), E_NOTIMPL);
  EXPECT_EQ(set->get_Index(&index), E_NOTIMPL);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(set->Select(), E_NOTIMPL);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  EXPECT_EQ(set->Unselect(), E_NOTIMPL);
  // A null graphic is refused without leaving an empty entry, as the count below confirms.
  EXPECT_EQ(set->AddGraphic(nullptr, Missing(), Missing()), E_POINTER);
  EXPECT_EQ(Count(set), 1);
  EXPECT_EQ(set->Delete(), S_OK);
  set->Release();
  a->Release();
}

}  // namespace
