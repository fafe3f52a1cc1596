// Activation through the registry: CoCreateInstance of an in-process server,
// aggregation, ProgIDs, unloading, the running-object table, and streams on
// global memory.
#include "ole/activation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture_server.h"
#include "ole/storage.h"
#include "support/test_env.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/registry.h"

namespace {

// Registers a small fixture server in a temporary registry folder and activates its class through
// the COM calls. SetUp writes the class id, server path and ProgID that those calls look up;
// TearDown frees unused libraries and requires the server to be unloaded. A test must therefore
// release each server object it obtained, or TearDown fails. The outer and running-object helpers
// live on the stack and only count references. The stream test does not use the fixture and checks
// for leaks by counting global blocks.
const char kClsidKey[] = "CLSID\\{5C1D0001-7A11-4E2B-9D00-00A0241580F1}";

// {5C1D00FF-7A11-4E2B-9D00-00A0241580F1}: registered with a local server only.
constexpr CLSID kLocalOnly = {0x5C1D00FF, 0x7A11, 0x4E2B, {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};

class ActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so that TearDown can put the previous registry folder back.
    saved_ = qv::win::RegistryFolder();
    qv::win::SetRegistryFolder(qvtest::NewTempDir("activation"));
    // Asserted because no test of this fixture can load the server without this path.
    ASSERT_EQ(qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, std::string(kClsidKey) + "\\InprocServer32", "",
                                         FIXTURE_SERVER_PATH),
              ERROR_SUCCESS);
    // The two entries map in opposite directions: class id to ProgID here, ProgID to class id
    // below.
    qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, std::string(kClsidKey) + "\\ProgID", "", "Fixture.Counter.1");
    qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "Fixture.Counter.1\\CLSID", "",
                               "{5C1D0001-7A11-4E2B-9D00-00A0241580F1}");
  }
  void TearDown() override {
    // Must come before the module check, since a server stays loaded after its last object is
    // released until this call.
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandle(FIXTURE_SERVER_PATH), nullptr) << "the server is still loaded";
    qv::win::SetRegistryFolder(saved_);
  }
  std::string saved_;
};

// Returns -1 when the server is not loaded or lacks the export, which keeps that case apart from 0
// live objects. GetModuleHandle adds no reference, so asking does not keep the server loaded.
long LiveObjects() {
  HMODULE m = GetModuleHandle(FIXTURE_SERVER_PATH);
  auto f = m ? reinterpret_cast<long (*)()>(GetProcAddress(m, "fixtureLiveObjects")) : nullptr;
  return f ? f() : -1;
}

TEST_F(ActivationTest, CreatesAnInProcessObjectAndUnloadsItsServer) {
  IFixtureCounter* counter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FixtureCounter, nullptr, CLSCTX_ALL, IID_IFixtureCounter,
                             reinterpret_cast<void**>(&counter)),
            S_OK);
  ASSERT_NE(counter, nullptr);
  counter->put_Value(41);
  LONG v = 0;
  counter->get_Value(&v);
  EXPECT_EQ(v, 41);
  EXPECT_EQ(LiveObjects(), 1);
  // Still in use: not unloaded.
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandle(FIXTURE_SERVER_PATH), nullptr);
  // A result of 0 shows that this was the last reference, so the server can be unloaded later.
  EXPECT_EQ(counter->Release(), 0u);

  IClassFactory* factory = nullptr;
  // The same activation in two steps: get the factory, then ask it for an object. Both references
  // must be released or the server stays loaded.
  ASSERT_EQ(CoGetClassObject(CLSID_FixtureCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* plain = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&plain)), S_OK);
  plain->Release();
  factory->Release();
}

