// Feeds arbitrary bytes to the DWF block decoder under both history rules
// (the first byte picks the rule); every block must end, truncated or not,
// with a result and never a trap.  What the compressor writes must decode
// back to its input.
#include <cstdint>
#include <sstream>
#include <vector>

#include "dwf/toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const float version = data[0] & 1 ? 1.00f : 0.22f;
  CDwfLzDecoder decoder(version);
  std::vector<uint8_t> out;
  size_t at = 1;
  while (at < size && out.size() < (1u << 22)) {
    const size_t before = at;
    if (decoder.DecodeBlock(data, size, &at, &out) != 0) break;
    if (at <= before) __builtin_trap();
  }
  // The same bytes compressed and decoded again.
  std::stringbuf sink;
  WT_LZ_Compressor c(&sink, 65536);
  c.start();
  c.compress(static_cast<int>(size), data);
  c.stop();
  const std::string block = sink.str();
  std::vector<uint8_t> back;
  size_t i = 7;
  CDwfLzDecoder again(1.00f);
  if (again.DecodeBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size(), &i, &back) != 0 ||
      back != std::vector<uint8_t>(data, data + size))
    __builtin_trap();
  return 0;
}
