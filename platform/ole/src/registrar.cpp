// The registrar: parses a registry script into a tree of keys and values,
// then writes or removes it (see ole/registrar.h).
#include "ole/registrar.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

#include "win/registry.h"

namespace qv::ole {
namespace {

// Turns a registry script into registry changes in two stages. Parser reads the whole text into
// Roots with nested Keys and their Values, applying the replacements on the way, and only a script
// that parses to its end reaches the registry. RegisterKeys then creates a parent before its
// children, while UnregisterKeys clears the children before it deletes the parent. A key's flag
// decides whether it is wiped before being written, kept at removal, or deleted on registration
// and passed over at removal.
enum class KeyFlag { kPlain, kForceRemove, kNoRemove, kDelete };

struct Value {
  std::string name;  // empty: the key's default value
  DWORD type = REG_SZ;
  std::string text;
  uint32_t number = 0;
};

struct Key {
  std::string name;
  KeyFlag flag = KeyFlag::kPlain;
  std::vector<Value> values;
  std::vector<Key> keys;
};

struct Root {
  HKEY root;
  std::vector<Key> keys;
};

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

class Parser {
 public:
  Parser(const char* text, size_t size, const RegistryReplacements& replacements)
      : s_(text), n_(size), repl_(replacements) {}

  bool Parse(std::vector<Root>* roots) {
    for (;;) {
      SkipSpace();
      if (i_ >= n_) return true;
      std::string word;
      if (!Word(&word)) return false;
      Root root{};
      if (EqualNoCase(word, "HKCR") || EqualNoCase(word, "HKEY_CLASSES_ROOT")) root.root = HKEY_CLASSES_ROOT;
      else if (EqualNoCase(word, "HKCU") || EqualNoCase(word, "HKEY_CURRENT_USER")) root.root = HKEY_CURRENT_USER;
      else if (EqualNoCase(word, "HKLM") || EqualNoCase(word, "HKEY_LOCAL_MACHINE")) root.root = HKEY_LOCAL_MACHINE;
      else return false;
      SkipSpace();
      if (!Peek('{')) return false;
      // A root takes no values of its own: with a null list, `val` directly inside it fails the
      // parse.
      if (!Block(&root.keys, nullptr, 0)) return false;
      roots->push_back(std::move(root));
    }
  }

 private:
  // Block calls itself for each nested key, so this bounds the native stack a script can use. The
  // root block is depth 0, and depth 64 still passes.
  static constexpr int kMaxDepth = 64;

