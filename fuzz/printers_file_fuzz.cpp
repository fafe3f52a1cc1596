// Fuzz target: the printing stand-in's printers file.  The input is the
// file; the default printer is asked for with its device mode and names,
// and the named printer's paper lists are read, each checked for range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_temp_file.h"
#include "gdi/print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qvfuzz::TempFile input("printers_file_fuzz", "printers.ini");
  if (!input.Write({}, data, size)) return 0;
  qv::gdi::SetPrintersFile(input.path());
  PRINTDLGA pd{};
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNIC;
  if (!PrintDlg(&pd)) return 0;
  const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
  const auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
  if (!mode || !names || mode->dmDeviceName[CCHDEVICENAME - 1] != 0) __builtin_trap();
  const auto* dn = reinterpret_cast<const DEVNAMES*>(names);
  const char* device = names + dn->wDeviceOffset;
  if (std::strcmp(device, reinterpret_cast<const char*>(mode->dmDeviceName)) != 0) __builtin_trap();
  const int n = DeviceCapabilities(device, names + dn->wOutputOffset, DC_PAPERS, nullptr, mode);
  if (n < 0) __builtin_trap();
  std::vector<WORD> ids(static_cast<size_t>(n) + 1);
  std::vector<POINT> sizes(static_cast<size_t>(n) + 1);
  if (DeviceCapabilities(device, nullptr, DC_PAPERS, reinterpret_cast<LPSTR>(ids.data()), mode) != n ||
      DeviceCapabilities(device, nullptr, DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes.data()), mode) != n)
    __builtin_trap();
  for (int i = 0; i < n; ++i)
    if (ids[i] < 1 || sizes[i].x < 1 || sizes[i].x > 32767 || sizes[i].y < 1 || sizes[i].y > 32767) __builtin_trap();
  GlobalUnlock(pd.hDevMode);
  GlobalUnlock(pd.hDevNames);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  DeleteDC(pd.hDC);
  return 0;
}
