// Fuzz target: the DWF reader's input buffer alone.  The first byte picks
// the history rule; the rest is read through the buffer as the parser
// reads it, a compressed block started wherever a moniker's opcode number
// shows up, bytes put back now and then.  Reading must end, with every
// byte accounted for and never a trap.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "dwf_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const float version = data[0] & 1 ? 1.00f : 0.22f;
  auto file = std::make_unique<std::stringbuf>(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                                               std::ios::in);
  dwf::CDwfLzSourceBuffer source(std::move(file));
  source.SetVersion(version);
  static const char kText[] = "(Glyph 0 0,0 1000000(L 0,0 0,0))";
  source.PushSource(kText, sizeof kText - 1);
  size_t produced = 0;
  int previous = -1;
  for (;;) {
    const int c = source.sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    // Expansion is bounded: 273 bytes out for 3 in at most.
    if (++produced > (size + sizeof kText) * 300 + 1024) __builtin_trap();
    if (previous == 0x23 && c == 0x01 && !source.StartDecompression() && source.Error() == 0) break;
    if ((c & 0x3F) == 0x3F) source.sputbackc(static_cast<char>(c ^ 1));
    previous = c;
  }
  const auto at = source.pubseekoff(0, std::ios::cur, std::ios::in);
  if (at < 0 || static_cast<size_t>(static_cast<std::streamoff>(at)) > size - 1) __builtin_trap();
  return 0;
}
