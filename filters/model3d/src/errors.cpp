// The library's error codes, their string ids and the exception classes.
#include "model3d/errors.h"

#include "win/ui.h"

namespace model3d {

// Code -32767 would land on id 20000 and each higher code on the next id. Codes outside kReadError
// to kUnknownError give 0.
int32_t ErrorCodeToStringId(int32_t code) {
  if (code < kReadError || code > kUnknownError) return 0;
  return 20000 + (code + 32767);
}

// Throws a pointer, as MFC does, so handlers catch CException* and not a reference.
void ThrowModelError(int32_t code) { throw new CExceptionQvw(code); }

}  // namespace model3d

IMPLEMENT_DYNAMIC(CExceptionD, CException)
IMPLEMENT_DYNAMIC(CExceptionQvw, CExceptionD)

CExceptionD::CExceptionD() = default;
CExceptionD::~CExceptionD() = default;

CExceptionQvw::CExceptionQvw(int32_t code) : m_code(code) {}
CExceptionQvw::~CExceptionQvw() = default;

CString CExceptionQvw::GetErrorText() const { return CString("JJJ"); }

void CExceptionQvw::ReportErrorBox(HWND owner, LPCSTR caption, UINT type) {
  const CString text = GetErrorText();
  MessageBox(owner, text, caption, type);
}
