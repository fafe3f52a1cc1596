// The DWF reader's input buffers: the file's own get area under a stack of
// pushed sources, and the expansion of compressed blocks token by token.
#include "dwf_source.h"

#include <algorithm>
#include <cstring>

#include "model3d/errors.h"

namespace dwf {

namespace {
// Supplies the reader with bytes from a file, from memory pushed in front of it, or from an
// expanded block. PushSource saves the current get area on a stack, and that area goes on where it
// stopped once the pushed one is used up. The decoder pushes its expanded tokens the same way and
// takes the packed bytes with RawByte from the area below. Reads that find no bytes left land in
// underflow, which asks for the next token or refills the file area. A format fault is kept in
// m_error and shows as the end of the input.
constexpr size_t kFileArea = 65536;
constexpr size_t kChunkSize = 544;       // 15 + 255 literals, 18 + 255 copied
constexpr uint16_t kPresetLength = 12415;  // where a block's history starts (0.23 and later)
}  // namespace

// --- Pushed sources ----------------------------------------------------------

CDwfSourceBuffer::CDwfSourceBuffer() = default;

CDwfSourceBuffer::CDwfSourceBuffer(std::unique_ptr<std::streambuf> file) : m_file(std::move(file)) {}

CDwfSourceBuffer::~CDwfSourceBuffer() {
  m_stack.clear();
  m_file.reset();
}

bool CDwfSourceBuffer::Open(const char* path) {
  auto file = std::make_unique<std::filebuf>();
  if (!path || !file->open(path, std::ios::in | std::ios::binary)) return false;
  m_file = std::move(file);
  m_area_end = 0;
  m_stack.clear();
  setg(nullptr, nullptr, nullptr);
  return true;
}

// The bytes are not copied: they must stay alive and unchanged until they have been read. The cast
// is needed for setg; nothing is written through the pointer.
void CDwfSourceBuffer::PushSource(const char* start, size_t length) {
  m_stack.push_back(Entry{eback(), gptr(), egptr()});
  char* p = const_cast<char*>(start);
  setg(p, p, p + length);
}

bool CDwfSourceBuffer::Fill() {
  for (;;) {
    if (gptr() < egptr()) return true;
    if (!m_stack.empty()) {
      const Entry e = m_stack.back();
      m_stack.pop_back();
      setg(e.start, e.next, e.end);
      // The file's own area is current again: no put-back byte is in use.
      if (m_stack.empty()) ClearPutBack();
      continue;
    }
    if (!m_file) return false;
    if (m_area.empty()) m_area.resize(kFileArea);
    const std::streamsize n = m_file->sgetn(m_area.data(), static_cast<std::streamsize>(m_area.size()));
    if (n <= 0) return false;
    m_area_end += n;
    setg(m_area.data(), m_area.data(), m_area.data() + n);
    return true;
  }
}

// Calls Fill rather than underflow, so that the decoder gets packed bytes and does not ask itself
// for expanded ones. The end is -1, while a byte of 0xFF comes out as 255.
int CDwfSourceBuffer::RawByte() {
  if (gptr() >= egptr() && !Fill()) return -1;
  const int c = static_cast<unsigned char>(*gptr());
  gbump(1);
  return c;
}

CDwfSourceBuffer::int_type CDwfSourceBuffer::underflow() {
  if (!Fill()) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

CDwfSourceBuffer::int_type CDwfSourceBuffer::pbackfail(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    if (gptr() > eback()) {
      gbump(-1);
      return traits_type::not_eof(c);
    }
    return traits_type::eof();
  }
  if (gptr() > eback() && gptr()[-1] == traits_type::to_char_type(c)) {
    gbump(-1);
    return c;
  }
  // No room (or another byte): the byte becomes a source of its own.
  m_put_back.push_back(traits_type::to_char_type(c));
  PushSource(&m_put_back.back(), 1);
  return c;
}

CDwfSourceBuffer::pos_type CDwfSourceBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                     std::ios_base::openmode which) {
  if (!m_file) return pos_type(off_type(-1));
  if (off == 0 && dir == std::ios_base::cur) {
    // The position is that of the file's own area, at the bottom of the stack: with the area
    // ending at 65536 and 100 bytes unread it is 65436. Pushed bytes do not count.
    const Entry bottom = m_stack.empty() ? Entry{eback(), gptr(), egptr()} : m_stack.front();
    return pos_type(off_type(m_area_end - (bottom.end - bottom.next)));
  }
  // The file buffer stands at the end of the area, ahead of the reader, so a relative move is
  // first turned into an absolute one.
  if (dir == std::ios_base::cur) {
    const pos_type here = seekoff(0, std::ios_base::cur, which);
    return seekpos(pos_type(off_type(here) + off), which);
  }
  const pos_type at = m_file->pubseekoff(off, dir, std::ios_base::in);
  m_stack.clear();
  m_put_back.clear();
  setg(nullptr, nullptr, nullptr);
  m_area_end = at == pos_type(off_type(-1)) ? 0 : static_cast<int64_t>(off_type(at));
  return at;
}

