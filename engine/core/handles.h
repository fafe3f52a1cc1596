// The engine side of the handle table: the records' free paths drop their
// values here.  A record that was never given a value costs one test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::engine {

extern size_t g_handle_count;
void HandleDropRecord(const void* record);

// Called by every path that frees a drawing, graphic, vertex or viewport.
inline void HandleDrop(const void* record) {
  if (g_handle_count) HandleDropRecord(record);
}

// Values handed out so far and values still resolving (tests).
uint32_t HandleLastValue();
size_t HandleLiveCount();

}  // namespace qv::engine
