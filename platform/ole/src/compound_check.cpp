// The structural check of compound files (see compound_check.h).
#include "compound_check.h"

#include <cstring>
#include <vector>

namespace qv::ole {

namespace {

// Decides whether a compound file image can be read without following a bad link, a loop or a
// sector beyond its end. It checks the header, gathers the FAT, follows the directory and mini FAT
// chains through it, and then walks the directory tree, testing that every reachable stream has a
// chain long enough for its length. Each stage relies on bounds proved by the one before, so the
// order of the steps matters. The first violation returns false.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFAu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;

uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Get16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Follows a chain through `table`, each link below `limit`, without
// revisiting a link; the chain's links go to `out`.  Empty chains
// (start = end of chain) are sound.
bool Walk(const std::vector<uint32_t>& table, uint32_t start, uint32_t limit, std::vector<uint32_t>* out) {
  // Marking visited links turns a loop into a failure and limits the walk to `limit` steps.
  std::vector<bool> seen(limit, false);
  for (uint32_t s = start; s != kEndOfChain;) {
    // The table may be shorter than the limit, so both bounds are needed before indexing.
    if (s >= limit || s >= table.size() || seen[s]) return false;
    seen[s] = true;
    if (out) out->push_back(s);
    s = table[s];
  }
  return true;
}

}  // namespace

bool CompoundFileIsSound(const uint8_t* d, size_t size) {
  static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // The 512 bytes cover every header read below: the last of the 109 FAT slots ends at 0x4C + 4 *
  // 109 = 512.
  if (size < 512 || std::memcmp(d, kSignature, 8) != 0) return false;
  uint16_t shift = Get16(d + 0x1E), mini_shift = Get16(d + 0x20);
  if ((shift != 9 && shift != 12) || mini_shift != 6) return false;
  const size_t S = size_t{1} << shift;
  if (size < S) return false;
  // Rounds up, so a partial last sector counts. With S = 512 and size = 1300 there are 2 sectors;
  // sector 0 is whole, while sector 1 would need 1536 bytes.
  const uint64_t sectors64 = (size - S + S - 1) / S;  // sectors after the header sector
  // Keeps valid sector numbers below the reserved marker values.
  if (sectors64 >= kMaxRegSect) return false;
  const uint32_t sectors = static_cast<uint32_t>(sectors64);
  auto sector = [&](uint32_t i) { return d + S * (size_t{i} + 1); };
  auto whole = [&](uint32_t i) { return S * (size_t{i} + 2) <= size; };
  const uint32_t fat_count = Get32(d + 0x2C), dir_start = Get32(d + 0x30), cutoff = Get32(d + 0x38);
  const uint32_t minifat_start = Get32(d + 0x3C), difat_start = Get32(d + 0x44);
  const uint32_t per = static_cast<uint32_t>(S / 4);
  // Each FAT sector is itself a sector of the file, so this also bounds the loops and the
  // reservation below.
  if (fat_count > sectors) return false;

  // The FAT sectors: 109 in the header, the rest through the DIFAT chain.
  std::vector<uint32_t> fat_sectors;
  for (uint32_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) fat_sectors.push_back(Get32(d + 0x4C + 4 * i));
  std::vector<bool> difat_seen(sectors, false);
  // The DIFAT start is looked at only when the header slots do not suffice.
  for (uint32_t s = difat_start; fat_sectors.size() < fat_count;) {
    if (s >= sectors || difat_seen[s] || !whole(s)) return false;
    difat_seen[s] = true;
    const uint8_t* p = sector(s);
    // The last slot of a DIFAT sector links to the next one. With 512-byte sectors, 300 FAT
    // sectors come as 109 + 127 + 64, using two DIFAT sectors.
    for (uint32_t i = 0; i + 1 < per && fat_sectors.size() < fat_count; ++i) fat_sectors.push_back(Get32(p + 4 * i));
    s = Get32(p + 4 * (per - 1));
  }
  std::vector<uint32_t> fat;
  fat.reserve(size_t{fat_count} * per);
  for (uint32_t fs : fat_sectors) {
    if (fs >= sectors || !whole(fs)) return false;
    const uint8_t* p = sector(fs);
    for (uint32_t i = 0; i < per; ++i) fat.push_back(Get32(p + 4 * i));
  }

  std::vector<uint32_t> dir_chain;
  // An empty directory chain is refused because entry(0) is read below.
  if (dir_start == kEndOfChain || !Walk(fat, dir_start, sectors, &dir_chain)) return false;
  for (uint32_t s : dir_chain)
    if (!whole(s)) return false;
  const uint32_t entries = static_cast<uint32_t>(dir_chain.size() * (S / 128));
  // With 512-byte sectors there are 4 entries each, so entry 6 is slot 2 of the second directory
  // sector, at byte 256.
  auto entry = [&](uint32_t i) { return sector(dir_chain[i / (S / 128)]) + 128 * (i % (S / 128)); };

  std::vector<uint32_t> minifat;
  // Without a mini FAT the table stays empty, and any non-empty stream below the cutoff then
  // fails.
  if (minifat_start != kEndOfChain) {
    std::vector<uint32_t> chain;
    if (!Walk(fat, minifat_start, sectors, &chain)) return false;
    for (uint32_t s : chain) {
      if (!whole(s)) return false;
      for (uint32_t i = 0; i < per; ++i) minifat.push_back(Get32(sector(s) + 4 * i));
    }
  }

  // The root entry and the mini stream it holds.
  const uint8_t* root = entry(0);
  if (root[66] != 5) return false;
  std::vector<uint32_t> mini_chain;
  if (!Walk(fat, Get32(root + 116), sectors, &mini_chain)) return false;
  const uint64_t mini_bytes = uint64_t{mini_chain.size()} * S;
  // Limits mini chain links to the mini stream: two 512-byte sectors hold 16 mini sectors.
  const uint32_t mini_sectors = static_cast<uint32_t>(mini_bytes / 64);
  if (uint64_t{Get32(root + 120)} > mini_bytes) return false;

  // The directory tree: every reachable entry once.
  std::vector<bool> seen(entries, false);
  // An explicit stack keeps a deep tree from exhausting the call stack.
  std::vector<uint32_t> todo = {0};
  while (!todo.empty()) {
    uint32_t i = todo.back();
    todo.pop_back();
    if (i == kNoStream) continue;
    // Meeting an entry twice means a loop or two parents, and either is unsound.
    if (i >= entries || seen[i]) return false;
    seen[i] = true;
    const uint8_t* e = entry(i);
    uint8_t type = e[66];
    if (i != 0 && type != 1 && type != 2) return false;
    // Sibling links are followed for entries other than the root.
    if (i != 0) {
      todo.push_back(Get32(e + 68));
      todo.push_back(Get32(e + 72));
    }
    if (type == 1 || type == 5) todo.push_back(Get32(e + 76));
    if (type == 2) {
      uint64_t length = Get32(e + 120);
      // The upper half of the length counts only with 4096-byte sectors and is ignored otherwise.
      if (shift == 12) length |= uint64_t{Get32(e + 124)} << 32;
      std::vector<uint32_t> chain;
      if (length < cutoff) {
        // The start link of an empty stream is not examined; its siblings are already on the
        // stack.
        if (length == 0) continue;
        if (!Walk(minifat, Get32(e + 116), mini_sectors, &chain)) return false;
        // A 100-byte stream needs two mini sectors, as 64 < 100 <= 128. Longer chains are
        // accepted.
        if (uint64_t{chain.size()} * 64 < length) return false;
      } else {
        if (!Walk(fat, Get32(e + 116), sectors, &chain)) return false;
        if (uint64_t{chain.size()} * S < length) return false;
        // Unlike table sectors, a stream sector may be cut off by the end of the file; only its
        // start has to lie inside.
        for (uint32_t s : chain)
          if (S * (size_t{s} + 1) >= size) return false;
      }
    }
  }
  return true;
}

}  // namespace qv::ole
