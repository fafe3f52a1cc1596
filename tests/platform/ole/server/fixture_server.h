// The interface of the test server library (ole_fixture_server): one
// creatable, aggregatable class with a dual interface.
#pragma once

#include "ole/ole.h"

// {5C1D0001-7A11-4E2B-9D00-00A0241580F1}
inline constexpr CLSID CLSID_FixtureCounter = {0x5C1D0001, 0x7A11, 0x4E2B,
                                               {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};
// {5C1D0002-7A11-4E2B-9D00-00A0241580F1}
inline constexpr IID IID_IFixtureCounter = {0x5C1D0002, 0x7A11, 0x4E2B,
                                            {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};
// {5C1D0003-7A11-4E2B-9D00-00A0241580F1}: the server's type library.
inline constexpr GUID LIBID_FixtureServer = {0x5C1D0003, 0x7A11, 0x4E2B,
                                             {0x9D, 0x00, 0x00, 0xA0, 0x24, 0x15, 0x80, 0xF1}};

struct IFixtureCounter : IDispatch {
  virtual HRESULT get_Value(LONG* value) = 0;
  virtual HRESULT put_Value(LONG value) = 0;
  // value = value * times + amount (times 1 when missing); the new value in
  // *result.
  virtual HRESULT Add(LONG amount, VARIANT times, LONG* result) = 0;
  // Fails with rich error information ("Counter", "Nothing to reset.").
  virtual HRESULT Reset() = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;

 protected:
  ~IFixtureCounter() = default;
};