  // Zero bytes count as space, so a terminator included in the size does no harm.
  void SkipSpace() {
    while (i_ < n_ && (std::isspace(static_cast<unsigned char>(s_[i_])) || s_[i_] == '\0')) ++i_;
  }
  // Skips space first, so on success i_ stands on the character itself and callers step over it
  // with ++i_.
  bool Peek(char c) {
    SkipSpace();
    return i_ < n_ && s_[i_] == c;
  }
  // A bare word, a {GUID} or a quoted text (replacements applied).
  bool Word(std::string* out) {
    SkipSpace();
    if (i_ >= n_) return false;
    if (s_[i_] == '\'') return Quoted(out);
    size_t start = i_;
    // A brace starts a name only where a word is due; after a key name, Block takes it as the
    // start of the nested entries.
    if (s_[i_] == '{') {
      // A {GUID} key name runs to its closing brace.
      while (i_ < n_ && s_[i_] != '}' && !std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
      if (i_ >= n_ || s_[i_] != '}') return false;
      ++i_;
    } else {
      while (i_ < n_ && !std::isspace(static_cast<unsigned char>(s_[i_])) && s_[i_] != '=' && s_[i_] != '{' &&
             s_[i_] != '}' && s_[i_] != '\'' && s_[i_] != '\0')
        ++i_;
    }
    if (i_ == start) return false;
    return Replace(std::string(s_ + start, i_ - start), out);
  }
  // Expects i_ on the opening quote. A doubled quote stands for one, so 'it''s' gives it's, and an
  // unclosed text fails. Replacements come afterwards, so a quote inside a replacement is plain
  // text.
  bool Quoted(std::string* out) {
    ++i_;
    std::string raw;
    for (;;) {
      if (i_ >= n_) return false;
      char c = s_[i_++];
      if (c == '\'') {
        if (i_ < n_ && s_[i_] == '\'') {
          raw += '\'';
          ++i_;
          continue;
        }
        break;
      }
      raw += c;
    }
    return Replace(raw, out);
  }
  // Puts in the first replacement whose name matches without case; %% gives a single %. With
  // MODULE set to a.dll, "%MODULE%,1" becomes "a.dll,1". An unknown name or an unpaired % fails
  // the script.
  bool Replace(const std::string& raw, std::string* out) {
    out->clear();
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] != '%') {
        *out += raw[k];
        continue;
      }
      size_t close = raw.find('%', k + 1);
      if (close == std::string::npos) return false;
      std::string name = raw.substr(k + 1, close - k - 1);
      if (name.empty()) {
        *out += '%';
      } else {
        const std::string* found = nullptr;
        for (const auto& r : repl_)
          if (EqualNoCase(name, r.first.c_str())) {
            found = &r.second;
            break;
          }
        if (!found) return false;
        *out += *found;
      }
      // Resumes behind the closing %, and inserted text is not scanned again, so a % within it
      // stays as it is.
      k = close;
    }
    return true;
  }
  bool TypedValue(Value* v) {
    std::string type;
    if (!Word(&type)) return false;
    if (EqualNoCase(type, "s")) v->type = REG_SZ;
    else if (EqualNoCase(type, "d")) v->type = REG_DWORD;
    else return false;
    SkipSpace();
    if (i_ >= n_ || s_[i_] != '\'') return false;
    if (!Quoted(&v->text)) return false;
    if (v->type == REG_DWORD) {
      const std::string& t = v->text;
      if (t.empty()) return false;
      char* end = nullptr;
      // Base 0 follows the prefix: '0x10' gives 16 and '010' gives 8. '-1' becomes the largest
      // 64-bit value and fails the range test.
      unsigned long long number = std::strtoull(t.c_str(), &end, 0);
      if (*end || number > 0xFFFFFFFFull) return false;
      v->number = static_cast<uint32_t>(number);
    }
    return true;
  }
  // '{' entries '}' into keys (and values of the owning key).
  bool Block(std::vector<Key>* keys, std::vector<Value>* values, int depth) {
    if (depth > kMaxDepth || !Peek('{')) return false;
    ++i_;
    for (;;) {
      SkipSpace();
      if (i_ >= n_) return false;
      if (s_[i_] == '}') {
        ++i_;
        return true;
      }
      std::string word;
      if (!Word(&word)) return false;
      // Only the first word of an entry is tested, quoted or not, so a key named val or like a
      // flag needs a flag word in front of it.
      if (EqualNoCase(word, "val")) {
        if (!values) return false;
        Value v;
        if (!Word(&v.name) || !Peek('=')) return false;
        ++i_;
        if (!TypedValue(&v)) return false;
        values->push_back(std::move(v));
        continue;
      }
      Key key;
      if (EqualNoCase(word, "ForceRemove")) key.flag = KeyFlag::kForceRemove;
      else if (EqualNoCase(word, "NoRemove")) key.flag = KeyFlag::kNoRemove;
      else if (EqualNoCase(word, "Delete")) key.flag = KeyFlag::kDelete;
      if (key.flag != KeyFlag::kPlain) {
        if (!Word(&word)) return false;
      }
      key.name = word;
      // One name is one level. With a backslash RegCreateKeyEx could create several keys at once,
      // of which removal would delete just the last.
      if (key.name.empty() || key.name.find('\\') != std::string::npos) return false;
      // Data straight after the key name is its default value, kept as a Value with an empty name.
      if (Peek('=')) {
        ++i_;
        Value v;
        if (!TypedValue(&v)) return false;
        key.values.push_back(std::move(v));
      }
      if (Peek('{') && !Block(&key.keys, &key.values, depth + 1)) return false;
      keys->push_back(std::move(key));
    }
  }

