// A fixed-capacity open-addressing table from name texts to values, with a
// caller's compare callback (the header reader finds variable names by it).
// A probe visits at most `capacity` slots, so a full table ends a search.
#pragma once

#include <cstdint>
#include <vector>

namespace dxf {

class DxfNameHashTable {
 public:
  // Non-zero when `key` is the key of the value stored in a slot.
  using Compare = int32_t (*)(const char* key, int32_t value, void* user);
  DxfNameHashTable(int32_t capacity, Compare compare, void* user);
  // The slot of the key (unchanged when present), or -1 when the table is
  // too full to take it.
  int32_t Insert(const char* key, int32_t value);
  // The stored value, or -1.
  int32_t Lookup(const char* key) const;
  int32_t count() const { return count_; }
  bool valid() const { return capacity_ > 0 && static_cast<int32_t>(slots_.size()) == capacity_; }

  static uint16_t Hash(const char* key);

 private:
  // The slot where the probe ended (a match or an empty slot), -1 when it
  // visited every slot without either.
  int32_t Probe(const char* key) const;

  int32_t capacity_;
  std::vector<int32_t> slots_;
  int32_t count_ = 0;
  Compare compare_;
  void* user_;
};

}  // namespace dxf
