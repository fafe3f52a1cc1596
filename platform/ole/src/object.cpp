// ComObject's reference count and non-delegating unknown, and the class
// factory over a creation function.
#include "ole/object.h"

namespace qv::ole {

// Splits an object's IUnknown in two: the inner one owns the reference count and answers IUnknown
// with itself, while outer_ is the aggregating object or, without one, the inner unknown. The
// class factory passes creation on to a function and, given a module counter, holds one count in
// it for as long as it lives.
ComObject::ComObject(IUnknown* outer) : inner_(this), outer_(outer ? outer : &inner_) {}

ComObject::~ComObject() = default;

HRESULT ComObject::InnerUnknown::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown) {
    *object = static_cast<IUnknown*>(this);
  } else {
    void* found = self->FindInterface(iid);
    if (!found) return E_NOINTERFACE;
    *object = found;
    // The interface's own AddRef counts the reference: on the outer object
    // when aggregated, as the rules ask.
    static_cast<IUnknown*>(found)->AddRef();
    return S_OK;
  }
  // Reached for IUnknown alone, so the inner count grows even under aggregation.
  AddRef();
  return S_OK;
}

ULONG ComObject::InnerUnknown::AddRef() { return ++self->refs_; }

ULONG ComObject::InnerUnknown::Release() {
  ULONG left = --self->refs_;
  if (left == 0) delete self;
  // Returns the local copy because self, which contains this inner unknown, may be deleted by now.
  return left;
}

ClassFactory::ClassFactory(CreateFunction create, std::atomic<long>* module_locks)
    : create_(create), locks_(module_locks) {
  if (locks_) ++*locks_;
}

ClassFactory* ClassFactory::Create(CreateFunction create, std::atomic<long>* module_locks) {
  return new (std::nothrow) ClassFactory(create, module_locks);
}

HRESULT ClassFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) return E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG ClassFactory::AddRef() { return ++refs_; }

ULONG ClassFactory::Release() {
  ULONG left = --refs_;
  if (left == 0) {
    if (locks_) --*locks_;
    delete this;
  }
  return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // An aggregating caller must ask for IUnknown: it needs the non-delegating one to control the
  // object's lifetime.
  if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  return create_(outer, iid, object);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  if (locks_) {
    if (lock) ++*locks_;
    else --*locks_;
  }
  return S_OK;
}

}  // namespace qv::ole
