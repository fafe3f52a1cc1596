// The Drawings collection and the Drawing object in client mode: items by
// position and name, adding, opening and closing, the enumerator, names,
// saving, closing one drawing, kept children and DwgHook's objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "errors.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "norvax_api.h"
#include "ole/enum_variant.h"
#include "server_fixture.h"

namespace {

using norvax::IDrawing;
using norvax::IDrawings;
using norvaxtest::ClientApp;
using norvaxtest::ErrorText;
using norvaxtest::Missing;
using norvaxtest::Take;

// The members of a VARIANT's value share storage, so lVal also serves VT_I4 and VT_UI4. VT_I2 is
// narrowed into iVal, its own 16-bit member.
VARIANT Int(VARTYPE vt, LONG value) {
  VARIANT v{};
  v.vt = vt;
  v.lVal = value;
  if (vt == VT_I2) v.iVal = static_cast<SHORT>(value);
  return v;
}

std::string NameOf(IDrawing* d) {
  BSTR name = nullptr;
  EXPECT_EQ(d->get_Name(&name), S_OK);
  return Take(name);
}

// Starts each test with three drawings, of which the last added is the active one. The fixture
// holds one client reference to each and one to the collection; a test that releases a drawing
// early must set its slot in three_ to null, or TearDown releases it a second time.
class Drawings : public ClientApp {
 protected:
  void SetUp() override {
    ClientApp::SetUp();
    // The qualification is needed: inside this class the plain name Drawings means the class
    // itself, not the inherited method.
    drawings_ = ClientApp::Drawings();
    for (IDrawing*& d : three_) d = AddDrawing();
  }
  void TearDown() override {
    for (IDrawing* d : three_)
      if (d) d->Release();
    if (drawings_) drawings_->Release();
    ClientApp::TearDown();
  }
  LONG Count() {
    // Starting at -1 keeps a failed call from passing for an empty collection.
    LONG n = -1;
    EXPECT_EQ(drawings_->get_Count(&n), S_OK);
    return n;
  }
  IDrawings* drawings_ = nullptr;
  IDrawing* three_[3] = {};
};

// Positions count from 0 while the default titles count from 1, so position 2 holds "Drawing 3".
// Names match without regard to case, and an index that is neither an integer nor a string is a
// type mismatch, even the double 1.0.
TEST_F(Drawings, ItemsByPositionAndByName) {
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(NameOf(three_[0]), "Drawing 1");
  EXPECT_EQ(NameOf(three_[2]), "Drawing 3");
  BSTR upper = SysAllocString(u"DRAWING 2");
  BSTR unknown = SysAllocString(u"Drawing 9");
  struct Case {
    VARIANT index;
    HRESULT result;
    int which;  // into three_, -1 for none
    const char* text;
  } cases[] = {
      {Int(VT_I2, 2), S_OK, 2, ""},
      {Int(VT_I4, 0), S_OK, 0, ""},
      {Int(VT_UI4, 1), S_OK, 1, ""},
      {Int(VT_I4, 3), DISP_E_BADINDEX, -1, "Array index is out of bounds."},
      {Int(VT_I4, -1), DISP_E_BADINDEX, -1, "Array index is out of bounds."},
      {{}, S_OK, 1, ""},
      {{}, DISP_E_BADINDEX, -1, "Element requested was not found in collection."},
      {{}, DISP_E_TYPEMISMATCH, -1, "Input parameter type mismatch."},
  };
  // The last three rows need members that Int does not set, so they are filled in by row number; a
  // row inserted before them means changing these numbers too.
  cases[5].index.vt = VT_BSTR;
  cases[5].index.bstrVal = upper;
  cases[6].index.vt = VT_BSTR;
  cases[6].index.bstrVal = unknown;
  cases[7].index.vt = VT_R8;
  cases[7].index.dblVal = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    // The invalid start value shows that a failing get_Item clears its output rather than leaving
    // it alone.
    IDispatch* item = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(drawings_->get_Item(c.index, &item), c.result);
    if (c.which >= 0) {
      EXPECT_EQ(item, static_cast<IDispatch*>(three_[c.which]));
      // A found item comes with a reference of its own, apart from the one that three_ holds.
      if (item) item->Release();
    } else {
      EXPECT_EQ(item, nullptr);
      EXPECT_EQ(ErrorText(), c.text);
    }
  }
  // A by-reference index is resolved.
  LONG where = 1;
  VARIANT byref{};
  byref.vt = VT_I4 | VT_BYREF;
  byref.plVal = &where;
  IDispatch* item = nullptr;
  ASSERT_EQ(drawings_->get_Item(byref, &item), S_OK);
  EXPECT_EQ(item, static_cast<IDispatch*>(three_[1]));
  item->Release();
  SysFreeString(upper);
  SysFreeString(unknown);

