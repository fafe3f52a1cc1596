// An in-memory output file for the DWF toolkit's and filter's tests: it
// takes at most a given number of bytes (then refuses them) and seeks like
// a file, so that sizes written later can be patched.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

namespace dwftest {

// An in-memory file: takes at most `limit` bytes, seeks like a file.
class MemoryFile : public std::streambuf {
 public:
  explicit MemoryFile(std::string* out, size_t limit = SIZE_MAX) : m_out(out), m_limit(limit) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    if (m_pos >= m_limit) return traits_type::eof();
    if (m_pos < m_out->size())
      (*m_out)[m_pos] = traits_type::to_char_type(c);
    else
      m_out->push_back(traits_type::to_char_type(c));
    ++m_pos;
    return c;
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? off_type(m_pos)
                                                                                     : off_type(m_out->size());
    if (base + off < 0 || size_t(base + off) > m_out->size()) return pos_type(off_type(-1));
    m_pos = size_t(base + off);
    return pos_type(off_type(m_pos));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  std::string* m_out;
  size_t m_limit;
  size_t m_pos = 0;
};

}  // namespace dwftest
