// IUnknown: the root of every COM interface.  Interfaces are C++ abstract
// classes; with single inheritance the Itanium C++ ABI lays their virtual
// tables out as COM does (one table of function pointers, methods in
// declaration order), which is all the components rely on.
#pragma once

#include "win/types.h"

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Objects are destroyed by their own Release, never through an interface.
  ~IUnknown() = default;
};
