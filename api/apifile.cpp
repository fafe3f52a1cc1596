// The text-file script functions: input files read token by token or line
// by line, output files written line by line.  A script gets the numbers
// of files this library opened for it, never a descriptor of the process,
// so any other value fails as the call's read, write or close error.  The
// sharing modes are advisory locks (flock): an input is shared, an output
// exclusive.  An output is written into a temporary file beside it that
// replaces it only when closed after every write succeeded, so a failed
// write never leaves a half file (the file stays empty, as it was opened).
// These functions do not clear the global record first.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "ole/bstr.h"
#include "scriptfn.h"
#include "textfile.h"

namespace cmdlib {

int32_t ReadTextToken(ByteSource& in, std::string* token) {
  token->clear();
  while (token->size() < kMaxTextPiece) {
    unsigned char c = 0;
    const int got = in.Next(&c);
    if (got < 0) return E_FAIL;
    if (got == 0) break;
    if (c == ' ' || c == '\r' || c == '\n') {
      if (token->empty()) continue;
      break;
    }
    token->push_back(static_cast<char>(c));
  }
  return token->empty() ? -1 : 0;
}

int32_t ReadTextLine(ByteSource& in, std::string* line) {
  line->clear();
  while (line->size() < kMaxTextPiece) {
    unsigned char c = 0;
    const int got = in.Next(&c);
    if (got < 0) return E_FAIL;
    if (got == 0) return -1;
    if (c == '\r') continue;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  return 0;
}

}  // namespace cmdlib

namespace {

using namespace cmdlib;

constexpr int32_t kMsgCloseFile = 21;
constexpr int32_t kMsgOpenFile = 22;
constexpr int32_t kMsgReadFile = 23;
constexpr int32_t kMsgWriteFile = 24;
constexpr size_t kOutputBuffer = 64 * 1024;

class OpenFile final : public ByteSource {
 public:
  OpenFile(int fd, bool output) : fd_(fd), output_(output) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
    if (temp_fd_ >= 0) close(temp_fd_);
    if (!temp_path_.empty()) unlink(temp_path_.c_str());
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool output() const { return output_; }

  int Next(unsigned char* byte) override {
    if (pos_ == len_) {
      ssize_t n;
      do n = read(fd_, buffer_, sizeof buffer_);
      while (n < 0 && errno == EINTR);
      if (n < 0) return -1;
      if (n == 0) return 0;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
    }
    *byte = buffer_[pos_++];
    return 1;
  }

  // The output's temporary file beside the path, with the mode a new file
  // would get.
  bool StartOutput(const std::string& path) {
    path_ = path;
    std::string temp = path + ".XXXXXX";
    temp_fd_ = mkstemp(temp.data());
    if (temp_fd_ < 0) return false;
    temp_path_ = temp;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(temp_fd_, 0666 & ~mask);
    return true;
  }
  bool Write(const char* bytes, size_t n) {
    if (failed_) return false;
    pending_.append(bytes, n);
    if (pending_.size() >= kOutputBuffer && !Flush()) failed_ = true;
    return !failed_;
  }
  // Flushes, then puts the temporary file in the output's place.
  bool Commit() {
    if (failed_ || !Flush() || fsync(temp_fd_) != 0) return false;
    if (close(temp_fd_) != 0) {
      temp_fd_ = -1;
      return false;
    }
    temp_fd_ = -1;
    if (rename(temp_path_.c_str(), path_.c_str()) != 0) return false;
    temp_path_.clear();
    return true;
  }

