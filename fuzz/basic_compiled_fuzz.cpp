// Compiled BASIC programs: load any file, and run and step what loads.
// Small limits keep every run short; Declare calls are switched off.
#include <cstdint>
#include <string>

#include "enable/enable.h"
#include "ole/bstr.h"
#include "fuzz_temp_file.h"

namespace {

int32_t Quiet(void*, int32_t, intptr_t, intptr_t) { return 0; }

bool SetUp() {
  EnaLimits l{};
  l.statements = 20000;
  l.call_depth = 64;
  l.string_bytes = 4096;
  l.array_elements = 4096;
  l.memory_bytes = 1 << 22;
  l.no_declare_calls = 1;
  return enaSetLimitsEx(nullptr, &l) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs on the first input only, so the limits are set before the first context is created.
  static bool ready = SetUp();
  static qvfuzz::TempFile file("basic_compiled_fuzz", "input.obj");
  (void)ready;
  if (!file.Write({}, data, size)) return 0;
  void* ctx = nullptr;
  if (enaCreateContext("fuzz", nullptr, 0, &ctx) != 0) return 0;
  enaRegisterCallback(ctx, Quiet);
  if (enaLoadCompiledCode(ctx, file.path().c_str()) == 0) {
    enaExecute(ctx);
    int32_t position = 0, line = 0;
    // At most 64 steps are taken; a nonzero return or a line of -1 ends the loop sooner, and
    // starting line at 0 lets the first step run.
    for (int k = 0; k < 64 && line != -1; ++k)
      if (enaDebugStepInto(ctx, &position, &line) != 0) break;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    // result is not initialised, so vt is read only after the call returned 0; a string result is
    // freed here or it would leak.
    if (enaCallFunction(ctx, "main", &none, &result) == 0 && result.vt == VT_BSTR) SysFreeString(result.bstrVal);
    enaSetGlobalStringVar(ctx, "x", "1");
  }
  // Reached after a failed load too, so no context outlives its input.
  enaFreeContext(ctx);
  return 0;
}
