// Profile (INI) files with Win32 semantics.
#include "win/profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "win/system.h"

namespace {

// Reads and changes INI files by loading the whole file into a list of classified lines, working
// on that list, and writing all of it back. Nothing is cached between calls, so a change made by
// another program is seen at the next read. Lines that are not touched keep their text, comments
// and order, because Write puts out the stored text and not the parsed fields. A writer holds the
// process mutex and then a lock on the folder from its read to its write. The mutex also guards
// the settings folder and is not recursive.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// Guarded by Lock. An empty string means that no folder was set and DefaultFolder applies.
std::string& SettingsFolderRef() {
  static std::string folder;
  return folder;
}

// A fixed set, so the locale plays no part and bytes above 0x7F can be passed as plain char.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// One line of a profile file, classified once when the file is read.
struct Line {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string text;   // the line as it stands, without its end of line
  std::string name;   // section name or key
  std::string value;  // key value, trimmed
};

// Blank lines and ';' comments stay kOther with just their text. The first '=' splits key from
// value, so " Key = a=b " gives the name "Key" and the value "a=b".
Line Classify(std::string text) {
  Line l;
  l.text = std::move(text);
  std::string t = Trim(l.text);
  if (t.empty() || t[0] == ';') return l;
  if (t[0] == '[') {
    auto close = t.find(']');
    l.kind = Line::kSection;
    // For "[abc]" the bracket is at 4, so 3 characters are taken from position 1. Without a
    // closing bracket the rest of the line is the name.
    l.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return l;
  }
  l.kind = Line::kKey;
  auto eq = t.find('=');
  // With no '=' the whole trimmed line becomes the key name and the value stays empty.
  l.name = Trim(t.substr(0, eq));
  l.value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
  return l;
}

// The file in line order. Sections are not stored as such: one is the run of lines from its header
// to the next header. Indexes returned here go stale once lines are inserted or erased.
struct File {
  std::vector<Line> lines;
  bool exists = false;

  // Index of the section header, or -1.
  long FindSection(const char* section) const {
    // The first match wins, so a second section of the same name is not reached by name.
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == Line::kSection && Same(lines[i].name, section)) return static_cast<long>(i);
    return -1;
  }
  // One past the section's last line (the next header or the end).
  size_t SectionEnd(long header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines.size() && lines[i].kind != Line::kSection) ++i;
    return i;
  }
  // One past the section's last non-blank line.
  size_t SectionBodyEnd(long header) const {
    // With a header at 0, a key at 1, blanks at 2 and 3 and the next header at 4, SectionEnd gives
    // 4 and this gives 2. The result stays at least header + 1.
    size_t e = SectionEnd(header);
    while (e > static_cast<size_t>(header) + 1 && Trim(lines[e - 1].text).empty()) --e;
    return e;
  }
  long FindKey(long header, const char* key) const {
    for (size_t i = static_cast<size_t>(header) + 1, e = SectionEnd(header); i < e; ++i)
      if (lines[i].kind == Line::kKey && Same(lines[i].name, key)) return static_cast<long>(i);
    return -1;
  }
};

File Read(const std::string& path) {
  File f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  // Separates an empty file from one that could not be opened; both have no lines.
  f.exists = true;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the '\r' of a CRLF ending, so it is dropped here and files with either
    // line ending read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(Classify(std::move(line)));
  }
  return f;
}

