// Fuzz target: the dialog template reader over arbitrary bytes.  A template
// it accepts must read back the same way again, and every item must have a
// class to be made of.
#include <cstddef>
#include <cstdint>

#include "win/dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::win::DialogTemplate t;
  if (!qv::win::ParseDialogTemplate(data, size, &t)) {
    if (!t.items.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& it : t.items)
    if (it.class_name.empty()) __builtin_trap();
  qv::win::DialogTemplate again;
  if (!qv::win::ParseDialogTemplate(data, size, &again) || again.items.size() != t.items.size()) __builtin_trap();
  const POINT u = qv::win::DialogBaseUnits(t);
  if (u.x <= 0 || u.y <= 0) __builtin_trap();
  return 0;
}
