// The engine's INI reader.  The whole file is read into one block; a cursor
// into it walks the text line by line.  Lines are read as a text-mode read
// of the file would give them: CR LF becomes LF, and a line longer than the
// reader's buffer is cut and its rest read as the next line.
#include "modlx/ini.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/heap_internal.h"
#include "core/ini_internal.h"
#include "core/text_internal.h"
#include "win/module.h"
#include "modlx/table.h"
#include "win/profile.h"

namespace {

using qv::engine::CompareNoCase;

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace qv::engine::ini {

bool ReadLine(const char*& cursor, char* line, size_t size) {
  if (!cursor || !*cursor || size < 2) return false;
  size_t n = 0;
  while (n + 1 < size && *cursor) {
    char c = *cursor;
    if (c == '\r' && cursor[1] == '\n') {
      cursor += 2;
      line[n++] = '\n';
      break;
    }
    ++cursor;
    line[n++] = c;
    if (c == '\n') break;
  }
  line[n] = '\0';
  return true;
}

std::string SearchFile(const char* name) {
  std::string file(name);
  for (char& c : file)
    if (c == '\\') c = '/';
  if (file.find('/') != std::string::npos) return file;
  std::string found = qv::win::ModuleFolder(nullptr) + file;
  if (IsRegularFile(found)) return found;
  if (IsRegularFile(file)) {  // the current folder, as a full path
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) {
      std::string here(cwd);
      if (here.empty() || here.back() != '/') here += '/';
      return here + file;
    }
    return file;
  }
  found = qv::win::ProfilePath(file.c_str());
  if (IsRegularFile(found)) return found;
  if (const char* path = std::getenv("PATH")) {
    // The engine itself adds its folder to PATH with a ';', as Windows
    // separates PATH entries, so both separators are accepted.
    const char* p = path;
    while (*p) {
      const char* e = p;
      while (*e && *e != ':' && *e != ';') ++e;
      if (e > p) {
        std::string dir(p, e);
        if (dir.back() != '/') dir += '/';
        if (IsRegularFile(dir + file)) return dir + file;
      }
      p = *e ? e + 1 : e;
    }
  }
  return file;
}

std::string ResolveName(const char* name) {
  if (!name || !*name) return {};
  std::string file(name);
  if (file.find_first_of("/\\") != std::string::npos) return file;
  std::string found = SearchFile(name);
  if (found.find('/') != std::string::npos) return found;
  return qv::win::ProfilePath(name);  // found nowhere: where the profile writes put it
}

std::string SaveValueText(const char* text) {
  if (!text) return {};
  return std::string(text, std::strcspn(text, "\r\n"));
}

std::string SaveKeyText(const char* text) {
  if (!text) return {};
  return std::string(text, std::strcspn(text, "=\r\n"));
}

}  // namespace qv::engine::ini

