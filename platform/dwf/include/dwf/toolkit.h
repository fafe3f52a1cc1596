// The DWF toolkit classes the filter carries: the output file buffer, the
// 65,536-byte history, the compressed-data moniker and the LZ compressor
// that writes compressed blocks ("{", size 0, opcode 0x0123, tokens, 0, "}").
// The decoder of those blocks lives here too, for both history rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#define DWF_TOOLKIT_API __attribute__((visibility("default")))

// A binary output file: created or emptied at construction.
class DWF_TOOLKIT_API WT_File : public std::filebuf {
 public:
  explicit WT_File(const char* path);
  ~WT_File() override;
  bool is_open_for_output() const { return is_open(); }
};

// The history ring of compressed data: 65,536 bytes by default.
class DWF_TOOLKIT_API WT_FIFO {
 public:
  explicit WT_FIFO(size_t size = 65536);
  void clear(uint32_t start_position);
  void push(uint8_t byte) {
    m_ring[m_position % m_ring.size()] = byte;
    ++m_position;
  }
  uint8_t at(uint32_t position) const { return m_ring[position % m_ring.size()]; }
  uint32_t position() const { return m_position; }
  size_t size() const { return m_ring.size(); }

 private:
  std::vector<uint8_t> m_ring;
  uint32_t m_position = 0;
};

// The 7 bytes that open a compressed block.
class DWF_TOOLKIT_API WT_Compressed_Data_Moniker {
 public:
  static constexpr uint16_t kOpcode = 0x0123;
  static constexpr size_t kSize = 7;
  // The moniker's bytes into out (7 bytes).
  static void bytes(uint8_t* out);
};

// Greedy LZ compressor writing compressed blocks to its target.  Matches
// refer only to bytes of the block being written, so any preset history a
// reader loads decodes the block alike.
class DWF_TOOLKIT_API WT_LZ_Compressor {
 public:
  // The history position a block starts from (after the preset dictionary).
  static constexpr uint32_t kPresetLength = 12415;

  explicit WT_LZ_Compressor(std::streambuf* target, size_t history_size = 65536);
  ~WT_LZ_Compressor();
  WT_LZ_Compressor(const WT_LZ_Compressor&) = delete;
  WT_LZ_Compressor& operator=(const WT_LZ_Compressor&) = delete;

  // Writes the moniker and resets the history; 0 or an error.
  int start();
  // Consumes the bytes; 0, or non-zero when the target refused output.
  int compress(int count, const void* bytes);
  // Writes what is pending, the end token and "}"; 0 or an error.
  int stop();

 private:
  void Encode(bool final);
  void EmitToken(size_t literal_start, size_t literal_count, size_t match_length, uint32_t distance);
  void Put(const void* bytes, size_t n);
  void Slide();

  std::streambuf* m_target;
  size_t m_history_size;
  std::vector<uint8_t> m_data;  // bytes of the block, from m_base on
  size_t m_base = 0;            // absolute index of m_data[0]
  size_t m_cursor = 0;          // absolute index of the next byte to encode
  size_t m_literal_from = 0;    // absolute index of the first pending literal
  std::vector<int64_t> m_head;  // hash -> last absolute position
  std::vector<int64_t> m_chain;  // position % history -> previous position
  std::vector<uint8_t> m_out;
  bool m_open = false;
  int m_error = 0;
};

// Decodes compressed blocks token by token.  Version 0.23 and later: the
// history starts at kPresetLength and offsets count back from the
// position; older files: offsets are history positions, advanced by the
// position once the history has wrapped.
class DWF_TOOLKIT_API CDwfLzDecoder {
 public:
  explicit CDwfLzDecoder(float version);
  void Restart();
  // Decodes one token from data[*at...]; appends its bytes to out.  Returns
  // 1 for a token, 0 for the end token (with its "}" consumed), -1 when the
  // data end inside the token or the "}" is missing.
  int DecodeToken(const uint8_t* data, size_t size, size_t* at, std::vector<uint8_t>* out);
  // A whole block after its moniker: 0, or -1 on truncated or bad data.
  int DecodeBlock(const uint8_t* data, size_t size, size_t* at, std::vector<uint8_t>* out);

 private:
  float m_version;
  WT_FIFO m_history;
  bool m_wrapped = false;
  void Append(uint8_t byte, std::vector<uint8_t>* out);
};
