// Feeds arbitrary bytes to the numeric readers: 6-byte reals as found in
// old drawing files, hex text, and arbitrary doubles through the integer,
// 6-byte and angle conversions.  Each must return, never trap.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "modlx40.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 6) {
    double d = 0;
    Numeric6to8(data, &d);
    uint8_t back[6];
    // Every 6-byte real fits a double and converts back unchanged.
    if (data[0] != 0 && (Numeric8to6(&d, back) != 1 || std::memcmp(back, data, 6) != 0))
      __builtin_trap();
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  HexToWord(text.c_str());
  HexToDword(text.c_str());
  if (size >= 8) {
    uint64_t bits;
    std::memcpy(&bits, data, 8);
    double v = std::bit_cast<double>(bits);
    int32_t out;
    DoubleToInt(&v, &out);
    uint8_t real6[6];
    Numeric8to6(&v, real6);
    double a = NumericPositiveAngle(&v);
    if (std::isfinite(v) && !(a >= 0 && a <= 6.283185307179586)) __builtin_trap();
    DoubleVsDouble(&v, &a);
    dsign(&v);
  }
  return 0;
}
