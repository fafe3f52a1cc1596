// The type-information holder of a dual interface: loaded once while
// objects of the class live, released with the last one, read from the
// registered library before the module's own; and ISupportErrorInfo.
#include <gtest/gtest.h>

#include <string>

#include "module.h"
#include "registry_fixture.h"
#include "type_info.h"
#include "win/resource.h"

// {6A481118-E531-11CF-A115-00A024158DAF}
const IID IID_LineStylesFixture = {0x6A481118, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};

namespace {

// One holder serves all Fixture objects. It is created at the first call and lives until the
// program ends, so its load count carries over from test to test and is compared with a value read
// at the start.
norvax::TypeInfoHolder& Holder() {
  static norvax::TypeInfoHolder holder{IID_LineStylesFixture};
  return holder;
}

// Adds no methods to IDispatch. The protected destructor prevents deletion through this interface,
// so an object ends by its last Release.
struct ILineStylesFixture : IDispatch {
 protected:
  ~ILineStylesFixture() = default;
};

// An object of the class: one use of the holder while it lives.
class Fixture final : public qv::ole::ComObject, public ILineStylesFixture, public ISupportErrorInfo {
 public:
  // Paired with the destructor, so Uses is the number of live objects.
  explicit Fixture(IUnknown* outer) : ComObject(outer) { Holder().AddUse(); }
  ~Fixture() override { Holder().ReleaseUse(); }
  QV_OLE_UNKNOWN_MEMBERS
  NORVAX_DISPATCH_MEMBERS(ILineStylesFixture, Holder())
  NORVAX_SUPPORT_ERROR_INFO(IID_LineStylesFixture)

 protected:
  void* FindInterface(REFIID iid) override {
    // Both ids get the same pointer, as the interface derives from IDispatch.
    if (iid == IID_IDispatch || iid == IID_LineStylesFixture) return static_cast<ILineStylesFixture*>(this);
    if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }
};

// The caller owns the one reference returned.
IDispatch* Make() {
  IDispatch* object = nullptr;
  EXPECT_EQ(qv::ole::CreateObject<Fixture>(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  return object;
}

// Gives 0 when there is no type information. The GUID check makes sure the count is that of the
// right interface.
WORD FuncCount(IDispatch* object) {
  ITypeInfo* info = nullptr;
  if (object->GetTypeInfo(0, 1033, &info) != S_OK) return 0;
  TYPEATTR* attr = nullptr;
  info->GetTypeAttr(&attr);
  WORD n = attr->cFuncs;
  EXPECT_TRUE(attr->guid == IID_LineStylesFixture);
  // The attributes belong to info and go back before it is released; the count was copied out
  // first.
  info->ReleaseTypeAttr(attr);
  info->Release();
  return n;
}

class TypeInfoHolderTest : public TempRegistry {};

TEST_F(TypeInfoHolderTest, LoadedOnceWhileObjectsLiveAndReleasedWithTheLast) {
  const long loads = Holder().Loads();
  IDispatch* a = Make();
  IDispatch* b = Make();
  // Objects count from their creation, before any has asked for type information.
  EXPECT_EQ(Holder().Uses(), 2);
  UINT count = 0;
  EXPECT_EQ(a->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(a->GetTypeInfoCount(nullptr), E_POINTER);
  EXPECT_EQ(a->GetTypeInfo(0, 0, nullptr), E_POINTER);
  ITypeInfo* info = nullptr;
  // With a count of 1, index 0 is the only one.
  EXPECT_EQ(a->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  EXPECT_EQ(FuncCount(a), 8);  // the module's own library: nothing registered
  EXPECT_EQ(FuncCount(b), 8);
  EXPECT_EQ(Holder().Loads(), loads + 1);
  // Capitals are used because type library names are matched without regard to case.
  std::u16string name = u"ADD";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  EXPECT_EQ(b->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 0x60020005);
  a->Release();
  EXPECT_EQ(Holder().Uses(), 1);
  EXPECT_EQ(FuncCount(b), 8);
  EXPECT_EQ(Holder().Loads(), loads + 1) << "kept while an object lives";
  b->Release();
  EXPECT_EQ(Holder().Uses(), 0);
  IDispatch* c = Make();
  EXPECT_EQ(FuncCount(c), 8);
  EXPECT_EQ(Holder().Loads(), loads + 2) << "loaded again after the last object went";
  c->Release();
}

TEST_F(TypeInfoHolderTest, TheRegisteredLibraryComesFirst) {
  // A registered NORVAXLib 4.0 whose LineStyles has one member more.
  HMODULE m = norvax::ModuleInstance();
  HRSRC r = FindResource(m, MAKEINTRESOURCE(1), "TYPELIB");
  // A copy of the module's library, which is text here, so a line can be inserted without touching
  // the resource.
  std::string text(static_cast<const char*>(LockResource(LoadResource(m, r))), SizeofResource(m, r));
  const std::string anchor = "interface LineStyles {6A481118-E531-11CF-A115-00A024158DAF} dual\n";
  size_t at = text.find(anchor);
  ASSERT_NE(at, std::string::npos);
  // Placed directly after the interface's heading, so the method belongs to it: 8 functions become
  // 9, which tells the two libraries apart.
  text.insert(at + anchor.size(), "  method Extra 0x7000 (long n)\n");
  std::string file = qvtest::NewTempDir("norvax_typelib") + "/registered.tlb";
  qvtest::WriteFile(file, text);
  std::u16string wide(file.begin(), file.end());
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLib(wide.c_str(), &lib), S_OK);
  // Must come before the first type-information call, since the holder keeps what it has loaded
  // while an object lives.
  ASSERT_EQ(RegisterTypeLib(lib, wide.c_str(), nullptr), S_OK);
  lib->Release();
  IDispatch* a = Make();
  EXPECT_EQ(FuncCount(a), 9);
  a->Release();
}

// S_FALSE is a success code that means no, so exact values are compared. IDispatch gets it
// although the object implements that interface.
TEST_F(TypeInfoHolderTest, SupportsErrorInfoForItsOwnInterfaceOnly) {
  IDispatch* a = Make();
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(a->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_LineStylesFixture), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(norvax::LIBID_NORVAXLib), S_FALSE);
  support->Release();
  a->Release();
}

}  // namespace
