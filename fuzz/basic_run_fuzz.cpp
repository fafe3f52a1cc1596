// The BASIC script engine: compile and run any text, step it, read its
// variables, save the compiled program and run it loaded again.  Small
// limits keep every run short; Declare calls are switched off.
#include <cstdint>
#include <string>

#include "enable/enable.h"
#include "ole/bstr.h"
#include "fuzz_basic_limits.h"
#include "fuzz_temp_file.h"

namespace {

int32_t Quiet(void*, int32_t, intptr_t, intptr_t) { return 0; }

bool SetUp() {
  const EnaLimits l = qvfuzz::SmallBasicLimits(false);
  return enaSetLimitsEx(nullptr, &l) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = SetUp();
  static qvfuzz::TempFile saved("basic_run_fuzz", "program.obj");
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text)
    if (c == 0) c = ' ';
  void* ctx = nullptr;
  if (enaCreateContext("fuzz", nullptr, 0, &ctx) != 0) return 0;
  enaRegisterCallback(ctx, Quiet);
  enaAppendText(ctx, text.c_str());
  if (enaCompile(ctx) == 0) {
    enaExecute(ctx);
    int32_t position = 0, line = 0;
    for (int k = 0; k < 64 && line != -1; ++k) {
      if ((k & 1 ? enaDebugStep : enaDebugStepInto)(ctx, &position, &line) != 0) break;
      char buffer[64];
      enaGetVarValueString(ctx, "x", buffer, sizeof buffer);
    }
    enaDebugGo(ctx);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    if (enaCallFunction(ctx, "f", &none, &result) == 0 && result.vt == VT_BSTR) SysFreeString(result.bstrVal);
    if (enaSaveCompiledCode(ctx, saved.path().c_str()) == 0) {
      void* again = nullptr;
      if (enaCreateContext("fuzz", nullptr, 0, &again) == 0) {
        enaRegisterCallback(again, Quiet);
        if (enaLoadCompiledCode(again, saved.path().c_str()) == 0) enaExecute(again);
        enaFreeContext(again);
      }
    }
  }
  enaFreeContext(ctx);
  return 0;
}
