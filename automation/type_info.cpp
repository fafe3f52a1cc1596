// The type-information holders of the server's dual interfaces and the
// module's type-information lock.
#include "type_info.h"

#include <mutex>

#include "module.h"

namespace norvax {
namespace {

// Guards every holder's cache and use count.
std::mutex& TypeInfoLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void TypeInfoHolder::AddUse() {
  std::lock_guard<std::mutex> hold(TypeInfoLock());
  ++uses_;
}

void TypeInfoHolder::ReleaseUse() {
  ITypeInfo* gone = nullptr;
  {
    std::lock_guard<std::mutex> hold(TypeInfoLock());
    if (uses_ > 0 && --uses_ == 0) {
      gone = info_;
      info_ = nullptr;
    }
  }
  if (gone) gone->Release();
}

long TypeInfoHolder::Uses() const {
  std::lock_guard<std::mutex> hold(TypeInfoLock());
  return uses_;
}

long TypeInfoHolder::Loads() const {
  std::lock_guard<std::mutex> hold(TypeInfoLock());
  return loads_;
}

ITypeInfo* TypeInfoHolder::Get(LCID lcid) {
  std::lock_guard<std::mutex> hold(TypeInfoLock());
  if (!info_) {
    ITypeLib* lib = nullptr;
    // The registered library, as clients see it; an unregistered server
    // (the engine's own aggregation) reads its own.
    if (FAILED(LoadRegTypeLib(LIBID_NORVAXLib, 4, 0, lcid, &lib)))
      qv::ole::LoadModuleTypeLib(reinterpret_cast<const void*>(&ModuleInstance), &lib);
    if (lib) {
      if (SUCCEEDED(lib->GetTypeInfoOfGuid(iid_, &info_))) ++loads_;
      lib->Release();
    }
  }
  return info_;
}

}  // namespace norvax
