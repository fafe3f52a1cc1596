// Writing COM objects: reference counting and aggregation (ComObject), a
// class factory over a creation function (ClassFactory), and IClassFactory.
//
// An object derives from ComObject and from its interfaces, answers its own
// interfaces in FindInterface and puts QV_OLE_UNKNOWN_MEMBERS in its class
// body, so that every interface's IUnknown members delegate: to the outer
// object when the object is aggregated, else to the object's own
// (non-delegating) unknown.  The outer object holds Inner().
//
//   class Thing : public qv::ole::ComObject, public IThing {
//    public:
//     explicit Thing(IUnknown* outer) : ComObject(outer) {}
//     QV_OLE_UNKNOWN_MEMBERS
//    protected:
//     void* FindInterface(REFIID iid) override {
//       return iid == IID_IThing ? static_cast<IThing*>(this) : nullptr;
//     }
//   };
//   HRESULT hr = qv::ole::CreateObject<Thing>(outer, iid, out);
#pragma once

#include <atomic>
#include <new>

#include "ole/types.h"
#include "win/unknown.h"

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IClassFactory : IUnknown {
  // A new object; with an outer object only IUnknown may be asked for
  // (CLASS_E_NOAGGREGATION otherwise, or when the class cannot be
  // aggregated).
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

namespace qv::ole {

class ComObject {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  // The non-delegating unknown: what an outer object holds and asks.
  IUnknown* Inner() { return &inner_; }
  bool Aggregated() const { return outer_ != &inner_; }
  // The controlling unknown (the outer object, or Inner()).
  IUnknown* Controlling() { return outer_; }

  HRESULT DelegateQueryInterface(REFIID iid, void** object) { return outer_->QueryInterface(iid, object); }
  ULONG DelegateAddRef() { return outer_->AddRef(); }
  ULONG DelegateRelease() { return outer_->Release(); }

 protected:
  // outer: the controlling unknown when the object is aggregated, else
  // null.  The object starts with one reference on its inner unknown.
  explicit ComObject(IUnknown* outer);
  virtual ~ComObject();
  // The object's interface for iid (IUnknown is answered here), or null.
  virtual void* FindInterface(REFIID iid) = 0;

 private:
  struct InnerUnknown final : IUnknown {
    ComObject* self;
    explicit InnerUnknown(ComObject* s) : self(s) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
  };
  InnerUnknown inner_;
  IUnknown* outer_;
  std::atomic<ULONG> refs_{1};
};

// Makes T(outer, args...) and asks its inner unknown for iid.  With an
// outer object only IID_IUnknown may be asked for.  E_POINTER for a null
// out pointer, E_OUTOFMEMORY when the object cannot be made.
template <class T, class... Args>
HRESULT CreateObject(IUnknown* outer, REFIID iid, void** object, Args&&... args) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  T* made = new (std::nothrow) T(outer, static_cast<Args&&>(args)...);
  if (!made) return E_OUTOFMEMORY;
  IUnknown* inner = made->Inner();
  HRESULT hr = inner->QueryInterface(iid, object);
  inner->Release();
  return hr;
}

using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

// A class factory over a creation function.  It counts its locks and the
// references handed out in *module_locks (may be null), which a server's
// DllCanUnloadNow reads together with its own object count.
class ClassFactory final : public IClassFactory {
 public:
  // A new factory with one reference; null when memory runs out.
  static ClassFactory* Create(CreateFunction create, std::atomic<long>* module_locks);
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  ClassFactory(CreateFunction create, std::atomic<long>* module_locks);
  ~ClassFactory() = default;
  CreateFunction create_;
  std::atomic<long>* locks_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace qv::ole

// The IUnknown members of an object derived from qv::ole::ComObject.
#define QV_OLE_UNKNOWN_MEMBERS                                                                         \
  HRESULT QueryInterface(REFIID iid, void** object) override { return DelegateQueryInterface(iid, object); } \
  ULONG AddRef() override { return DelegateAddRef(); }                                                 \
  ULONG Release() override { return DelegateRelease(); }