TEST_F(ActivationTest, ClassesThatCannotBeActivatedInProcess) {
  // Starts as a non-null junk value, so the check below proves that a failed call sets the pointer
  // to null.
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "CLSID\\{5C1D00FF-7A11-4E2B-9D00-00A0241580F1}\\LocalServer32", "",
                             "/usr/bin/server /Automation");
  // All contexts are allowed, yet a class with only a local server entry counts as not registered.
  EXPECT_EQ(CoCreateInstance(kLocalOnly, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // The reverse case: the class has an in-process server but only a local one is asked for.
  EXPECT_EQ(CoCreateInstance(CLSID_FixtureCounter, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  // An interface id used as a class id, which has no key in the registry.
  EXPECT_EQ(CoCreateInstance(IID_IFixtureCounter, nullptr, CLSCTX_ALL, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "CLSID\\{5C1D00FF-7A11-4E2B-9D00-00A0241580F1}\\InprocServer32", "",
                             "/nowhere/libNothing.so");
  // The in-process entry now exists, so the failure moves from the registry lookup to loading the
  // library.
  EXPECT_EQ(CoCreateInstance(kLocalOnly, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_DLLNOTFOUND);
  // The server refuses a class it does not have.
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "CLSID\\{5C1D00FF-7A11-4E2B-9D00-00A0241580F1}\\InprocServer32", "",
                             FIXTURE_SERVER_PATH);
  EXPECT_EQ(CoCreateInstance(kLocalOnly, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CLASS_E_CLASSNOTAVAILABLE);
}

// An outer object that counts its references and holds the counter inside.
struct Outer : IUnknown {
  // Filled by CoCreateInstance. The test holds this reference and must release it itself, because
  // Outer has no destructor that does.
  IUnknown* inner = nullptr;
  ULONG refs = 1;
  // IUnknown is answered here and not by the inner object, so that the aggregate has one identity.
  // Other interfaces come from the inner object, but their references are counted on this one.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, object);
  }
  ULONG AddRef() override { return ++refs; }
  // Does not delete at zero, because the object lives on the stack.
  ULONG Release() override { return --refs; }
};

TEST_F(ActivationTest, AggregatedObjectsDelegateToTheirOuterObject) {
  Outer outer;
  IFixtureCounter* refused = nullptr;
  // An aggregated object must be requested as IUnknown; asking for another interface is refused.
  EXPECT_EQ(CoCreateInstance(CLSID_FixtureCounter, &outer, CLSCTX_INPROC_SERVER, IID_IFixtureCounter,
                             reinterpret_cast<void**>(&refused)),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(CoCreateInstance(CLSID_FixtureCounter, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&outer.inner)),
            S_OK);
  EXPECT_EQ(outer.refs, 1u);  // the inner object holds no reference on its outer one
  IFixtureCounter* counter = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_IFixtureCounter, reinterpret_cast<void**>(&counter)), S_OK);
  EXPECT_EQ(outer.refs, 2u);  // counted on the outer object
  // Through the aggregated interface, IUnknown is the outer object's.
  IUnknown* identity = nullptr;
  // The query goes to the outer object and raises its count from 2 to 3; the two releases below
  // bring it back to 1.
  counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();
  counter->Release();
  EXPECT_EQ(outer.refs, 1u);
  EXPECT_EQ(LiveObjects(), 1);
  // This is the inner object's own IUnknown, which does not delegate, so its private count drops
  // to 0 and the object is destroyed.
  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(ActivationTest, ProgIdsAndClassIds) {
  LPOLESTR prog_id = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_FixtureCounter, &prog_id), S_OK);
  EXPECT_EQ(std::u16string(prog_id), u"Fixture.Counter.1");
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(prog_id, &clsid), S_OK);
  EXPECT_TRUE(clsid == CLSID_FixtureCounter);
  // The string comes from the task allocator and the caller frees it. The stale pointer is then
  // reused to show that a failed lookup sets it to null.
  CoTaskMemFree(prog_id);
  EXPECT_EQ(ProgIDFromCLSID(kLocalOnly, &prog_id), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(prog_id, nullptr);
  EXPECT_EQ(CLSIDFromProgID(u"Fixture.Missing", &clsid), CO_E_CLASSSTRING);
  // The key exists but its text is not a class id; the error is the same as for a missing ProgID.
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "Fixture.Bad\\CLSID", "", "not a class id");
  EXPECT_EQ(CLSIDFromProgID(u"Fixture.Bad", &clsid), CO_E_CLASSSTRING);
  EXPECT_TRUE(clsid == CLSID_FixtureCounter);  // unchanged
}