  // Positions of handles.
  LONG handle = 0, index = -1;
  // A handle leads back to its position, here 2 for the third drawing. The two failures below
  // differ: handle 0 is an invalid argument and sets the index to 0, while a non-zero handle that
  // matches no drawing is a bad index.
  ASSERT_EQ(three_[2]->get__Handle(&handle), S_OK);
  EXPECT_EQ(drawings_->_FindIndex(handle, &index), S_OK);
  EXPECT_EQ(index, 2);
  ASSERT_EQ(three_[1]->get_Index(&index), S_OK);
  EXPECT_EQ(index, 1);
  index = 7;
  EXPECT_EQ(drawings_->_FindIndex(0, &index), E_INVALIDARG);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(drawings_->_FindIndex(0x7FFFFFF0, &index), DISP_E_BADINDEX);
}

TEST_F(Drawings, AddMakesTheNewDrawingActiveWithoutATemplateUnlessAStringIsGiven) {
  EXPECT_EQ(AppGetActiveDrawing(Engine()), static_cast<norvax::DrawingObject*>(three_[2])->Engine());
  IDispatch* made = nullptr;
  EXPECT_EQ(drawings_->Add(Int(VT_I4, 5), &made), S_OK);  // a number is no template
  ASSERT_NE(made, nullptr);
  IDispatch* active = nullptr;
  ASSERT_EQ(app_->get_ActiveDrawing(&active), S_OK);
  // The two pointers can be compared because the reference in made keeps the object alive, so
  // ActiveDrawing hands out that same object.
  EXPECT_EQ(active, made);
  active->Release();
  made->Release();
  EXPECT_EQ(Count(), 4);
  // A template that no filter reads: the drawing made for it does not stay.
  VARIANT bad{};
  bad.vt = VT_BSTR;
  bad.bstrVal = SysAllocString(u"/no/such/template.qvw");
  made = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(drawings_->Add(bad, &made), E_FAIL);
  EXPECT_EQ(made, nullptr);
  EXPECT_NE(ErrorText(), "");
  // Still 4, the three from SetUp and the one added above.
  EXPECT_EQ(Count(), 4);
  VariantClear(&bad);
}

TEST_F(Drawings, OpenOfAFileNoFilterReadsFailsWithTheFiltersMessageAndLeavesNoDrawing) {
  const std::string junk = qvtest::WriteFile(dir_ + "/junk.qvw", "not a drawing at all");
  BSTR name = qv::ole::WideBstrFromAnsi(junk.c_str());
  IDispatch* opened = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(drawings_->Open(name, Missing(), Missing(), &opened), E_FAIL);
  SysFreeString(name);
  EXPECT_EQ(opened, nullptr);
  EXPECT_NE(ErrorText(), "");
  EXPECT_EQ(Count(), 3);
}

