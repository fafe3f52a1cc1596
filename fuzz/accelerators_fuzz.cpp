// Fuzz target: the accelerator resource reader over arbitrary bytes.  An
// accepted table has whole 8-byte entries and no flag above 0x7F.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/accel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ACCEL> v;
  if (!qv::win::ParseAcceleratorResource(data, size, &v)) {
    if (!v.empty()) __builtin_trap();
    return 0;
  }
  if (v.empty() || v.size() * 8 > size) __builtin_trap();
  for (const ACCEL& a : v)
    if (a.fVirt & 0x80) __builtin_trap();
  return 0;
}
