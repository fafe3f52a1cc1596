// The BASIC engine's limits for fuzz runs: small enough that every run
// ends quickly and stays small.
#pragma once

#include "enable/enable.h"

namespace qvfuzz {

inline EnaLimits SmallBasicLimits(bool declare_calls) {
  EnaLimits l{};
  l.statements = 20000;
  l.call_depth = 64;
  l.nesting = 40;
  l.string_bytes = 4096;
  l.array_elements = 4096;
  l.source_bytes = 1 << 20;
  l.memory_bytes = 1 << 22;
  l.no_declare_calls = declare_calls ? 0 : 1;
  return l;
}

}  // namespace qvfuzz