// The client's objects outlive the engine drawings they stood for. After Close they are stale:
// members that need the drawing answer OLE_E_BLANK, while get_Application still works.
TEST_F(Drawings, CloseDisposesEveryDrawingAndClearsTheActiveOne) {
  EXPECT_EQ(drawings_->Close(), S_OK);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(AppGetActiveDrawing(Engine()), nullptr);
  IDispatch* active = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(app_->get_ActiveDrawing(&active), E_FAIL);
  EXPECT_EQ(active, nullptr);
  NORV_BOOL saved = 0;
  EXPECT_EQ(three_[0]->get_Saved(&saved), OLE_E_BLANK);
  EXPECT_EQ(ErrorText(), "Object no longer exists.");
  IDispatch* app = nullptr;
  EXPECT_EQ(three_[0]->get_Application(&app), S_OK);  // no stale check
  app->Release();
  EXPECT_EQ(three_[0]->get_Parent(&app), OLE_E_BLANK);
}

TEST_F(Drawings, TheEnumeratorCountsWhatIsLeftClonesAndSurvivesAClose) {
  IUnknown* unknown = nullptr;
  ASSERT_EQ(drawings_->get__NewEnum(&unknown), S_OK);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  unknown->Release();
  VARIANT items[2];
  ULONG fetched = 0;
  // The fetched count may be null when one item is asked for; with two, as further down, the same
  // null is E_POINTER.
  ASSERT_EQ(e->Next(1, items, nullptr), S_OK);
  EXPECT_EQ(items[0].pdispVal, static_cast<IDispatch*>(three_[0]));
  VariantClear(&items[0]);
  IEnumVARIANT* copy = nullptr;
  // Cloned after one item was taken, so the copy also stands before the second drawing, which is
  // closed next.
  ASSERT_EQ(e->Clone(&copy), S_OK);
  // The second drawing closed between two Next calls: the walk goes on
  // with the third.
  VARIANT no = Missing();
  ASSERT_EQ(three_[1]->Close(no, no, no), S_OK);
  // Two items are asked for and one is left, so the call hands over that one, sets fetched to 1
  // and answers S_FALSE. VariantClear then gives back the reference the item carries.
  EXPECT_EQ(e->Next(2, items, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(items[0].pdispVal, static_cast<IDispatch*>(three_[2]));
  VariantClear(&items[0]);
  EXPECT_EQ(e->Next(1, items, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(e->Next(2, items, nullptr), E_POINTER);
  // The clone stands where its original stood.
  ASSERT_EQ(copy->Next(1, items, &fetched), S_OK);
  EXPECT_EQ(items[0].pdispVal, static_cast<IDispatch*>(three_[2]));
  VariantClear(&items[0]);
  EXPECT_EQ(copy->Reset(), S_OK);
  // After Reset two drawings are left, so skipping five runs off the end.
  EXPECT_EQ(copy->Skip(5), S_FALSE);
  copy->Release();
  e->Release();
}

// The third drawing is active at the start, yet closing the second makes the first active: the
// choice follows the position of the closed drawing, not which one was active. Closing the first
// leaves no predecessor, so the remaining drawing takes over.
TEST_F(Drawings, ClosingOneDrawingActivatesItsPredecessorOrTheNewFirst) {
  auto engine = [](IDrawing* d) { return static_cast<norvax::DrawingObject*>(d)->Engine(); };
  DrawingRecord* first = engine(three_[0]);
  DrawingRecord* third = engine(three_[2]);
  VARIANT no = Missing();
  ASSERT_EQ(three_[1]->Close(no, no, no), S_OK);
  EXPECT_EQ(AppGetActiveDrawing(Engine()), first);
  ASSERT_EQ(three_[0]->Close(no, no, no), S_OK);
  EXPECT_EQ(AppGetActiveDrawing(Engine()), third);
  EXPECT_EQ(three_[0]->Close(no, no, no), OLE_E_BLANK);
}

TEST_F(Drawings, ANameIsKeptAndAnObjectMadeForAComparisonGoes) {
  // Every client reference released: the drawing stays in the engine and
  // the next Item makes a new object for it.
  DrawingRecord* d = static_cast<norvax::DrawingObject*>(three_[1])->Engine();
  three_[1]->Release();
  // Cleared so that TearDown does not release the object again.
  three_[1] = nullptr;
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  // Taken before the lookup: finding "drawing 3" has to pass the second drawing, which has no
  // object now, and the count shows whether one made on the way was left behind.
  const long locks = norvax::ModuleLockCount();
  BSTR name = SysAllocString(u"drawing 3");
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = name;
  IDispatch* item = nullptr;
  ASSERT_EQ(drawings_->get_Item(v, &item), S_OK);
  EXPECT_EQ(item, static_cast<IDispatch*>(three_[2]));
  item->Release();
  EXPECT_EQ(norvax::ModuleLockCount(), locks);  // the object made for drawing 2 is gone again
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  SysFreeString(name);
  // Its title was kept: a new object answers the same name.
  ASSERT_EQ(drawings_->get_Item(Int(VT_I4, 1), &item), S_OK);
  EXPECT_EQ(NameOf(reinterpret_cast<IDrawing*>(item)), "Drawing 2");
  item->Release();
}

TEST_F(Drawings, SaveAsNativeAndReopenThroughOpen) {
  IDrawing* d = three_[0];
  GraphicRecord* root = nullptr;
  auto* object = static_cast<norvax::DrawingObject*>(d);
  ASSERT_EQ(object->GetRootGraphic(&root), S_OK);
  for (int i = 0; i < 3; ++i) {
    GraphicRecord* g = GraphicNewEx(Engine(), 0, 11, nullptr, 0);
    VertexRecord* a = VertexNewEx(i, 0, 0);
    VertexRecord* b = VertexNewEx(i + 1, 2, 0);
    GraphicVertexAdd(g, a);
    GraphicVertexAdd(g, b);
    // The vertices are disposed here once the graphic has been given them; the graphic itself is
    // not, since it goes into the root. For i = 2 the vertices are 2, 0, 0 and 3, 2, 0.
    VertexDispose(&a);
    VertexDispose(&b);
    GraphicAdd(root, g);
  }
  const int32_t graphics = GraphicCount(root, 0, -1);
  // Marked as modified so that the check after SaveAs proves that saving resets the flag;
  // otherwise the drawing might have counted as saved all along.
  DrawingSetModified(object->Engine(), 1);

  // Save before any path, and SaveAs without a name.
  EXPECT_EQ(d->Save(), E_UNEXPECTED);
  EXPECT_EQ(ErrorText(), "Unexpected internal condition encountered.");
  EXPECT_EQ(d->SaveAs(nullptr, Missing()), E_POINTER);
  EXPECT_EQ(ErrorText(), "Invalid pointer supplied for output parameter.");

  const std::string path = dir_ + "/saved.qvw";
  BSTR file = qv::ole::WideBstrFromAnsi(path.c_str());
  ASSERT_EQ(d->SaveAs(file, Missing()), S_OK);
  NORV_BOOL saved = 0;
  EXPECT_EQ(d->get_Saved(&saved), S_OK);
  // 0xFF is true for this type and 0 is false, so a comparison with 1 would fail.
  EXPECT_EQ(saved, 0xFF);
  EXPECT_EQ(NameOf(d), path);
  // A copy onto the drawing's own file is refused; a copy elsewhere leaves
  // the flag, path and title.
  DrawingSetModified(object->Engine(), 1);
  EXPECT_EQ(d->SaveCopyAs(file, Missing()), E_FAIL);
  EXPECT_EQ(ErrorText(), "I/O error.");
  const std::string copy = dir_ + "/copy.qvw";
  BSTR copy_file = qv::ole::WideBstrFromAnsi(copy.c_str());
  EXPECT_EQ(d->SaveCopyAs(copy_file, Missing()), S_OK);
  EXPECT_EQ(d->get_Saved(&saved), S_OK);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(NameOf(d), path);
  // Save goes to the path SaveAs set and clears the modified flag that SaveCopyAs left standing.
  EXPECT_EQ(d->Save(), S_OK);
  EXPECT_EQ(d->get_Saved(&saved), S_OK);
  EXPECT_EQ(saved, 0xFF);

  IDispatch* opened = nullptr;
  // The copy is opened while the original stays open under its own path, so the graphics counted
  // next were read from the file.
  ASSERT_EQ(drawings_->Open(copy_file, Missing(), Missing(), &opened), S_OK);
  auto* reopened = static_cast<norvax::DrawingObject*>(reinterpret_cast<IDrawing*>(opened));
  EXPECT_EQ(GraphicCount(DrawingGetRootGraphic(reopened->Engine()), 0, -1), graphics);
  EXPECT_EQ(AppGetActiveDrawing(Engine()), reopened->Engine());
  EXPECT_EQ(NameOf(reinterpret_cast<IDrawing*>(opened)), copy);
  opened->Release();
  SysFreeString(file);
  SysFreeString(copy_file);
  // The native file is a compound file with a "Contents" stream, as an
  // independent reader lists it (skipped without python3-olefile).
  const std::string listing = qvtest::CommandOutput(
      "/usr/bin/python3 -c \"import olefile,sys; print(olefile.OleFileIO(sys.argv[1]).listdir())\" " + copy + " 2>&1");
  // The command sends its error output along with the listing, which is how a missing module
  // becomes visible here.
  if (listing.find("No module named") == std::string::npos) {
    EXPECT_NE(listing.find("'Contents'"), std::string::npos) << listing;
  }
}

TEST_F(Drawings, MembersNotBuiltYetAndPickInteractive) {
  LONG type = 0;
  EXPECT_EQ(three_[0]->get_Type(&type), E_NOTIMPL);
  // The output is written even though the call fails, so a client that ignores the result reads 1
  // and not its own 0.
  EXPECT_EQ(type, 1);
  EXPECT_EQ(ErrorText(), "Method not implemented.");
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(three_[0]->get_Tables(&out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  VARIANT no = Missing();
  out = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(three_[0]->PickInteractive(no, no, no, no, no, no, no, &out), E_FAIL);  // no host
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(three_[0]->get_Blocks(nullptr), E_POINTER);
}

// A kept child of the Drawing object outlives it and is told first.
struct Child : qv::ole::ComObject, IDispatch, norvax::IKeptChild {
  explicit Child(IUnknown* outer) : ComObject(outer) {}
  QV_OLE_UNKNOWN_MEMBERS
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // A stale child answers its own error.
  void ForgetOwner() override { owner = nullptr; }
  // A plain pointer without a reference: the Drawing object already holds the child, and a
  // reference back would keep both alive for good. ForgetOwner clears it before it can dangle.
  norvax::DrawingObject* owner = nullptr;
  // Shared by all children and kept between tests, so a test that counts must set it to 0 first.
  static inline int made = 0;

 protected:
  // Each pointer is cast to the exact interface asked for, because the caller gets a bare void
  // pointer and the bases lie at different addresses in the object.
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDispatch) return static_cast<IDispatch*>(this);
    if (iid == norvax::IID_IKeptChild) return static_cast<norvax::IKeptChild*>(this);
    return nullptr;
  }
};

// Stands in for the server's maker of one child kind. The caller receives one reference through
// out; the one taken to reach the Child behind it is released again.
HRESULT MakeChild(norvax::DrawingObject* owner, IUnknown** out) {
  ++Child::made;
  HRESULT hr = qv::ole::CreateObject<Child>(nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
  if (FAILED(hr)) return hr;
  void* child = nullptr;
  (*out)->QueryInterface(norvax::IID_IKeptChild, &child);
  // The void pointer has to become an IKeptChild first, the type it was handed out as, and then a
  // Child; a direct cast to Child would give a wrong address.
  static_cast<Child*>(static_cast<norvax::IKeptChild*>(child))->owner = owner;
  static_cast<norvax::IKeptChild*>(child)->Release();
  return hr;
}

TEST_F(Drawings, KeptChildrenAreOnePerDrawingObjectAndOutliveIt) {
  Child::made = 0;
  // The maker stays set beyond this test's objects, so the previous one is put back at the end.
  auto previous = norvax::SetDrawingChildMaker(norvax::DrawingChild::kPageSetup, MakeChild);
  IDispatch* first = nullptr;
  IDispatch* second = nullptr;
  ASSERT_EQ(three_[0]->get_PageSetup(&first), S_OK);
  first->Release();  // the Drawing object keeps it
  ASSERT_EQ(three_[0]->get_PageSetup(&second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Child::made, 1);
  void* kept = nullptr;
  ASSERT_EQ(second->QueryInterface(norvax::IID_IKeptChild, &kept), S_OK);
  auto* child = static_cast<Child*>(static_cast<norvax::IKeptChild*>(kept));
  // child stays usable after this release because second still holds a reference.
  static_cast<norvax::IKeptChild*>(kept)->Release();
  EXPECT_EQ(child->owner, static_cast<norvax::DrawingObject*>(three_[0]));
  three_[0]->Release();  // the Drawing object goes; the child stays with the client
  three_[0] = nullptr;
  // Releasing the Drawing object has called ForgetOwner; reading owner is allowed because the
  // client's reference in second keeps the child alive.
  EXPECT_EQ(child->owner, nullptr);
  second->Release();
  norvax::SetDrawingChildMaker(norvax::DrawingChild::kPageSetup, previous);
}

// DwgHook: plain and aggregated objects of an engine drawing.
using norvaxtest::Outer;

TEST_F(ClientApp, DwgHookMakesTheDrawingsObjectPlainOrAggregated) {
  DrawingRecord* d = AppDrawingNewEx(Engine(), 0, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  // Without an output pointer the call fails before it attaches an object to the drawing.
  EXPECT_EQ(DwgHook(d, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  Outer outer;
  ASSERT_EQ(DwgHook(d, &outer, &outer.inner), S_OK);
  EXPECT_NE(DrawingGetWrapper(d), nullptr);
  IDrawing* typed = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(norvax::IID_IDrawing, reinterpret_cast<void**>(&typed)), S_OK);
  // In an aggregate, references on the inner object's interfaces count on the outer one, so AddRef
  // through typed must raise outer.refs by exactly one.
  const ULONG refs = outer.refs;
  typed->AddRef();
  EXPECT_EQ(outer.refs, refs + 1);
  typed->Release();
  // One release undoes the AddRef and this one the QueryInterface. typed can still be used below
  // because outer.inner keeps the object alive.
  typed->Release();
  // The same object from the handle while it lives.
  norvax::DrawingObject* found = nullptr;
  ASSERT_EQ(norvax::DrawingObjectFromHandle(d, &found, false, nullptr), S_OK);
  EXPECT_EQ(static_cast<IDrawing*>(found), typed);
  static_cast<IDrawing*>(found)->Release();
  // The engine drawing goes first, leaving a stale object that answers OLE_E_BLANK. The release of
  // outer.inner comes last, as typed depends on it.
  DrawingDispose(&d);
  LONG handle = 0;
  EXPECT_EQ(typed->get__Handle(&handle), OLE_E_BLANK);
  outer.inner->Release();
}

TEST_F(ClientApp, TheXDrawingClassMakesADrawingInTheProcesssApplication) {
  void* factory = nullptr;
  ASSERT_EQ(DllGetClassObject(norvax::CLSID_XDrawing, IID_IClassFactory, &factory), S_OK);
  IDrawing* d = nullptr;
  ASSERT_EQ(static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, norvax::IID_IDrawing,
                                                                  reinterpret_cast<void**>(&d)),
            S_OK);
  static_cast<IClassFactory*>(factory)->Release();
  // This fixture adds no drawings itself, so the class factory's drawing is the first one, with
  // the first default title.
  EXPECT_EQ(AppDrawingCount(Engine()), 1);
  EXPECT_EQ(NameOf(d), "Drawing 1");
  d->Release();
  EXPECT_EQ(AppDrawingCount(Engine()), 1);  // the drawing stays with the engine
}

}  // namespace
