// The toolkit's file buffer, history, moniker, compressor and decoder.
#include "dwf/toolkit.h"

#include <algorithm>
#include <cstring>

WT_File::WT_File(const char* path) {
  // A null path or a failed open leaves the buffer closed, which is_open_for_output reports.
  if (path) open(path, std::ios::out | std::ios::binary | std::ios::trunc);
}

WT_File::~WT_File() = default;

// Positions are taken modulo the ring size, so a size of zero becomes one.
WT_FIFO::WT_FIFO(size_t size) : m_ring(size ? size : 1, 0) {}

void WT_FIFO::clear(uint32_t start_position) {
  std::fill(m_ring.begin(), m_ring.end(), 0);
  m_position = start_position;
}

void WT_Compressed_Data_Moniker::bytes(uint8_t* out) {
  out[0] = '{';
  out[1] = out[2] = out[3] = out[4] = 0;
  // The opcode is stored low byte first: 0x23, then 0x01.
  out[5] = kOpcode & 0xFF;
  out[6] = kOpcode >> 8;
}

// --- Compressor ------------------------------------------------------------------

namespace {

// A token's high four bits hold the match length less 3, with 0 meaning no match, so 4 is the
// shortest length it can express. The value 15 means 18 plus a further byte, hence at most 273.
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 18 + 255;
constexpr size_t kMaxLiterals = 15 + 255;
constexpr size_t kHashBits = 15;
constexpr int kChainDepth = 4;
// Positions inside a match entered in the hash chains.
constexpr size_t kMatchInserts = 8;

// Reads four bytes, so callers check that many remain. The shift leaves 15 bits, an index into
// m_head.
inline uint32_t Hash4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

// The history is capped at 65535 so that a distance less one fits the token's two offset bytes.
WT_LZ_Compressor::WT_LZ_Compressor(std::streambuf* target, size_t history_size)
    : m_target(target), m_history_size(std::min<size_t>(history_size ? history_size : 65536, 65535)) {}

WT_LZ_Compressor::~WT_LZ_Compressor() = default;

void WT_LZ_Compressor::Put(const void* bytes, size_t n) {
  // The first failure sticks until the next start: later output is dropped and the calls go on
  // returning the error.
  if (m_error) return;
  if (!m_target || m_target->sputn(static_cast<const char*>(bytes), static_cast<std::streamsize>(n)) !=
                       static_cast<std::streamsize>(n))
    m_error = 1;
}

int WT_LZ_Compressor::start() {
  m_data.clear();
  // Room for what Slide keeps and the look-ahead, so appends do not move it.
  m_data.reserve((size_t{1} << 20) + 2 * m_history_size + 8192);
  m_base = m_cursor = m_literal_from = 0;
  m_head.assign(size_t{1} << kHashBits, -1);
  // With one slot more than the history, a position within reach still has its own link; the
  // position that would overwrite it lies beyond the cursor.
  m_chain.assign(m_history_size + 1, -1);
  m_error = 0;
  m_open = true;
  uint8_t moniker[WT_Compressed_Data_Moniker::kSize];
  WT_Compressed_Data_Moniker::bytes(moniker);
  Put(moniker, sizeof moniker);
  return m_error;
}

int WT_LZ_Compressor::compress(int count, const void* bytes) {
  if (!m_open) start();
  if (count > 0) {
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    // Writers hand over a few bytes at a time: appended one by one.
    if (count <= 16) {
      for (int i = 0; i < count; ++i) m_data.push_back(b[i]);
    } else {
      m_data.insert(m_data.end(), b, b + count);
    }
    // Input is gathered until 4096 bytes await encoding, so a refused write may show up in a later
    // call than the one that supplied the bytes.
    if (m_data.size() - (m_cursor - m_base) >= 4096) Encode(false);
  }
  return m_error;
}

int WT_LZ_Compressor::stop() {
  // Stopping without any data still writes a complete, empty block.
  if (!m_open) start();
  Encode(true);
  const uint8_t end[2] = {0, '}'};
  Put(end, 2);
  m_open = false;
  m_data.clear();
  m_data.shrink_to_fit();
  return m_error;
}

// 20 literals and a match of 30 at distance 100 give 0xFF, 5, the 20 bytes, 12, then 99 and 0 for
// the offset. At least one of the two counts must be non-zero, since a token byte of 0 ends the
// block.
void WT_LZ_Compressor::EmitToken(size_t literal_start, size_t literal_count, size_t match_length,
                                 uint32_t distance) {
  m_out.clear();
  const size_t nibble = match_length ? std::min<size_t>(match_length - 3, 15) : 0;
  m_out.push_back(static_cast<uint8_t>(std::min<size_t>(literal_count, 15) | (nibble << 4)));
  if (literal_count >= 15) m_out.push_back(static_cast<uint8_t>(literal_count - 15));
  const uint8_t* lit = m_data.data() + (literal_start - m_base);
  m_out.insert(m_out.end(), lit, lit + literal_count);
  if (match_length) {
    if (match_length >= 18) m_out.push_back(static_cast<uint8_t>(match_length - 18));
    const uint32_t offset = distance - 1;
    m_out.push_back(static_cast<uint8_t>(offset & 0xFF));
    m_out.push_back(static_cast<uint8_t>(offset >> 8));
  }
  Put(m_out.data(), m_out.size());
}

void WT_LZ_Compressor::Encode(bool final) {
  const size_t end = m_base + m_data.size();
  // Without the final call, keep a longest match's worth of look-ahead.
  const size_t limit = final ? end : (end > kMaxMatch + kMinMatch ? end - kMaxMatch - kMinMatch : 0);
  while (m_cursor < limit && !m_error) {
    size_t best_length = 0, best_distance = 0;
    const uint8_t* here = m_data.data() + (m_cursor - m_base);
    const size_t available = end - m_cursor;
    if (available >= kMinMatch) {
      const uint32_t h = Hash4(here);
      int64_t candidate = m_head[h];
      const size_t max_length = std::min(available, kMaxMatch);
      for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
        const size_t distance = m_cursor - static_cast<size_t>(candidate);
        // Links lead to ever older positions, so the first one out of reach or already dropped
        // from m_data ends the search.
        if (distance > m_history_size || static_cast<size_t>(candidate) < m_base) break;
        // The source may run on into the bytes being matched; the decoder's byte-by-byte copy
        // reproduces such an overlap.
        const uint8_t* there = m_data.data() + (static_cast<size_t>(candidate) - m_base);
        size_t n = 0;
        while (n < max_length && there[n] == here[n]) ++n;
        // Only a longer match replaces the best, so among equal lengths the nearest wins.
        if (n > best_length) {
          best_length = n;
          best_distance = distance;
          if (n == max_length) break;
        }
        candidate = m_chain[static_cast<size_t>(candidate) % m_chain.size()];
      }
      // Entered after the search, so a position cannot match itself.
      m_chain[m_cursor % m_chain.size()] = m_head[h];
      m_head[h] = static_cast<int64_t>(m_cursor);
    }
    if (best_length < kMinMatch) {
      ++m_cursor;
      // The count byte reaches no further than 270 literals, so a longer run is split into tokens
      // without a match.
      if (m_cursor - m_literal_from == kMaxLiterals) {
        EmitToken(m_literal_from, kMaxLiterals, 0, 0);
        m_literal_from = m_cursor;
      }
      continue;
    }
    EmitToken(m_literal_from, m_cursor - m_literal_from, best_length, static_cast<uint32_t>(best_distance));
    // Enter the matched positions in the hash chains.
    for (size_t i = 1; i < best_length && i <= kMatchInserts; ++i) {
      const size_t p = m_cursor + i;
      if (end - p < kMinMatch) break;
      const uint32_t h = Hash4(m_data.data() + (p - m_base));
      m_chain[p % m_chain.size()] = m_head[h];
      m_head[h] = static_cast<int64_t>(p);
    }
    m_cursor += best_length;
    m_literal_from = m_cursor;
  }
  if (final && m_cursor > m_literal_from) {
    EmitToken(m_literal_from, m_cursor - m_literal_from, 0, 0);
    m_literal_from = m_cursor;
  }
  Slide();
}

