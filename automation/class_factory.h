// The server's class factory: the map's reference does not keep the module
// loaded, every further reference does (the count's step from 1 to 2 adds a
// module lock, the step from 2 back to 1 takes it away).
#pragma once

#include <mutex>

#include "module.h"

namespace norvax {

class ModuleClassFactory final : public IClassFactory {
 public:
  // A new factory over the row's maker, asked for iid; the factory is
  // destroyed when that fails.
  static HRESULT Create(MapRow row, REFIID iid, void** object);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  explicit ModuleClassFactory(MapRow row) : row_(row) {}
  ~ModuleClassFactory() = default;
  MapRow row_;
  std::mutex lock_;
  ULONG refs_ = 1;
};

// The maker installed for a row (the E_NOTIMPL one until a class fills it).
InstanceMaker RowMaker(MapRow row);

}  // namespace norvax