MODLX_API char* MODLX_CALL GetIniBuffer(const char* file) {
  if (!file || !*file) return nullptr;
  std::string path = qv::engine::ini::SearchFile(file);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      st.st_size >= qv::engine::kMaxBlockSize) {
    ::close(fd);
    return nullptr;
  }
  auto size = static_cast<int32_t>(st.st_size);
  auto* buffer = static_cast<char*>(MODLXNewEx(size + 1));
  if (!buffer) {
    ::close(fd);
    return nullptr;
  }
  int32_t got = 0;
  while (got < size) {
    ssize_t r = ::read(fd, buffer + got, static_cast<size_t>(size - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // the file shrank: keep what was read
    got += static_cast<int32_t>(r);
  }
  ::close(fd);
  buffer[got] = '\0';
  return buffer;
}

MODLX_API int32_t MODLX_CALL IniSeekForwardToSection(char** cursor, const char* section) {
  if (!cursor || !*cursor || !section || !*section) return 0;
  size_t length = std::strlen(section);
  const char* at = *cursor;
  char line[qv::engine::ini::kSectionLine];
  int32_t found = 0;
  while (qv::engine::ini::ReadLine(at, line, sizeof line)) {
    if (line[0] == '[' && CompareNoCase(line + 1, section, length) == 0 && line[1 + length] == ']') {
      found = 1;
      break;
    }
  }
  *cursor = const_cast<char*>(at);
  return found;
}

MODLX_API int32_t MODLX_CALL IniGetNextKey(char** cursor, char* key, int32_t key_size, char* value,
                                          int32_t value_size) {
  if (!cursor || !*cursor) return 0;
  const char* at = *cursor;
  char line[qv::engine::ini::kKeyLine];
  int32_t result = 0;
  while (qv::engine::ini::ReadLine(at, line, sizeof line)) {
    char first = line[0];
    if (first == ';' || first == '#') continue;
    if (first == '[' || first == '\n' || first == ' ' || first == '\t') break;
    size_t n = std::strlen(line);
    if (n && line[n - 1] == '\n') line[--n] = '\0';
    if (!n) continue;
    const char* eq = std::strchr(line, '=');
    if (eq) {
      qv::engine::CopyTruncated(key, key_size, line, static_cast<size_t>(eq - line));
      qv::engine::CopyTruncated(value, value_size, eq + 1, std::strlen(eq + 1));
    } else {
      qv::engine::CopyTruncated(key, key_size, "", 0);
      qv::engine::CopyTruncated(value, value_size, "", 0);
    }
    result = 1;
    break;
  }
  *cursor = const_cast<char*>(at);
  return result;
}

int32_t TableLoadSectionFromINI(TableRecord* table, const char* file,
                                                     const char* section) {
  if (!table) return -1;
  char* buffer = GetIniBuffer(file);
  if (!buffer) return -1;
  char* cursor = buffer;
  int32_t lines = 0;
  if (IniSeekForwardToSection(&cursor, section)) {
    char key[qv::engine::ini::kLoadKey], value[qv::engine::ini::kLoadValue];
    while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
      ++lines;
      for (char* p = key; *p; ++p)
        if (*p == '_') *p = ' ';
      char* text = qv::engine::StrDupBlock(value);
      if (!text) continue;
      uintptr_t iterator = 0;
      uint16_t id = TableEntryGetIDFirst(table, &iterator, key);
      if (id) {
        // The new text is set first; the old one is freed only when the
        // table took the new one (a shared entry refuses a change).
        auto* old = reinterpret_cast<char*>(TableEntryGetData(table, id));
        if (TableEntrySetData(table, id, reinterpret_cast<intptr_t>(text))) {
          if (old && old != text) MODLXDisposeEx(old);
        } else {
          MODLXDisposeEx(text);
        }
      } else if (!TableEntryNew(table, key, reinterpret_cast<intptr_t>(text))) {
        MODLXDisposeEx(text);
      }
    }
  }
  MODLXDisposeEx(buffer);
  return lines;
}

int32_t TableSaveSectionToINI(TableRecord* table, const char* file, const char* section) {
  if (!table || !file || !section || !*section) return 0;
  // The whole body in one write: another program reading the file (or
  // saving its own settings into it) meanwhile never finds the section
  // emptied or half-written, which it would load and write back so.  The
  // section keeps its place in the file and its old keys go; a name that
  // comes again keeps its first place and takes the later value.
  std::vector<std::pair<std::string, std::string>> lines;
  int32_t written = 0;
  uintptr_t iterator = 0;
  for (uint16_t id = TableEntryFirst(table, &iterator); id; id = TableEntryNext(table, &iterator)) {
    char key[qv::engine::ini::kSaveKey];
    TableEntryGetName(table, id, key, sizeof key);
    for (char* p = key; *p; ++p)
      if (*p == ' ') *p = '_';
    std::string name = qv::engine::ini::SaveKeyText(key);
    if (name.empty()) continue;  // nothing could read it back
    std::string value =
        qv::engine::ini::SaveValueText(reinterpret_cast<const char*>(TableEntryGetData(table, id)));
    ++written;
    auto same = std::find_if(lines.begin(), lines.end(), [&name](const auto& line) {
      return strcasecmp(line.first.c_str(), name.c_str()) == 0;
    });
    if (same != lines.end()) same->second = std::move(value);
    else lines.emplace_back(std::move(name), std::move(value));
  }
  std::string body;
  for (const auto& [name, value] : lines) {
    body += name;
    body += '=';
    body += value;
    body += '\0';
  }
  body += '\0';
  return WritePrivateProfileSection(section, body.c_str(), file) ? written : 0;
}