  const char* s_;
  size_t n_;
  size_t i_ = 0;
  // Held by reference, so the replacements must outlive the parser.
  const RegistryReplacements& repl_;
};

// A registry error as an HRESULT of the Win32 facility.
HRESULT FromStatus(LSTATUS status) {
  // ERROR_ACCESS_DENIED, which is 5, becomes 0x80070005.
  return status == ERROR_SUCCESS ? S_OK : static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(status) & 0xFFFFu));
}

HRESULT WriteValue(HKEY key, const Value& v) {
  if (v.type == REG_DWORD)
    return FromStatus(RegSetValueEx(key, v.name.empty() ? nullptr : v.name.c_str(), 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&v.number), sizeof v.number));
  // The size counts the terminating zero, which belongs to REG_SZ data.
  return FromStatus(RegSetValueEx(key, v.name.empty() ? nullptr : v.name.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(v.text.c_str()), static_cast<DWORD>(v.text.size() + 1)));
}

// Returns at the first failure; what was written before it stays in the registry.
HRESULT RegisterKeys(HKEY parent, const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.flag == KeyFlag::kDelete || k.flag == KeyFlag::kForceRemove) {
      LSTATUS st = RegDeleteTree(parent, k.name.c_str());
      // A missing key is already in the wanted state. After this a kForceRemove key is created
      // afresh, while a kDelete key is finished.
      if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND) return FromStatus(st);
      if (k.flag == KeyFlag::kDelete) continue;
    }
    HKEY key = nullptr;
    LSTATUS st = RegCreateKeyEx(parent, k.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr);
    if (st != ERROR_SUCCESS) return FromStatus(st);
    HRESULT hr = S_OK;
    for (const Value& v : k.values)
      if (FAILED(hr = WriteValue(key, v))) break;
    if (SUCCEEDED(hr)) hr = RegisterKeys(key, k.keys);
    // Reached on failure too, which is why the value loop breaks with hr instead of returning.
    RegCloseKey(key);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

bool HasSubKeys(HKEY key) {
  char name[8];
  DWORD size = sizeof name;
  LSTATUS st = RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
  // A name too long for the small buffer gives ERROR_MORE_DATA, which proves a subkey just as
  // well.
  return st == ERROR_SUCCESS || st == ERROR_MORE_DATA;
}

void UnregisterKeys(HKEY parent, const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.flag == KeyFlag::kDelete) continue;
    if (k.flag == KeyFlag::kForceRemove) {
      RegDeleteTree(parent, k.name.c_str());
      continue;
    }
    HKEY key = nullptr;
    // A key that cannot be opened, perhaps because it is already gone, is skipped with its
    // subtree; the others are still handled.
    if (RegOpenKeyEx(parent, k.name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
    UnregisterKeys(key, k.keys);
    // The default value is not deleted by itself: it goes with the key, or stays if the key is
    // kept.
    for (const Value& v : k.values)
      if (!v.name.empty()) RegDeleteValue(key, v.name.c_str());
    // Must follow the recursion, so that only subkeys the script did not remove hold the key back.
    bool keep = k.flag == KeyFlag::kNoRemove || HasSubKeys(key);
    RegCloseKey(key);
    if (!keep) RegDeleteKey(parent, k.name.c_str());
  }
}

}  // namespace

HRESULT ApplyRegistryScript(const char* text, size_t size, const RegistryReplacements& replacements, bool do_register) {
  if (!text) return E_INVALIDARG;
  std::vector<Root> roots;
  Parser parser(text, size, replacements);
  if (!parser.Parse(&roots)) return DISP_E_EXCEPTION;
  for (const Root& r : roots) {
    if (do_register) {
      HRESULT hr = RegisterKeys(r.root, r.keys);
      if (FAILED(hr)) return hr;
    } else {
      UnregisterKeys(r.root, r.keys);
    }
  }
  return S_OK;
}

}  // namespace qv::ole