CDwfSourceBuffer::pos_type CDwfSourceBuffer::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

int64_t CDwfSourceBuffer::FileSize() {
  if (!m_file) return -1;
  const pos_type end = m_file->pubseekoff(0, std::ios_base::end, std::ios_base::in);
  // The next Fill goes on reading from here, so the file has to return to the end of the area.
  m_file->pubseekpos(pos_type(off_type(m_area_end)), std::ios_base::in);
  return end == pos_type(off_type(-1)) ? -1 : static_cast<int64_t>(off_type(end));
}

// --- Compressed blocks --------------------------------------------------------

CDwfLzSourceBuffer::~CDwfLzSourceBuffer() {
  m_history.clear();
  m_chunk.clear();
}

bool CDwfLzSourceBuffer::StartDecompression() {
  // Tokens of a block inside a block would overwrite the chunk being read.
  if (m_decompressing) {
    m_error = model3d::kIllegalFormat;
    return false;
  }
  if (m_history.empty()) {
    m_history.resize(65536);
    m_chunk.resize(kChunkSize);
  }
  // No preset dictionary is held: the history starts zero-filled, and a
  // match reaching before the block's own output is refused.
  std::fill(m_history.begin(), m_history.end(), 0);
  m_position = m_version >= 0.23f ? kPresetLength : 0;
  m_wrapped = false;
  m_block_output = 0;
  m_decompressing = true;
  return DecodeToken();
}

// m_position runs round the 65536 bytes of history; the output count stops there, since no match
// can reach further back.
void CDwfLzSourceBuffer::Append(uint8_t byte) {
  m_history[m_position] = byte;
  ++m_position;
  if (m_position == 0) m_wrapped = true;
  if (m_block_output < 65536) ++m_block_output;
}

// The low four bits count literals, the high four the copied bytes less 3, and 15 in either adds a
// further byte. 0x25 means 5 literals and then 5 copied bytes; a zero byte followed by "}" ends
// the block. False without m_error means that the input ran out.
bool CDwfLzSourceBuffer::DecodeToken() {
  const int t = RawByte();
  if (t < 0) return false;
  if (t == 0) {
    const int close = RawByte();
    m_decompressing = false;
    if (close < 0) return false;
    if (close != '}') {
      m_error = model3d::kIllegalFormat;
      return false;
    }
    return true;
  }
  size_t n = 0;
  uint32_t literals = static_cast<uint32_t>(t) & 15;
  if (literals == 15) {
    const int extra = RawByte();
    if (extra < 0) return false;
    literals += static_cast<uint32_t>(extra);
  }
  for (uint32_t k = 0; k < literals; ++k) {
    const int b = RawByte();
    if (b < 0) return false;
    m_chunk[n++] = static_cast<char>(b);
    Append(static_cast<uint8_t>(b));
  }
  if (t >> 4) {
    uint32_t length = (static_cast<uint32_t>(t) >> 4) + 3;
    if (length == 18) {
      const int extra = RawByte();
      if (extra < 0) return false;
      length += static_cast<uint32_t>(extra);
    }
    const int lo = RawByte();
    const int hi = lo < 0 ? -1 : RawByte();
    if (hi < 0) return false;
    const uint32_t offset = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 8);
    uint16_t source;
    if (m_version >= 0.23f) {
      // The offset counts back from the last byte written, which is 0. After 5 bytes of output, 4
      // is the first of them and 5 is refused.
      if (offset + 1 > m_block_output) {
        m_error = model3d::kIllegalFormat;
        return false;
      }
      source = static_cast<uint16_t>(m_position - offset - 1);
    } else {
      // Before 0.23 the offset is an absolute place in the history until that has wrapped; from
      // then on it counts from m_position, the oldest byte held.
      source = static_cast<uint16_t>(m_wrapped ? offset + m_position : offset);
    }
    // Goes byte by byte because source and target may overlap: from version 0.23 on, offset 0 with
    // length 5 repeats the last byte five times.
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t b = m_history[static_cast<uint16_t>(source + i)];
      m_chunk[n++] = static_cast<char>(b);
      Append(b);
    }
  }
  PushSource(m_chunk.data(), n);
  return true;
}

CDwfLzSourceBuffer::int_type CDwfLzSourceBuffer::underflow() {
  for (;;) {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (m_error) return traits_type::eof();
    if (m_stack.empty()) return Fill() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    // A used-up chunk gives way to the next token; any other area to the
    // one below it.
    const bool chunk = m_decompressing && !m_chunk.empty() && eback() == m_chunk.data();
    const Entry e = m_stack.back();
    m_stack.pop_back();
    setg(e.start, e.next, e.end);
    if (m_stack.empty()) ClearPutBack();
    // The used chunk must be off the stack by now: DecodeToken reads from the area under it and
    // writes over m_chunk.
    if (chunk && !DecodeToken()) return traits_type::eof();
  }
}

}  // namespace dwf
