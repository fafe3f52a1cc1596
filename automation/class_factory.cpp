// The class factory of every class in the object map.
#include "class_factory.h"

#include <new>

namespace norvax {

// Builds class factories and lets each one create instances through the maker of its map row.
// Create starts a factory at one reference; a successful query makes it 2 and takes a module lock,
// and the Release after it returns to 1 and gives the lock back. When the query fails, that
// Release goes from 1 to 0 and destroys the factory.
HRESULT ModuleClassFactory::Create(MapRow row, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* factory = new (std::nothrow) ModuleClassFactory(row);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();  // the factory's first reference; the asked one holds it now
  return hr;
}

HRESULT ModuleClassFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IClassFactory*>(this);
  return S_OK;
}

ULONG ModuleClassFactory::AddRef() {
  std::lock_guard<std::mutex> hold(lock_);
  if (++refs_ == 2) ModuleLock();
  return refs_;
}

ULONG ModuleClassFactory::Release() {
  ULONG left;
  {
    std::lock_guard<std::mutex> hold(lock_);
    left = --refs_;
    if (left == 1) ModuleUnlock();
  }
  // Runs after the guard's scope has closed, because lock_ is a member of the object being
  // destroyed.
  if (left == 0) delete this;
  return left;
}

HRESULT ModuleClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // COM lets an aggregating caller ask only for IUnknown.
  if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return RowMaker(row_)(outer, iid, object);
}

HRESULT ModuleClassFactory::LockServer(BOOL lock) {
  if (lock) ModuleLock();
  else ModuleUnlock();
  return S_OK;
}

}  // namespace norvax
