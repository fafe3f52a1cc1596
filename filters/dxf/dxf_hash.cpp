// The name hash table: a 16-bit word hash, double hashing over the slots.
#include "dxf_hash.h"

#include <cstring>

namespace dxf {

// Maps names to integers without storing the names: a slot holds just the value, and the compare
// callback decides whether a key belongs to it. Insert and Lookup share Probe, so both follow the
// same slot sequence. The value -1 marks an empty slot and must not be inserted.
DxfNameHashTable::DxfNameHashTable(int32_t capacity, Compare compare, void* user)
    : capacity_(capacity > 0 ? capacity : 0), compare_(compare), user_(user) {
  slots_.assign(static_cast<size_t>(capacity_), -1);
}

uint16_t DxfNameHashTable::Hash(const char* key) {
  const size_t n = std::strlen(key);
  uint16_t h = 0;
  // 16-bit little-endian words; an odd length's last word takes the zero.
  for (size_t i = 0; i < n; i += 2) {
    const uint16_t w = static_cast<uint16_t>(static_cast<uint8_t>(key[i]) |
                                             (static_cast<uint8_t>(key[i + 1]) << 8));
    // The bytes of AB give 0x4241; a following C gives 0x4241 ^ 0x0043 ^ 0x8482 = 0xC680.
    h = static_cast<uint16_t>(h ^ w ^ static_cast<uint16_t>(h << 1));
  }
  return h;
}

int32_t DxfNameHashTable::Probe(const char* key) const {
  if (capacity_ <= 0 || !key) return -1;
  const int32_t h = Hash(key);
  int32_t index = h % capacity_;
  int32_t step = (h / capacity_) % capacity_ + 1;
  // A step equal to the capacity would land on the same slot each time.
  if (step == capacity_) step = 1;
  for (int32_t visited = 0; visited < capacity_; ++visited) {
    const int32_t value = slots_[static_cast<size_t>(index)];
    if (value == -1) return index;
    if (compare_ && compare_(key, value, user_)) return index;
    index += step;
    if (index >= capacity_) index -= capacity_;
  }
  return -1;
}

int32_t DxfNameHashTable::Insert(const char* key, int32_t value) {
  const int32_t slot = Probe(key);
  if (slot < 0) return -1;
  if (slots_[static_cast<size_t>(slot)] != -1) return slot;
  // With capacity 211 the limit is 189, so 190 names fit before an insert is refused.
  if (9 * capacity_ / 10 < count_) return -1;
  ++count_;
  slots_[static_cast<size_t>(slot)] = value;
  return slot;
}

int32_t DxfNameHashTable::Lookup(const char* key) const {
  const int32_t slot = Probe(key);
  return slot < 0 ? -1 : slots_[static_cast<size_t>(slot)];
}

}  // namespace dxf
