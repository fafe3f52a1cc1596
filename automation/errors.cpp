// ReportError and ReportErrorText: the thread's error information from the
// string table or a given text.
#include "errors.h"

#include <cstring>
#include <string>

#include "module.h"
#include "ole/error_info.h"
#include "win/resource.h"

namespace norvax {
namespace {

// Both reporters reduce their message to a narrow text of at most 1,023 bytes and hand it to
// SetError, which wraps it in an error object and attaches that to the calling thread. The HRESULT
// travels separately, so a caller can report and return in one statement. A failure to build the
// error object is swallowed, and the caller still gets its HRESULT.
constexpr size_t kMaxText = 1023;

void SetError(REFCLSID clsid, const char* text, size_t length, REFIID iid) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return;
  create->SetGUID(iid);
  LPOLESTR prog_id = nullptr;
  if (SUCCEEDED(ProgIDFromCLSID(clsid, &prog_id)) && prog_id) {
    create->SetSource(prog_id);
    CoTaskMemFree(prog_id);
  }
  BSTR wide = qv::ole::WideBstrFromAnsi(std::string(text, length).c_str());
  create->SetDescription(wide);
  SysFreeString(wide);
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    // The thread takes its own reference here, so both local ones are released afterwards.
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
}

}  // namespace

HRESULT ReportError(REFCLSID clsid, UINT message, REFIID iid, HRESULT result, int, const char*) {
  char text[kMaxText + 1];
  int n = LoadString(ModuleInstance(), message, text, sizeof text);
  if (n <= 0) {
    static const char kNoText[] = "Error getting error description.";
    SetError(clsid, kNoText, sizeof kNoText - 1, iid);
  } else {
    SetError(clsid, text, static_cast<size_t>(n), iid);
  }
  // With result 0, kMsgBadIndex (14) comes back as 0x8004000E.
  return result ? result : static_cast<HRESULT>(0x80040000u | message);
}

HRESULT ReportErrorText(REFCLSID clsid, const char* text, REFIID iid, HRESULT result, int, const char*) {
  if (!text) text = "";
  SetError(clsid, text, strnlen(text, kMaxText), iid);
  return result ? result : DISP_E_EXCEPTION;
}

}  // namespace norvax