struct Counted : IUnknown {
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

TEST_F(ActivationTest, RunningObjectTable) {
  Counted first, second;
  IUnknown* found = nullptr;
  EXPECT_EQ(GetActiveObject(CLSID_FixtureCounter, nullptr, &found), MK_E_UNAVAILABLE);
  DWORD strong = 0, weak = 0;
  // A strong registration takes a reference (1 becomes 2), while the weak one below leaves the
  // count at 1.
  ASSERT_EQ(RegisterActiveObject(&first, CLSID_FixtureCounter, ACTIVEOBJECT_STRONG, &strong), S_OK);
  EXPECT_EQ(first.refs, 2u);
  ASSERT_EQ(RegisterActiveObject(&second, CLSID_FixtureCounter, ACTIVEOBJECT_WEAK, &weak), S_OK);
  EXPECT_EQ(second.refs, 1u);
  EXPECT_NE(strong, weak);
  ASSERT_EQ(GetActiveObject(CLSID_FixtureCounter, nullptr, &found), S_OK);
  EXPECT_EQ(found, &second);  // the newest
  // Gives back the reference that GetActiveObject added.
  found->Release();
  // Revoking the newest entry uncovers the older one for the same class.
  EXPECT_EQ(RevokeActiveObject(weak, nullptr), S_OK);
  ASSERT_EQ(GetActiveObject(CLSID_FixtureCounter, nullptr, &found), S_OK);
  EXPECT_EQ(found, &first);
  found->Release();
  EXPECT_EQ(RevokeActiveObject(strong, nullptr), S_OK);
  EXPECT_EQ(first.refs, 1u);
  // A token is valid for one revoke; using it again is an error.
  EXPECT_EQ(RevokeActiveObject(strong, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject(CLSID_FixtureCounter, nullptr, &found), MK_E_UNAVAILABLE);
}

TEST(HGlobalStreamTest, WritesIntoAGlobalBlock) {
  int64_t blocks = qv::win::LiveGlobalBlocks();
  IStream* stream = nullptr;
  // With no handle given, the stream allocates its own block; TRUE has it freed with the last
  // reference.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  const char text[] = "property set bytes";
  ULONG n = 0;
  // Each write is 19 bytes with the NUL, 1900 in all, so the last copy starts at 99 * 19 = 1881.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(stream->Write(text, sizeof text, &n), S_OK);
  HGLOBAL memory = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &memory), S_OK);
  // The block may be larger than the data; the exact stream size comes from Stat below.
  ASSERT_GE(GlobalSize(memory), 100 * sizeof text);
  auto* bytes = static_cast<const char*>(GlobalLock(memory));
  EXPECT_STREQ(bytes + 99 * sizeof text, text);
  GlobalUnlock(memory);
  STATSTG stat;
  stream->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.cbSize.QuadPart, 100 * sizeof text);

  // A clone shares the block with a cursor of its own.
  IStream* clone = nullptr;
  LARGE_INTEGER start{};
  // Rewound before cloning, because the clone starts at the original's cursor.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  char back[sizeof text] = {};
  clone->Read(back, sizeof back, &n);
  EXPECT_STREQ(back, text);
  // The clone's read did not move this cursor, so the byte lands at offset 0. The clone stands at
  // 19 and has to seek back to see it.
  stream->Write("P", 1, &n);
  clone->Seek(start, STREAM_SEEK_SET, nullptr);
  clone->Read(back, 1, &n);
  EXPECT_EQ(back[0], 'P');
  stream->Release();
  EXPECT_EQ(GlobalSize(memory) > 0, true);  // still held by the clone
  clone->Release();
  EXPECT_EQ(qv::win::LiveGlobalBlocks(), blocks);

  // An existing block is read whole and kept after the stream.
  HGLOBAL own = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(own), "abc", 3);
  GlobalUnlock(own);
  ASSERT_EQ(CreateStreamOnHGlobal(own, FALSE, &stream), S_OK);
  char three[4] = {};
  // Asks for one byte more than the block holds and gets 3; the zeroed fourth byte ends the
  // string.
  stream->Read(three, 4, &n);
  EXPECT_EQ(n, 3u);
  EXPECT_STREQ(three, "abc");
  // CopyTo hands the bytes from the cursor on to another stream.
  LARGE_INTEGER one{};
  // From offset 1 only "bc" remains, so a request for 100 bytes copies 2.
  one.QuadPart = 1;
  stream->Seek(one, STREAM_SEEK_SET, nullptr);
  qv::ole::MemoryStream* target = qv::ole::MemoryStream::Create();
  ULARGE_INTEGER all{}, read{}, written{};
  all.QuadPart = 100;
  ASSERT_EQ(stream->CopyTo(target, all, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 2u);
  EXPECT_EQ(written.QuadPart, 2u);
  EXPECT_EQ(std::string(target->Bytes().begin(), target->Bytes().end()), "bc");
  target->Release();
  stream->Release();
  // FALSE left the block with the test, which frees it after the stream is gone; null means
  // success.
  EXPECT_EQ(GlobalFree(own), nullptr);
  EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(16), FALSE, &stream), E_INVALIDARG);
  IStream* other = qv::ole::MemoryStream::Create();
  // This stream type is not built on a global block, so there is no handle to return.
  EXPECT_EQ(GetHGlobalFromStream(other, &memory), E_INVALIDARG);
  other->Release();
}

}  // namespace
