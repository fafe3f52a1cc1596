// The model library's error codes and its exception classes.  Model code
// raises an error by throwing a new heap CExceptionQvw (by pointer); the
// filter entry point that catches it takes the code as its result and
// deletes the exception.  Engine allocation failures are raised as the class
// library's memory exception instead.
#pragma once

#include <cstdint>
#include <new>

#include "mfc/cstring.h"
#include "mfc/exceptions.h"

namespace model3d {

enum LibraryErrorCode : int32_t {
  kReadError = -32767,
  kWriteError = -32766,
  kFileNotOpen = -32765,
  kUnexpectedEof = -32764,
  kNotEnoughMemory = -32763,
  kIllegalFormat = -32762,
  kIllegalValue = -32761,
  kApiError = -32760,
  kOleError = -32759,
  kCancelled = -32758,
  kUnknownError = -32757,
};

// The string id (20000 .. 20010) of a library code, 0 for any other value.
int32_t ErrorCodeToStringId(int32_t code);

// Throws a new CExceptionQvw carrying the code.
[[noreturn]] void ThrowModelError(int32_t code);

}  // namespace model3d

// The library's abstract exception: a text and a way to show it.
class CExceptionD : public CException {
  DECLARE_DYNAMIC(CExceptionD)
 public:
  CExceptionD();
  ~CExceptionD() override;
  virtual CString GetErrorText() const = 0;
  virtual void ReportErrorBox(HWND owner, LPCSTR caption, UINT type) = 0;
};

// The exception every library error travels in; its code is a LibraryErrorCode.
class CExceptionQvw : public CExceptionD {
  DECLARE_DYNAMIC(CExceptionQvw)
 public:
  explicit CExceptionQvw(int32_t code);
  ~CExceptionQvw() override;
  // Always "JJJ": the per-code texts are reached through ErrorCodeToStringId.
  CString GetErrorText() const override;
  // Shows GetErrorText in a message box with the given owner, caption and type.
  void ReportErrorBox(HWND owner, LPCSTR caption, UINT type) override;
  int32_t GetCode() const { return m_code; }

 private:
  int32_t m_code;
};

namespace model3d {

// Runs a filter export's body (answering its result) so that no exception
// leaves the export: a library error gives its code, a memory failure
// kNotEnoughMemory, any other exception kUnknownError.
template <class Body>
int32_t GuardedResult(Body&& body) noexcept {
  try {
    return body();
  } catch (CExceptionQvw* e) {
    const int32_t code = e->GetCode();
    e->Delete();
    return code;
  } catch (CMemoryException* e) {
    e->Delete();
  } catch (CException* e) {
    e->Delete();
    return kUnknownError;
  } catch (const std::bad_alloc&) {
  } catch (...) {
    return kUnknownError;
  }
  return kNotEnoughMemory;
}

}  // namespace model3d