 private:
  bool Flush() {
    size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t n = write(temp_fd_, pending_.data() + done, pending_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    pending_.clear();
    return true;
  }

  int fd_;
  bool output_;
  unsigned char buffer_[8192];
  size_t pos_ = 0, len_ = 0;
  std::string path_, temp_path_, pending_;
  int temp_fd_ = -1;
  bool failed_ = false;
};

// The files a script opened, by the number it was given (never 0 or -1).
struct Files {
  std::map<int32_t, std::unique_ptr<OpenFile>> open;
  int32_t next = 1;
  int32_t Add(std::unique_ptr<OpenFile> file) {
    while (next == 0 || next == -1 || open.count(next)) ++next;
    const int32_t id = next++;
    open[id] = std::move(file);
    return id;
  }
  OpenFile* Find(int32_t id, bool output) {
    auto it = open.find(id);
    return it != open.end() && it->second->output() == output ? it->second.get() : nullptr;
  }
};
// Files left open when the library is unloaded are closed; an unclosed
// output keeps its emptied file.
Files g_files;

bool PathOf(BSTR name, std::string* path) { return ScriptPath(name, path) && !path->empty(); }

int32_t Failed(int32_t category, int32_t message, int32_t result) {
  Fail(category, message);
  return result;
}

// The string result: the old string freed, the bytes as they were read.
void SetString(BSTR* result, const std::string& text) {
  if (!result) return;
  SysFreeString(*result);
  *result = qv::ole::AnsiBstr(text.data(), text.size());
}

template <typename Reader>
int32_t ReadInto(int32_t file, BSTR* result, Reader reader) {
  OpenFile* f = g_files.Find(file, false);
  if (!f) return Failed(1, kMsgReadFile, E_FAIL);
  std::string text;
  const int32_t r = reader(*f, &text);
  if (r == E_FAIL) return Failed(1, kMsgReadFile, E_FAIL);
  SetString(result, text);
  return r;
}

}  // namespace

CMDLIB_API int32_t CMDLIB_CALL QVWOpenInput(BSTR file_path) {
  std::string path;
  if (!PathOf(file_path, &path)) return Failed(1, kMsgInvalidArguments, 0);
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Failed(1, kMsgOpenFile, 0);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed(1, kMsgOpenFile, -1);
  // Others may read but not write while it is open.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    close(fd);
    return Failed(1, kMsgOpenFile, -1);
  }
  return g_files.Add(std::make_unique<OpenFile>(fd, false));
}

CMDLIB_API int32_t CMDLIB_CALL QVWReadInputToken(int32_t file, BSTR* result) {
  return ReadInto(file, result, ReadTextToken);
}

CMDLIB_API int32_t CMDLIB_CALL QVWReadInput(int32_t file, BSTR* result) { return ReadInto(file, result, ReadTextLine); }

CMDLIB_API HRESULT CMDLIB_CALL QVWCloseInput(int32_t file) {
  if (!g_files.Find(file, false)) return Failed(10, kMsgCloseFile, E_FAIL);
  g_files.open.erase(file);
  return 0;
}

CMDLIB_API int32_t CMDLIB_CALL QVWOpenOutput(BSTR file_path) {
  std::string path;
  if (!PathOf(file_path, &path)) return Failed(10, kMsgInvalidArguments, E_FAIL);
  // Created, held exclusively while the script writes, then emptied (a
  // file that someone else holds is left as it is).
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Failed(10, kMsgOpenFile, E_FAIL);
  auto file = std::make_unique<OpenFile>(fd, true);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0 || !file->StartOutput(path))
    return Failed(10, kMsgOpenFile, -1);
  return g_files.Add(std::move(file));
}

CMDLIB_API HRESULT CMDLIB_CALL QVWWriteOutput(int32_t file, BSTR text) {
  OpenFile* f = g_files.Find(file, true);
  // Every byte of the text, NULs included, then the line end.
  std::string bytes = text ? std::string(reinterpret_cast<const char*>(text), SysStringByteLen(text)) : std::string();
  bytes += "\r\n";
  if (!f || !f->Write(bytes.data(), bytes.size())) return Failed(10, kMsgWriteFile, E_FAIL);
  return 0;
}

CMDLIB_API HRESULT CMDLIB_CALL QVWCloseOutput(int32_t file) {
  OpenFile* f = g_files.Find(file, true);
  if (!f) return Failed(10, kMsgCloseFile, E_FAIL);
  const bool committed = f->Commit();
  g_files.open.erase(file);
  return committed ? 0 : Failed(10, kMsgCloseFile, E_FAIL);
}
