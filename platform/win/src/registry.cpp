// The file-backed registry: one tree per root key, read from and written to
// its file in the registry folder.
//
// File format (our own, line based):
//   QVREG 1
//   K :name :name ...          a key, by the names on its path from the root
//   V :name type :hexdata      a value of the key above
// Every field starts with ':' so that an empty one stays visible; name bytes
// outside '!'..'~' and '%' are written as %XX.  The root key comes first as
// a bare "K".
#include "win/registry.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "win/profile.h"

namespace {

// Keeps registry keys and values as one in-memory tree per root, each mirrored in a text file. An
// operation on a key takes the state lock, resolves the handle to a root and a path of names, lets
// Load reread the file if its stamp changed, and walks down to the key. A change is made in the
// tree, and Save then writes the whole root out again before the call returns. Handles hold names
// and not pointers, because a reload replaces the tree. Key and Value pointers are therefore good
// just within one locked call.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
// 1 MiB. RegSetValueEx and Parse apply the same limit, so a value that was accepted can be read
// back.
constexpr size_t kMaxValueData = 1u << 20;
// 64 MiB, checked before the file is read into memory; a larger file marks the root as bad.
constexpr size_t kMaxFileSize = 64u << 20;
constexpr int kRootCount = 3;
// The order must match the indexes that PredefinedRoot returns.
const char* const kRootFiles[kRootCount] = {"HKEY_CLASSES_ROOT.reg", "HKEY_CURRENT_USER.reg",
                                            "HKEY_LOCAL_MACHINE.reg"};

// The data is raw bytes of any type, with a text's NUL included if the caller passed it. An empty
// name is the key's default value.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

// Children are held by pointer so that a Key stays at its address while siblings are inserted
// around it.
struct Key {
  std::string name;
  std::vector<std::unique_ptr<Key>> keys;  // sorted by name ignoring case
  std::vector<Value> values;               // in the order they were set
};

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A root key's tree and what it was read from.
struct Root {
  bool loaded = false;
  bool bad = false;  // the file could not be read as a registry file
  // Meaningful while have_file is true.
  struct stat stamp {};
  bool have_file = false;
  Key tree;
};

// What an opened HKEY points to. The path runs from the root, and an empty one means the root
// itself.
struct KeyHandle {
  int root = 0;
  std::vector<std::string> path;
};

// The mutex guards all the other members. The set of live handles lets a foreign or closed HKEY be
// refused without reading through it.
struct State {
  std::mutex lock;
  std::string folder;  // empty: the default
  Root roots[kRootCount];
  std::set<KeyHandle*> handles;
};

State& S() {
  static State* s = new State;  // lives to the end of the process
  return *s;
}

// The caller holds s.lock. SettingsFolder takes the profile mutex inside it, so the order is
// registry lock first, then profile lock.
std::string FolderLocked(State& s) {
  if (!s.folder.empty()) return s.folder;
  const char* env = std::getenv("QV_REGISTRY_DIR");
  if (env && *env) return env;
  return qv::win::SettingsFolder() + "/registry";
}

std::string RootPath(State& s, int root) { return FolderLocked(s) + "/" + kRootFiles[root]; }

// --- file form --------------------------------------------------------------

std::string Escape(const std::string& text) {
  std::string out = ":";
  static const char* hex = "0123456789ABCDEF";
  // Unsigned, so bytes from 0x80 up give table indexes from 0 to 15 below.
  for (unsigned char c : text) {
    if (c > ' ' && c < 0x7F && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& field, std::string* out) {
  if (field.empty() || field[0] != ':') return false;
  out->clear();
  for (size_t i = 1; i < field.size(); ++i) {
    if (field[i] != '%') {
      *out += field[i];
      continue;
    }
    // Both digits must be there: in ":a%4" the '%' is at 2 and the size is 4, so the field is
    // refused.
    if (i + 2 >= field.size()) return false;
    int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool UnHex(const std::string& field, std::string* out) {
  // After the ':' come pairs of digits, so their count must be even. A lone ":" is valid and means
  // no data; ":6869" gives "hi".
  if (field.empty() || field[0] != ':' || (field.size() - 1) % 2 != 0) return false;
  out->clear();
  for (size_t i = 1; i < field.size(); i += 2) {
    int hi = HexDigit(field[i]), lo = HexDigit(field[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  size_t at = 0;
  // The <= makes a trailing space yield a last empty field and gives even an empty line one field,
  // so f[0] exists. Two spaces in a row also give an empty field, which Unescape refuses.
  while (at <= line.size()) {
    size_t sp = line.find(' ', at);
    if (sp == std::string::npos) sp = line.size();
    f.push_back(line.substr(at, sp - at));
    at = sp + 1;
  }
  return f;
}

Key* FindChild(Key* key, const std::string& name) {
  for (auto& k : key->keys)
    if (SameName(k->name, name)) return k.get();
  return nullptr;
}

// Inserts before the first greater name, which keeps the children sorted. It does not look for an
// equal name, so callers try FindChild first.
Key* AddChild(Key* key, const std::string& name) {
  auto k = std::make_unique<Key>();
  k->name = name;
  auto at = std::find_if(key->keys.begin(), key->keys.end(),
                         [&](const std::unique_ptr<Key>& other) { return strcasecmp(other->name.c_str(), name.c_str()) > 0; });
  return key->keys.insert(at, std::move(k))->get();
}

// The pointer is good until the key's values are added to or removed.
Value* FindValue(Key* key, const std::string& name) {
  for (Value& v : key->values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

// Reads a root file into a tree; false for anything that is not a registry
// file of this form.
bool Parse(const std::string& bytes, Key* tree) {
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line) || line != "QVREG 1") return false;
  // Stays null until the first K line, so a V line before it is refused.
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f = Fields(line);
    if (f[0] == "K") {
      // Paths start from the root each time and missing parents are added, so a key line need not
      // follow its parent's, and a repeated one continues the same key.
      current = tree;
      for (size_t i = 1; i < f.size(); ++i) {
        std::string name;
        // A backslash separates names in API paths, so a key with one in its name could not be
        // reached.
        if (!Unescape(f[i], &name) || name.empty() || name.size() > kMaxKeyName ||
            name.find('\\') != std::string::npos)
          return false;
        Key* child = FindChild(current, name);
        current = child ? child : AddChild(current, name);
      }
    } else if (f[0] == "V" && f.size() == 4 && current) {
      Value v;
      if (!Unescape(f[1], &v.name) || v.name.size() > kMaxValueName || !UnHex(f[3], &v.data) ||
          v.data.size() > kMaxValueData)
        return false;
      char* end = nullptr;
      errno = 0;
      unsigned long type = std::strtoul(f[2].c_str(), &end, 10);
      // The whole field must be a number that fits a DWORD; unsigned long may be 64 bits wide,
      // hence the explicit range check.
      if (f[2].empty() || *end || errno || type > 0xFFFFFFFFul) return false;
      v.type = static_cast<DWORD>(type);
      // Two values of one name, ignoring case, fail the file; neither is preferred.
      if (FindValue(current, v.name)) return false;
      current->values.push_back(std::move(v));
    } else {
      // An unknown line fails the whole file. Open then reports ERROR_BADDB, so no later Save can
      // drop that line unnoticed.
      return false;
    }
  }
  return true;
}

// Writes a key, its values, then its children, with path growing by one escaped name per level;
// the root's empty path gives the bare "K". A value "n" of type 1 holding "A" and a NUL becomes "V
// :n 1 :4100".
void Emit(const Key& key, const std::string& path, std::string* out) {
  *out += "K" + path + "\n";
  static const char* hex = "0123456789abcdef";
  for (const Value& v : key.values) {
    *out += "V " + Escape(v.name) + " " + std::to_string(v.type) + " :";
    for (unsigned char c : v.data) {
      *out += hex[c >> 4];
      *out += hex[c & 15];
    }
    *out += "\n";
  }
  for (const auto& k : key.keys) Emit(*k, path + " " + Escape(k->name), out);
}

// Save puts a new file in place by rename, so a rewrite normally shows as another inode even when
// size and time agree.
bool SameStamp(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Brings the root's tree up to date with its file.
Root& Load(State& s, int index) {
  Root& r = s.roots[index];
  std::string path = RootPath(s, index);
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  // The cached tree is kept when the file has the same stamp, or when it was absent before and
  // still is. A bad result is kept in the same way until the file changes.
  if (r.loaded && exists == r.have_file && (!exists || SameStamp(st, r.stamp))) return r;
  // Frees the old tree, so Key pointers taken from it earlier are dead.
  r = Root();
  r.loaded = true;
  r.have_file = exists;
  // No file is an empty registry and not an error; Save creates the file at the first change.
  if (!exists) return r;
  // This stamp was taken before the read, so a file replaced in between has a different one at the
  // next call and is read again.
  r.stamp = st;
  if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxFileSize) {
    r.bad = true;
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    r.bad = true;
    return r;
  }
  r.bad = !Parse(bytes, &r.tree);
  // Throws away the part that was parsed before the error.
  if (r.bad) r.tree = Key();
  return r;
}

// Writes the root's tree through a temporary file.  On failure the tree is
// read again from the file at the next call, which drops the change.
LSTATUS Save(State& s, int index) {
  Root& r = s.roots[index];
  std::string folder = FolderLocked(s);
  std::string out = "QVREG 1\n";
  Emit(r.tree, "", &out);
  std::string path = folder + "/" + kRootFiles[index];
  bool ok = false;
  // Make the folder and its parents.
  for (size_t at = 1; at <= folder.size(); ++at)
    if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0755);
  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  // The mkdir results above are not looked at, since an existing folder makes mkdir fail too. If
  // the folder is really missing, mkstemp fails here and the call ends in ERROR_CANTWRITE.
  int fd = mkstemp(name.data());
  if (fd >= 0) {
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(fd, out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    fchmod(fd, 0644);
    // close comes first so that it runs even after a short write. The rename comes last, so an
    // incomplete file does not replace the old one.
    ok = ::close(fd) == 0 && done == out.size() && std::rename(name.data(), path.c_str()) == 0;
    if (!ok) ::unlink(name.data());
  }
  if (!ok) {
    // The tree in memory already holds the change that did not reach the file, so it must not be
    // used again.
    r.loaded = false;
    return ERROR_CANTWRITE;
  }
  struct stat st {};
  // Taking the new file's stamp keeps the next Load from parsing again what was just written. If
  // that fails, the root is marked for reading again.
  if (::stat(path.c_str(), &st) == 0) {
    r.stamp = st;
    r.have_file = true;
  } else {
    r.loaded = false;
  }
  return ERROR_SUCCESS;
}

// --- handles and paths ------------------------------------------------------

int PredefinedRoot(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return 0;
  if (key == HKEY_CURRENT_USER) return 1;
  if (key == HKEY_LOCAL_MACHINE) return 2;
  return -1;
}

// The handle's root and path; ERROR_INVALID_HANDLE for anything else.
LSTATUS Resolve(State& s, HKEY key, KeyHandle* out) {
  // Tested first because the predefined keys are constants and are not in the handle set.
  int root = PredefinedRoot(key);
  if (root >= 0) {
    out->root = root;
    out->path.clear();
    return ERROR_SUCCESS;
  }
  auto* h = reinterpret_cast<KeyHandle*>(key);
  // The set is searched by pointer value, so h is not dereferenced unless it is a live handle.
  if (!key || !s.handles.count(h)) return ERROR_INVALID_HANDLE;
  *out = *h;
  return ERROR_SUCCESS;
}

// Splits a sub-key path into names.
LSTATUS SplitPath(LPCSTR sub_key, std::vector<std::string>* names) {
  // No names means the key itself.
  if (!sub_key) return ERROR_SUCCESS;
  std::string p = sub_key;
  if (!p.empty() && p[0] == '\\') return ERROR_BAD_PATHNAME;
  size_t at = 0;
  while (at < p.size()) {
    size_t bs = p.find('\\', at);
    if (bs == std::string::npos) bs = p.size();
    std::string name = p.substr(at, bs - at);
    if (name.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
    if (!name.empty()) names->push_back(name);
    at = bs + 1;
  }
  return ERROR_SUCCESS;
}

// Follows the first count names and gives null as soon as one is missing. DeleteKey passes one
// less than the size to stop at the parent.
Key* Walk(Key* key, const std::vector<std::string>& names, size_t count) {
  for (size_t i = 0; i < count && key; ++i) key = FindChild(key, names[i]);
  return key;
}

// The root of a handle, loaded; the handle's own key in *key (null and
// ERROR_KEY_DELETED when it is gone).
LSTATUS Open(State& s, HKEY handle, KeyHandle* h, Root** root, Key** key) {
  LSTATUS st = Resolve(s, handle, h);
  if (st != ERROR_SUCCESS) return st;
  *root = &Load(s, h->root);
  // Stops changes as well as reads, so a file that could not be parsed is not overwritten by a
  // Save.
  if ((*root)->bad) return ERROR_BADDB;
  *key = Walk(&(*root)->tree, h->path, h->path.size());
  return *key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The handle belongs to s.handles until RegCloseKey removes and deletes it.
LSTATUS NewHandle(State& s, int root, std::vector<std::string> path, PHKEY result) {
  auto* h = new KeyHandle{root, std::move(path)};
  s.handles.insert(h);
  *result = reinterpret_cast<HKEY>(h);
  return ERROR_SUCCESS;
}

// Copies a name out with the enumeration's size rules.
LSTATUS CopyName(const std::string& name, LPSTR out, DWORD* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  // On entry *size counts the NUL, on return it does not. "abc" needs 4: with 3 the call sets
  // *size to 3 and returns ERROR_MORE_DATA.
  if (!out || *size <= name.size()) {
    *size = static_cast<DWORD>(name.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

LSTATUS CopyData(const Value& v, DWORD* type, BYTE* data, DWORD* size) {
  // Set before the size checks, so the caller learns the type even when the data does not fit.
  if (type) *type = v.type;
  // Without a size the room in data is unknown, so data alone is refused. With both null the call
  // just tests that the value exists.
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(v.data.size());
  if (!data) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  // Nothing is copied when the buffer is too small; the needed size goes back so that the caller
  // can try again.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, v.data.data(), needed);
  // Text stored without its NUL is ended when there is room.
  if (IsText(v.type) && (v.data.empty() || v.data.back() != 0) && *size > needed) data[needed] = 0;
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  std::vector<std::string> names;
  if ((st = SplitPath(sub_key, &names)) != ERROR_SUCCESS) return st;
  // The handle keeps the names as stored.
  for (const std::string& n : names) {
    // A missing name ends the call, since opening does not create keys.
    k = FindChild(k, n);
    if (!k) return ERROR_FILE_NOT_FOUND;
    h.path.push_back(k->name);
  }
  return NewHandle(s, h.root, h.path, result);
}

LSTATUS RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result,
                       DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  std::vector<std::string> names;
  if ((st = SplitPath(sub_key, &names)) != ERROR_SUCCESS) return st;
  bool made = false;
  // Creates each missing level in memory, so a path with several new keys costs one Save.
  for (const std::string& n : names) {
    Key* child = FindChild(k, n);
    if (!child) {
      child = AddChild(k, n);
      made = true;
    }
    k = child;
    h.path.push_back(child->name);
  }
  // Fails before a handle is made. Save has marked the root for reading again, so the new keys go
  // away with the old tree.
  if (made && (st = Save(s, h.root)) != ERROR_SUCCESS) return st;
  // If a parent had to be made, so had the last key, so one flag is enough.
  if (disposition) *disposition = made ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return NewHandle(s, h.root, h.path, result);
}

LSTATUS RegCloseKey(HKEY key) {
  // Predefined keys are not allocated, so closing one does nothing and it stays usable.
  if (PredefinedRoot(key) >= 0) return ERROR_SUCCESS;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto* h = reinterpret_cast<KeyHandle*>(key);
  if (!s.handles.erase(h)) return ERROR_INVALID_HANDLE;
  delete h;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
  // A null name and "" both mean the default value.
  std::string n = name ? name : "";
  if (n.size() > kMaxValueName || size > kMaxValueData) return ERROR_INVALID_PARAMETER;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  // An existing value keeps its place in the list and the spelling of its name; the type and data
  // are replaced.
  Value* v = FindValue(k, n);
  if (!v) {
    k->values.push_back(Value{n, type, {}});
    // Taken after push_back, which may move the whole vector.
    v = &k->values.back();
  }
  v->type = type;
  v->data.assign(reinterpret_cast<const char*>(data), size);
  return Save(s, h.root);
}

LSTATUS RegQueryValueEx(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  Value* v = FindValue(k, name ? name : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return CopyData(*v, type, data, size);
}

LSTATUS RegDeleteValue(HKEY key, LPCSTR name) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  std::string n = name ? name : "";
  auto it = std::find_if(k->values.begin(), k->values.end(), [&](const Value& v) { return SameName(v.name, n); });
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  // Later values move down by one, so a caller that deletes while enumerating must not step past
  // the index it just removed.
  k->values.erase(it);
  return Save(s, h.root);
}

namespace {

// Serves both delete calls. Without tree, the sub-key must be named and have no children. With
// tree, a null sub_key empties the key, "" deletes the key itself, and a path deletes that key and
// all below it.
LSTATUS DeleteKey(HKEY key, LPCSTR sub_key, bool tree) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  std::vector<std::string> names;
  if ((st = SplitPath(sub_key, &names)) != ERROR_SUCCESS) return st;
  if (names.empty()) {
    if (!tree) return h.path.empty() ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
    if (sub_key) {  // "" names the key itself: delete it whole
      // A root key can be emptied but not removed.
      if (h.path.empty()) return ERROR_ACCESS_DENIED;
      // Restates the request as deleting the last name from its parent: for a handle at A\B, names
      // becomes B, the path becomes A, and k is the key A.
      names = {h.path.back()};
      h.path.pop_back();
      k = Walk(&root->tree, h.path, h.path.size());
    } else {  // its contents only
      // An empty key needs no write.
      if (k->keys.empty() && k->values.empty()) return ERROR_SUCCESS;
      k->keys.clear();
      k->values.clear();
      return Save(s, h.root);
    }
  }
  // names is not empty here, so size() - 1 cannot wrap.
  Key* parent = Walk(k, names, names.size() - 1);
  Key* target = parent ? FindChild(parent, names.back()) : nullptr;
  if (!target) return ERROR_FILE_NOT_FOUND;
  // Values do not stand in the way, just sub-keys.
  if (!tree && !target->keys.empty()) return ERROR_ACCESS_DENIED;
  // Matched by address. The erase frees the whole subtree, so target is dead afterwards; handles
  // open on it then get ERROR_KEY_DELETED, or reach a new key if one is made at the same path.
  parent->keys.erase(std::find_if(parent->keys.begin(), parent->keys.end(),
                                  [&](const std::unique_ptr<Key>& c) { return c.get() == target; }));
  return Save(s, h.root);
}

}  // namespace

LSTATUS RegDeleteKey(HKEY key, LPCSTR sub_key) { return DeleteKey(key, sub_key ? sub_key : "", false); }

// Null is passed on as it is, because DeleteKey treats it differently from "".
LSTATUS RegDeleteTree(HKEY key, LPCSTR sub_key) { return DeleteKey(key, sub_key, true); }

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, DWORD* name_size, DWORD*, LPSTR class_name,
                     DWORD* class_size, void*) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  // Indexes follow the sorted order, so adding or deleting a key between calls shifts those after
  // it.
  if (index >= k->keys.size()) return ERROR_NO_MORE_ITEMS;
  st = CopyName(k->keys[index]->name, name, name_size);
  if (st != ERROR_SUCCESS) return st;
  // Keys have no class here, so an empty text of length 0 is reported.
  if (class_name && class_size && *class_size) class_name[0] = 0;
  if (class_size) *class_size = 0;
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* name_size, DWORD*, DWORD* type, BYTE* data,
                     DWORD* size) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  KeyHandle h;
  Root* root = nullptr;
  Key* k = nullptr;
  LSTATUS st = Open(s, key, &h, &root, &k);
  if (st != ERROR_SUCCESS) return st;
  if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = k->values[index];
  // When the name does not fit, the type, data and size are left alone. When just the data does
  // not fit, the name has already been written.
  st = CopyName(v.name, name, name_size);
  if (st != ERROR_SUCCESS) return st;
  return CopyData(v, type, data, size);
}

namespace qv::win {

// Drops the cached trees without writing them, since changes are saved as they are made. Open
// handles stay valid and look up their path in the new folder's files.
void SetRegistryFolder(const std::string& folder) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.folder = folder;
  for (Root& r : s.roots) r = Root();
}

std::string RegistryFolder() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return FolderLocked(s);
}

bool RegistryReadText(HKEY root, const std::string& sub_key, const std::string& value_name, std::string* text) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, sub_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  // The first query fetches the type and size, the second the bytes. Other types than the two
  // single texts are refused.
  bool ok = RegQueryValueEx(key, value_name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ);
  std::string data(size, '\0');
  if (ok)
    ok = RegQueryValueEx(key, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
         ERROR_SUCCESS;
  RegCloseKey(key);
  if (!ok) return false;
  // The lock is free between the two queries, so the value may have become shorter; size now holds
  // what was copied. A longer one fails the second query.
  data.resize(std::min<size_t>(size, data.size()));
  // The text ends at its first NUL: "abc" stored as 4 bytes comes back as 3 characters.
  size_t nul = data.find('\0');
  if (nul != std::string::npos) data.resize(nul);
  // A null text turns the call into a test that the value is there.
  if (text) *text = data;
  return true;
}

LSTATUS RegistryWriteText(HKEY root, const std::string& sub_key, const std::string& value_name,
                          const std::string& text) {
  HKEY key = nullptr;
  LSTATUS st = RegCreateKeyEx(root, sub_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (st != ERROR_SUCCESS) return st;
  // The size counts the NUL, so "abc" is stored as 4 bytes.
  st = RegSetValueEx(key, value_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return st;
}

}  // namespace qv::win