// Writes the whole file with CRLF lines through a temporary file, so that a
// failure leaves the old file as it was.
bool Write(const std::string& path, const File& f) {
  std::string out;
  for (const Line& l : f.lines) {
    out += l.text;
    out += "\r\n";
  }
  // The temporary file sits beside the target so that rename stays on one file system and swaps
  // the file in a single step. mkstemp fills in the X's, so it needs a writable buffer ending in
  // NUL.
  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    // ENOENT here means that the folder is missing; folders are not created on this path.
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return false;
  }
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  struct stat st {};
  // mkstemp creates the file with mode 0600. The old file's mode is carried over so that replacing
  // it does not change who can read it; a new file gets 0644.
  if (stat(path.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  else fchmod(fd, 0644);
  bool ok = done == out.size() && ::close(fd) == 0;
  if (!ok || std::rename(name.data(), path.c_str()) != 0) {
    ::unlink(name.data());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// Held while a file is read, changed and put back: other programs changing
// a file of the same folder wait, so that no change is lost between one's
// reading and another's writing (in this program the mutex does that).
// Readers need no lock: a file is only ever replaced whole.
class FolderLock {
 public:
  // The folder is locked and not the file, because a rename gives the name a new file and a lock
  // on the old one would no longer meet later writers. When the folder cannot be opened no lock is
  // held.
  explicit FolderLock(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a.ini" locks ".", "/a.ini" locks "/", and "/x/a.ini" locks "/x".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    // Closing the descriptor gives up the flock.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// Strips one pair of matching quotes around a value, as the Win32 reader does.
std::string Unquote(const std::string& v) {
  // The length check keeps a value that is a single quote mark from counting as a pair.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

// Copies one text with Win32 truncation; returns the count copied.
DWORD CopyOut(const std::string& s, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // size includes the NUL. "hello" into 4 bytes gives "hel" and returns 3, so a result of size - 1
  // is the caller's hint that the text may be cut.
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies a list of texts as "a\0b\0\0"; when it does not fit, the list is cut
// and double-terminated and the result is size-2, as Win32 does.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // Handled apart because size - 2 below would wrap around to a huge count.
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  std::string all;
  for (const auto& s : items) {
    all += s;
    all += '\0';
  }
  // "ab" and "c" make 5 bytes and need 6 with the final NUL; the result is 5. An empty list writes
  // one NUL and returns 0.
  if (all.size() + 1 <= size) {
    std::memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    return all.empty() ? 0 : static_cast<DWORD>(all.size());
  }
  // With size 5 the same list is cut to "ab" and its NUL, then bytes 3 and 4 are zeroed and the
  // result is 3.
  std::memcpy(buffer, all.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

// The environment is read at each call, and a variable set to an empty text counts as not set.
std::string DefaultFolder() {
  if (const char* d = std::getenv("QV_SETTINGS_DIR"); d && *d) return d;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/quovalen";
  return ".";
}

std::string SystemSettingsFile() { return qv::win::SettingsFolder() + "/win.ini"; }

}  // namespace

namespace qv::win {

void SetSettingsFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(Lock());
  SettingsFolderRef() = folder;
}

std::string SettingsFolder() {
  std::lock_guard<std::mutex> g(Lock());
  return SettingsFolderRef().empty() ? DefaultFolder() : SettingsFolderRef();
}

// A bare name goes into the settings folder. A name with a separator is used as given, so
// "sub\a.ini" becomes "sub/a.ini" relative to the current directory.
std::string ProfilePath(LPCSTR file) {
  std::string f = file ? file : "";
  for (char& c : f)
    if (c == '\\') c = '/';
  if (f.find('/') == std::string::npos) return SettingsFolder() + "/" + f;
  return f;
}

}  // namespace qv::win

// One entry point for three queries: a null section lists section names, a null key lists the keys
// of the section, and otherwise one value is returned.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                              DWORD size, LPCSTR file) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return CopyOut("", buffer, size);
  }
  // Worked out before the guard below, since ProfilePath may take the same mutex through
  // SettingsFolder.
  std::string path = qv::win::ProfilePath(file);
  File f;
  {
    std::lock_guard<std::mutex> g(Lock());
    f = Read(path);
  }
  // Not an early return: with no lines, the code below yields the default or an empty list.
  if (!f.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  if (!section) {
    std::vector<std::string> names;
    for (const Line& l : f.lines)
      if (l.kind == Line::kSection) names.push_back(l.name);
    return CopyList(names, buffer, size);
  }
  long h = f.FindSection(section);
  if (!key) {
    std::vector<std::string> keys;
    if (h >= 0)
      for (size_t i = static_cast<size_t>(h) + 1, e = f.SectionEnd(h); i < e; ++i)
        if (f.lines[i].kind == Line::kKey) keys.push_back(f.lines[i].name);
    return CopyList(keys, buffer, size);
  }
  long k = h >= 0 ? f.FindKey(h, key) : -1;
  // A key that is present with an empty value returns "" and not the default.
  if (k >= 0) return CopyOut(Unquote(f.lines[static_cast<size_t>(k)].value), buffer, size);
  std::string d = default_value ? default_value : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return CopyOut(d, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
  // Passed as the default text, so getting it back means that the key was not found.
  char marker[] = "\x01\x02";
  char buf[64];
  GetPrivateProfileString(section, key, marker, buf, sizeof buf, file);
  if (std::strcmp(buf, marker) == 0) return static_cast<UINT>(default_value);
  const char* p = buf;
  while (IsSpace(*p)) ++p;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  // Unsigned, so long numbers wrap without undefined behaviour. Parsing stops at the first other
  // character: "12abc" gives 12, "abc" gives 0, and "-5" gives 0xFFFFFFFB.
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10u + static_cast<uint32_t>(*p++ - '0');
  return neg ? 0u - v : v;
}

// Returns the key lines whole, such as "a=1". Unlike GetPrivateProfileString it leaves quotes
// around values in place; comments and blank lines are left out.
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
  if (!section || !file) return CopyList({}, buffer, size);
  File f;
  {
    std::lock_guard<std::mutex> g(Lock());
    f = Read(qv::win::ProfilePath(file));
  }
  std::vector<std::string> body;
  long h = f.FindSection(section);
  if (h >= 0)
    for (size_t i = static_cast<size_t>(h) + 1, e = f.SectionEnd(h); i < e; ++i)
      if (f.lines[i].kind == Line::kKey) body.push_back(Trim(f.lines[i].text));
  return CopyList(body, buffer, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, file);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!section) return key || value ? FALSE : TRUE;  // flushing a cache we do not have
  std::string path = qv::win::ProfilePath(file);
  std::lock_guard<std::mutex> g(Lock());
  // Taken before Read, so the change is applied to what the last writer left. Both locks last
  // until the function returns.
  FolderLock folder(path);
  File f = Read(path);
  long h = f.FindSection(section);
  if (!key) {  // erase the whole section
    // Erasing something absent succeeds without touching the file.
    if (h < 0) return TRUE;
    // Goes up to SectionEnd, so the section's comments and trailing blank lines go with it.
    f.lines.erase(f.lines.begin() + h, f.lines.begin() + static_cast<long>(f.SectionEnd(h)));
    return Write(path, f) ? TRUE : FALSE;
  }
  long k = h >= 0 ? f.FindKey(h, key) : -1;
  if (!value) {  // erase one key
    if (k < 0) return TRUE;
    f.lines.erase(f.lines.begin() + k);
    return Write(path, f) ? TRUE : FALSE;
  }
  if (k >= 0) {
    // Keeps the line's place and the key's stored spelling: writing "NAME" over "Name=1" leaves
    // "Name". Blanks around the '=' are lost.
    f.lines[static_cast<size_t>(k)] = Classify(f.lines[static_cast<size_t>(k)].name + "=" + value);
  } else if (h >= 0) {
    // Inserts ahead of the blank lines that separate this section from the next.
    size_t at = f.SectionBodyEnd(h);
    f.lines.insert(f.lines.begin() + static_cast<long>(at), Classify(std::string(key) + "=" + value));
  } else {
    if (!f.lines.empty() && !Trim(f.lines.back().text).empty()) f.lines.push_back(Classify(""));
    f.lines.push_back(Classify(std::string("[") + section + "]"));
    f.lines.push_back(Classify(std::string(key) + "=" + value));
  }
  return Write(path, f) ? TRUE : FALSE;
}

BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR body, LPCSTR file) {
  if (!section || !file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Handed over before any lock is taken here, because the other function takes them itself.
  if (!body) return WritePrivateProfileString(section, nullptr, nullptr, file);
  std::vector<Line> lines;
  // The body is a run of NUL-terminated texts ended by an empty one. An empty body gives no lines
  // and leaves a bare header.
  for (const char* p = body; *p; p += std::strlen(p) + 1) lines.push_back(Classify(p));
  std::string path = qv::win::ProfilePath(file);
  std::lock_guard<std::mutex> g(Lock());
  FolderLock folder(path);
  File f = Read(path);
  long h = f.FindSection(section);
  if (h >= 0) {
    auto b = f.lines.begin() + h + 1;
    auto e = f.lines.begin() + static_cast<long>(f.SectionBodyEnd(h));
    // Kept as an index because the erase invalidates iterators. Old comments in the body are
    // replaced too, while the blank lines after it stay.
    size_t at = static_cast<size_t>(h) + 1;
    f.lines.erase(b, e);
    f.lines.insert(f.lines.begin() + static_cast<long>(at), lines.begin(), lines.end());
  } else {
    if (!f.lines.empty() && !Trim(f.lines.back().text).empty()) f.lines.push_back(Classify(""));
    f.lines.push_back(Classify(std::string("[") + section + "]"));
    f.lines.insert(f.lines.end(), lines.begin(), lines.end());
  }
  return Write(path, f) ? TRUE : FALSE;
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size) {
  // Named so that the text behind c_str() outlives the call.
  std::string p = SystemSettingsFile();
  return GetPrivateProfileString(section, key, default_value, buffer, size, p.c_str());
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, INT default_value) {
  std::string p = SystemSettingsFile();
  return GetPrivateProfileInt(section, key, default_value, p.c_str());
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  std::string p = SystemSettingsFile();
  return WritePrivateProfileString(section, key, value, p.c_str());
}
