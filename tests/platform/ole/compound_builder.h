// Builds small compound files byte by byte from the documented sector
// layout (version 3, 512-byte sectors, 64-byte mini sectors), independent of
// the library under test: a root entry with one stream, stored in the mini
// stream when it is under 4096 bytes and in regular sectors otherwise.  The
// layout is kept in fields so that tests can damage exactly one thing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qvtest {

constexpr uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFatSect = 0xFFFFFFFDu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;

struct CompoundFixture {
  std::vector<uint8_t> bytes;
  // Byte offsets of interesting fields, for damaging them.
  size_t fat_offset = 0;       // sector holding the FAT
  size_t minifat_offset = 0;   // sector holding the mini FAT (mini form only)
  size_t dir_offset = 0;       // sector holding the directory
  size_t first_data_sector = 0;
  bool mini = false;

  void Put32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
  uint32_t Get32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
  }
  // Entry i of the directory: its child, sibling, start and size fields.
  size_t Entry(int i) const { return dir_offset + 128 * static_cast<size_t>(i); }
};

inline void PutName(std::vector<uint8_t>& b, size_t at, const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    b[at + 2 * i] = static_cast<uint8_t>(name[i]);
    b[at + 2 * i + 1] = 0;
  }
  uint16_t len = static_cast<uint16_t>(2 * (name.size() + 1));
  std::memcpy(&b[at + 64], &len, 2);
}

inline void PutEntry(std::vector<uint8_t>& b, size_t at, const std::string& name, uint8_t type, uint32_t child,
                     uint32_t start, uint32_t size) {
  PutName(b, at, name);
  b[at + 66] = type;
  b[at + 67] = 1;  // black
  uint32_t none = kNoStream;
  std::memcpy(&b[at + 68], &none, 4);
  std::memcpy(&b[at + 72], &none, 4);
  std::memcpy(&b[at + 76], &child, 4);
  std::memcpy(&b[at + 116], &start, 4);
  std::memcpy(&b[at + 120], &size, 4);
}

// A compound file whose root holds the stream `name` with `content`.
inline CompoundFixture BuildCompound(const std::string& name, const std::vector<uint8_t>& content) {
  CompoundFixture f;
  const size_t S = 512;
  f.mini = content.size() < 4096;
  // Sectors: 0 FAT, 1 directory, [2 mini FAT], then data (the stream, or
  // the mini stream holding it).
  size_t data_sectors;
  size_t mini_sectors = 0;
  if (f.mini) {
    mini_sectors = (content.size() + 63) / 64;
    data_sectors = (mini_sectors * 64 + S - 1) / S;
  } else {
    data_sectors = (content.size() + S - 1) / S;
  }
  size_t first_data = f.mini ? 3 : 2;
  size_t sectors = first_data + data_sectors;
  f.bytes.assign(S * (1 + sectors), 0);
  auto& b = f.bytes;
  static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(&b[0], sig, 8);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
  put16(0x18, 0x003E);
  put16(0x1A, 0x0003);
  put16(0x1C, 0xFFFE);
  put16(0x1E, 9);
  put16(0x20, 6);
  f.Put32(0x2C, 1);             // FAT sectors
  f.Put32(0x30, 1);             // first directory sector
  f.Put32(0x38, 4096);          // mini stream cut-off
  f.Put32(0x3C, f.mini ? 2 : kEndOfChain);
  f.Put32(0x40, f.mini ? 1 : 0);
  f.Put32(0x44, kEndOfChain);   // no DIFAT sectors
  f.Put32(0x48, 0);
  for (int i = 0; i < 109; ++i) f.Put32(0x4C + 4 * i, i == 0 ? 0 : kFreeSect);
  auto sector = [&](size_t i) { return S * (1 + i); };
  f.fat_offset = sector(0);
  f.dir_offset = sector(1);
  f.first_data_sector = first_data;
  for (size_t i = 0; i < 128; ++i) f.Put32(f.fat_offset + 4 * i, kFreeSect);
  f.Put32(f.fat_offset + 0, kFatSect);
  f.Put32(f.fat_offset + 4, kEndOfChain);
  if (f.mini) f.Put32(f.fat_offset + 8, kEndOfChain);
  for (size_t i = 0; i < data_sectors; ++i)
    f.Put32(f.fat_offset + 4 * (first_data + i),
            i + 1 < data_sectors ? static_cast<uint32_t>(first_data + i + 1) : kEndOfChain);
  // Directory: root, the stream, two empty entries.
  for (int i = 0; i < 4; ++i) {
    size_t at = f.Entry(i);
    uint32_t none = kNoStream;
    std::memcpy(&b[at + 68], &none, 4);
    std::memcpy(&b[at + 72], &none, 4);
    std::memcpy(&b[at + 76], &none, 4);
  }
  if (f.mini) {
    PutEntry(b, f.Entry(0), "Root Entry", 5, 1, static_cast<uint32_t>(first_data),
             static_cast<uint32_t>(mini_sectors * 64));
    PutEntry(b, f.Entry(1), name, 2, kNoStream, 0, static_cast<uint32_t>(content.size()));
    f.minifat_offset = sector(2);
    for (size_t i = 0; i < 128; ++i) f.Put32(f.minifat_offset + 4 * i, kFreeSect);
    for (size_t i = 0; i < mini_sectors; ++i)
      f.Put32(f.minifat_offset + 4 * i, i + 1 < mini_sectors ? static_cast<uint32_t>(i + 1) : kEndOfChain);
  } else {
    PutEntry(b, f.Entry(0), "Root Entry", 5, 1, kEndOfChain, 0);
    PutEntry(b, f.Entry(1), name, 2, kNoStream, static_cast<uint32_t>(first_data),
             static_cast<uint32_t>(content.size()));
  }
  if (!content.empty()) std::memcpy(&b[sector(first_data)], content.data(), content.size());
  return f;
}

}  // namespace qvtest
