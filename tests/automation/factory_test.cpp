// The object map's class factories: the cache, the lock rule, LockServer,
// aggregation refusals and the classes that are registered but not mapped.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "module.h"
#include "norvax_api.h"

namespace {

using norvax::MapRow;

// A small object for the instance makers: counts the module lock while it
// lives, as every object of the server does.
class Probe final : public qv::ole::ComObject {
 public:
  // The lock taken here is given back in the destructor, so the count shows exactly how long a
  // Probe lives.
  explicit Probe(IUnknown* outer) : ComObject(outer) { norvax::ModuleLock(); }

 protected:
  ~Probe() override { norvax::ModuleUnlock(); }
  // With no interface of its own a Probe can be asked for IUnknown alone, which ComObject answers
  // without this method.
  void* FindInterface(REFIID) override { return nullptr; }
};

HRESULT MakeProbe(IUnknown* outer, REFIID iid, void** object) {
  return qv::ole::CreateObject<Probe>(outer, iid, object);
}

// The lock count belongs to the whole process, so the tests compare against the count found at the
// start and not against 0. TearDown empties every row of instance makers, since a maker left
// behind would reach the next test, and then checks that no lock leaked.
class Factories : public ::testing::Test {
 protected:
  void SetUp() override { base_ = norvax::ModuleLockCount(); }
  void TearDown() override {
    for (int r = 0; r < static_cast<int>(MapRow::kCount); ++r) norvax::SetInstanceMaker(static_cast<MapRow>(r), nullptr);
    EXPECT_EQ(norvax::ModuleLockCount(), base_);
  }
  // The caller owns the reference it gets and must release it, or TearDown finds the module still
  // locked. On failure the result is null.
  static IClassFactory* Factory(const CLSID& clsid) {
    void* f = nullptr;
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &f), S_OK);
    return static_cast<IClassFactory*>(f);
  }
  long base_ = 0;
};

// The map holds one reference to each cached factory. The step from 1 to 2 references takes the
// module lock and the step back to 1 drops it; further client references change nothing.
TEST_F(Factories, CachedFactoryComesBackAndOnlyClientReferencesLockTheModule) {
  IClassFactory* first = Factory(norvax::CLSID_XDrawing);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(norvax::ModuleLockCount(), base_ + 1);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  IClassFactory* second = Factory(norvax::CLSID_XDrawing);
  EXPECT_EQ(first, second);
  EXPECT_EQ(norvax::ModuleLockCount(), base_ + 1);  // 2 -> 3 adds no lock
  second->Release();
  EXPECT_EQ(norvax::ModuleLockCount(), base_ + 1);
  first->Release();  // back to the map's own reference
  EXPECT_EQ(norvax::ModuleLockCount(), base_);
  // The module can unload only when no lock is held, so S_OK is expected just where the test
  // started from 0.
  if (base_ == 0) {
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
  }
  // Asked again, the same factory: none was made.
  long made = norvax::FactoriesMade();
  IClassFactory* again = Factory(norvax::CLSID_XDrawing);
  EXPECT_EQ(again, first);
  EXPECT_EQ(norvax::FactoriesMade(), made);
  again->Release();
}

TEST_F(Factories, TwoRacingThreadsShareOneFactory) {
  // The cache is emptied first, so that the threads compete to make the factory and do not simply
  // find it.
  norvax::ReleaseCachedFactories();
  long made = norvax::FactoriesMade();
  constexpr int kThreads = 8;
  // Sized in advance, so each thread writes its own element and the vector never moves while they
  // run. No lock is needed, and join comes before the first read.
  std::vector<void*> got(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&got, t] { DllGetClassObject(norvax::CLSID_XVertex, IID_IClassFactory, &got[t]); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(norvax::FactoriesMade(), made + 1);
  for (void* f : got) EXPECT_EQ(f, got[0]);
  // Eight client references on one factory still count as a single lock.
  EXPECT_EQ(norvax::ModuleLockCount(), base_ + 1);
  for (void* f : got) static_cast<IClassFactory*>(f)->Release();
}

// The client's factory reference and LockServer(TRUE) each add one lock, which makes base + 2.
TEST_F(Factories, LockCountFollowsLockServerAndLiveObjects) {
  IClassFactory* factory = Factory(norvax::CLSID_XGraphic);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(norvax::ModuleLockCount(), base_ + 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  norvax::SetInstanceMaker(MapRow::kGraphic, MakeProbe);
  IUnknown* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  // Releasing the factory first leaves the object as the sole holder of a lock, and the object
  // must be able to outlive its factory.
  factory->Release();
  EXPECT_EQ(norvax::ModuleLockCount(), base_ + 1);  // the live object alone
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  object->Release();
  EXPECT_EQ(norvax::ModuleLockCount(), base_);
}

TEST_F(Factories, CreateInstanceRefusals) {
  IClassFactory* factory = Factory(norvax::CLSID_XApplication);
  ASSERT_NE(factory, nullptr);
  norvax::SetInstanceMaker(MapRow::kApplication, MakeProbe);
  IUnknown* outer = nullptr;
  ASSERT_EQ(MakeProbe(nullptr, IID_IUnknown, reinterpret_cast<void**>(&outer)), S_OK);
  // A nonzero start value shows whether a refused call really clears the out pointer.
  void* out = reinterpret_cast<void*>(1);
  // With an outer object only IUnknown may be asked for.
  EXPECT_EQ(factory->CreateInstance(outer, IID_IDispatch, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  // Aggregated: the inner unknown comes back.
  IUnknown* inner = nullptr;
  // The inner object is released before the outer one that controls it.
  ASSERT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  inner->Release();
  outer->Release();
  // A row not yet filled answers E_NOTIMPL with a cleared out value.
  norvax::SetInstanceMaker(MapRow::kApplication, nullptr);
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  factory->Release();
}

TEST_F(Factories, ClassesOutsideTheMapAreRefused) {
  const CLSID registered_only[] = {
      norvax::CLSID_XMatrix,
      {0x6A481806, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}},
      {0x6A481807, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}},
      {0x6A481809, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}},
      norvax::CLSID_QuovalenApplication,
  };
  // These classes must be refused at the lookup, with the out pointer cleared, before any factory
  // is asked for an interface.
  for (const CLSID& clsid : registered_only) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(DllGetClassObject(norvax::CLSID_XDrawing, IID_IClassFactory, nullptr), E_POINTER);
  void* out = reinterpret_cast<void*>(1);
  // The class is mapped, so the failure now comes from the factory's interfaces and the code
  // differs from that of an unmapped class.
  EXPECT_EQ(DllGetClassObject(norvax::CLSID_XDrawing, IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