void WT_LZ_Compressor::Slide() {
  // Keep one history of bytes before the pending literals.
  const size_t keep_from = std::min(m_literal_from, m_cursor > m_history_size ? m_cursor - m_history_size : 0);
  // Bytes are dropped only once more than 1 MiB can go, which keeps the costly move of the
  // remainder rare. The hash tables hold absolute positions and need no adjustment; Encode rejects
  // those below m_base.
  if (keep_from > m_base + (size_t{1} << 20)) {
    m_data.erase(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(keep_from - m_base));
    m_base = keep_from;
  }
}

// --- Decoder ---------------------------------------------------------------------

CDwfLzDecoder::CDwfLzDecoder(float version) : m_version(version), m_history(65536) { Restart(); }

void CDwfLzDecoder::Restart() {
  m_history.clear(m_version >= 0.23f ? WT_LZ_Compressor::kPresetLength : 0);
  m_wrapped = false;
}

void CDwfLzDecoder::Append(uint8_t byte, std::vector<uint8_t>* out) {
  out->push_back(byte);
  m_history.push(byte);
  // Set when the position reaches a multiple of 65,536; older files read their offsets differently
  // from then on.
  if ((m_history.position() & 0xFFFF) == 0) m_wrapped = true;
}

// *at advances only when the token is complete. On -1, literals of a token with a truncated match
// may already be in out and in the history.
int CDwfLzDecoder::DecodeToken(const uint8_t* data, size_t size, size_t* at, std::vector<uint8_t>* out) {
  size_t i = *at;
  auto next = [&](uint32_t* v) {
    if (i >= size) return false;
    *v = data[i++];
    return true;
  };
  uint32_t t = 0;
  if (!next(&t)) return -1;
  if (t == 0) {
    uint32_t close = 0;
    if (!next(&close) || close != '}') return -1;
    *at = i;
    return 0;
  }
  uint32_t literals = t & 15, extra = 0;
  if (literals == 15) {
    if (!next(&extra)) return -1;
    literals += extra;
  }
  // Checked before the copy, so a short literal run appends nothing.
  if (size - i < literals) return -1;
  for (uint32_t k = 0; k < literals; ++k) Append(data[i++], out);
  if (t >> 4) {
    uint32_t length = (t >> 4) + 3;
    if (length == 18) {
      if (!next(&extra)) return -1;
      length += extra;
    }
    uint32_t lo = 0, hi = 0;
    if (!next(&lo) || !next(&hi)) return -1;
    const uint32_t offset = lo | (hi << 8);
    // Taken after the literals and before the copy, as offsets count from there. In the newer
    // rule, position 12435 and offset 99 give source 12335; a result below zero wraps and is
    // masked when read.
    const uint32_t position = m_history.position() & 0xFFFF;
    uint32_t source;
    if (m_version >= 0.23f)
      source = position - offset - 1;
    else
      source = m_wrapped ? offset + position : offset;
    // Each byte is pushed before the next is read, so a match may overlap its own output: distance
    // 1 and length 5 after "a" append "aaaaa".
    for (uint32_t k = 0; k < length; ++k) Append(m_history.at((source + k) & 0xFFFF), out);
  }
  *at = i;
  return 1;
}

int CDwfLzDecoder::DecodeBlock(const uint8_t* data, size_t size, size_t* at, std::vector<uint8_t>* out) {
  // Each block starts from a fresh history, so blocks decode independently of one another.
  Restart();
  for (;;) {
    const int r = DecodeToken(data, size, at, out);
    if (r <= 0) return r;
  }
}
