// An outer object for aggregation tests: it answers IUnknown itself and
// hands every other interface to the inner object it was given.
#pragma once

#include "win/unknown.h"

namespace qvtest {

struct Outer : IUnknown {
  ULONG refs = 1;
  IUnknown* inner = nullptr;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown) {
      *out = this;
      ++refs;
      return S_OK;
    }
    *out = nullptr;
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

}  // namespace qvtest
