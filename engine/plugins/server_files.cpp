// The creatable classes of an automation server file and the server object
// of a class: GetServerTypeInfo (type library, GetServerProgIDs export, or
// the "ProgIDs" resource of an executable, walked with every header,
// offset and entry checked) and GetServerDispatchInstance.
#include "plugins/server_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "modlx/regen.h"
#include "ole/activation.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "ole/typeinfo.h"
#include "ole/variant.h"
#include "win/win.h"

namespace qv::engine {
namespace {

// Finds the classes an automation server file offers and creates or attaches to an object of a
// class. GetServerTypeInfo works as an enumerator whose state, an index and a type library, lives
// with the caller; ServerClassWalk keeps that state between its Next calls. A type library is
// preferred; without one, ProgIDs come from an export or, for an executable, from ResourceProgIDs,
// and are turned into class ids through the registry. GetServerDispatchInstance works separately
// from a class id.
constexpr uint32_t kRcData = 10;

// Reads of little-endian fields that fail outside the image.
struct Image {
  const uint8_t* data;
  size_t size;
  // Subtracts instead of adding, so huge offsets cannot wrap: with size 10, at 8 and n 4, the test
  // is 4 <= 2 and fails.
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  bool U16(size_t at, uint16_t* v) const {
    if (!Has(at, 2)) return false;
    *v = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    return true;
  }
  bool U32(size_t at, uint32_t* v) const {
    if (!Has(at, 4)) return false;
    *v = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    return true;
  }
};

// Resource offsets are relative to start, while the data entry holds a virtual address, which rva
// converts back to a section offset.
struct Section {
  size_t start = 0;  // file offset of the resource section
  size_t size = 0;
  uint32_t rva = 0;
};

// The entry of a resource directory (at dir, relative to the section)
// that matches; its OffsetToData.  Only ids, or only names, are asked.
bool FindEntry(const Image& img, const Section& rs, uint32_t dir, bool by_name, uint32_t id, const char* name,
               bool first, uint32_t* to) {
  // The 16-byte directory header ends with two counts, named entries and id entries, followed by 8
  // bytes for each entry. One name and two ids make 24 bytes, which must end inside the section as
  // well as the file.
  uint16_t named = 0, ids = 0;
  size_t at = rs.start + dir;
  if (dir >= rs.size || !img.U16(at + 12, &named) || !img.U16(at + 14, &ids)) return false;
  size_t count = static_cast<size_t>(named) + ids;
  size_t entries = at + 16;
  if (!img.Has(entries, count * 8) || entries + count * 8 > rs.start + rs.size) return false;
  for (size_t i = 0; i < count; ++i) {
    uint32_t key = 0, off = 0;
    // The results of these reads need no test, because the whole entry array was checked above.
    img.U32(entries + i * 8, &key);
    img.U32(entries + i * 8 + 4, &off);
    // With first set, entry 0 is taken whatever its key; an empty directory still gives false.
    bool match = first;
    // The high bit of a key marks a named entry, so an id matches only when that bit is clear.
    if (!match && !by_name) match = !(key & 0x80000000u) && key == id;
    if (!match && by_name) {
      std::string text;
      if (key & 0x80000000u) {
        // The low 31 bits are the section offset of a string: a 16-bit length, then that many
        // UTF-16 units. A string that leaves the section fails the whole search.
        uint32_t s = key & 0x7FFFFFFFu;
        uint16_t len = 0;
        if (s >= rs.size || !img.U16(rs.start + s, &len) || !img.Has(rs.start + s + 2, size_t{len} * 2) ||
            s + 2 + size_t{len} * 2 > rs.size)
          return false;
        for (uint16_t k = 0; k < len; ++k) {
          uint16_t c = 0;
          img.U16(rs.start + s + 2 + k * 2, &c);
          text += c < 256 ? static_cast<char>(c) : '?';
        }
      } else {
        char hex[16];
        // An id is compared as upper-case hexadecimal text, so 26 reads "1A". The name asked for
        // here, "ProgIDs", holds letters that are not hex digits and cannot match one.
        std::snprintf(hex, sizeof hex, "%X", key);
        text = hex;
      }
      // Equal lengths are required first, which also keeps name[k] in range below.
      match = text.size() == std::strlen(name);
      for (size_t k = 0; match && k < text.size(); ++k)
        match = std::toupper(static_cast<unsigned char>(text[k])) == std::toupper(static_cast<unsigned char>(name[k]));
    }
    if (match) {
      *to = off;
      return true;
    }
  }
  return false;
}

}  // namespace

// Any malformed step gives an empty list, never the ids read so far. Null data counts as size 0,
// so the first read already fails.
std::vector<std::string> ResourceProgIDs(const uint8_t* data, size_t size) {
  Image img{data, data ? size : 0};
  uint16_t mz = 0;
  uint32_t pe_at = 0, pe = 0;
  if (!img.U16(0, &mz) || mz != 0x5A4D || !img.U32(0x3C, &pe_at) || !img.U32(pe_at, &pe) || pe != 0x00004550)
    return {};
  uint16_t sections = 0, optional = 0;
  size_t coff = size_t{pe_at} + 4;
  if (!img.U16(coff + 2, &sections) || !img.U16(coff + 16, &optional)) return {};
  // The section table follows the 20-byte file header and the optional header. With the signature
  // at 128, the file header is at 132, and an optional header of 224 bytes puts the table at 376.
  size_t table = coff + 20 + optional;
  if (!img.Has(table, size_t{sections} * 40)) return {};
  Section rs;
  bool found = false;
  for (uint16_t i = 0; i < sections && !found; ++i) {
    size_t s = table + size_t{i} * 40;
    // All eight name bytes are compared, padding included, so a longer name that starts the same
    // does not match.
    if (std::memcmp(data + s, ".rsrc\0\0\0", 8) != 0) continue;
    uint32_t rva = 0, raw_size = 0, raw = 0;
    img.U32(s + 12, &rva);
    img.U32(s + 16, &raw_size);
    img.U32(s + 20, &raw);
    // Once the section is known to lie inside the file, the later tests against rs.size also keep
    // reads inside the file.
    if (!img.Has(raw, raw_size)) return {};
    rs = {raw, raw_size, rva};
    found = true;
  }
  if (!found) return {};
  // Three levels: type, name, language; each must lead to the next kind of
  // node (a directory, then a data entry), so the walk goes no deeper.
  uint32_t to = 0;
  // The high bit of the offset marks a subdirectory. It must be set after the type and name levels
  // and clear after the language level, where the first entry is taken.
  if (!FindEntry(img, rs, 0, false, kRcData, nullptr, false, &to) || !(to & 0x80000000u)) return {};
  if (!FindEntry(img, rs, to & 0x7FFFFFFFu, true, 0, "ProgIDs", false, &to) || !(to & 0x80000000u)) return {};
  if (!FindEntry(img, rs, to & 0x7FFFFFFFu, false, 0, nullptr, true, &to) || (to & 0x80000000u)) return {};
  uint32_t data_rva = 0, data_size = 0;
  if (to >= rs.size || to + size_t{16} > rs.size || !img.U32(rs.start + to, &data_rva) ||
      !img.U32(rs.start + to + 4, &data_size))
    return {};
  // Turns the virtual address into a section offset: with rva 0x5000, an address of 0x5120 gives
  // 0x120. The address is compared before the subtraction so that the unsigned difference cannot
  // wrap.
  if (data_rva < rs.rva || data_rva - rs.rva > rs.size || data_size > rs.size - (data_rva - rs.rva)) return {};
  const char* p = reinterpret_cast<const char*>(data + rs.start + (data_rva - rs.rva));
  std::vector<std::string> ids;
  size_t at = 0;
  // The data is a run of terminated strings closed by an empty one: "A.B", "C.D" and the empty
  // string start at 0, 4 and 8 and yield two ids.
  while (at < data_size) {
    size_t len = strnlen(p + at, data_size - at);
    if (len == data_size - at) return {};  // not terminated inside the resource
    if (len == 0) return ids;              // the empty string ends the list
    ids.emplace_back(p + at, len);
    at += len + 1;
  }
  return {};  // no ending empty string
}

namespace {

// Folds s but not the tail, so the tail has to be given in lower case.
bool EndsWithIgnoringCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

bool FromProgId(const std::string& prog_id, CLSID* clsid) {
  BSTR wide = qv::ole::WideBstrFromAnsi(prog_id.c_str());
  bool ok = wide && SUCCEEDED(CLSIDFromProgID(wide, clsid));
  SysFreeString(wide);
  return ok;
}

// The index-th ProgID of the library's GetServerProgIDs.
bool ExportedClass(const char* path, int32_t index, CLSID* clsid) {
  HMODULE m = LoadLibrary(path);
  if (!m) return false;
  bool ok = false;
  using Proc = int32_t (*)(VARIANT*);
  if (auto get = reinterpret_cast<Proc>(GetProcAddress(m, "GetServerProgIDs"))) {
    VARIANT v;
    VariantInit(&v);
    // The export receives a one-element string array that it may resize or replace, hence the type
    // and pointer checks after the call. VariantClear then frees whatever the variant holds.
    V_VT(&v) = static_cast<VARTYPE>(VT_ARRAY | VT_BSTR);
    V_ARRAY(&v) = SafeArrayCreateVector(VT_BSTR, 0, 1);
    int32_t n = get(&v);
    LONG lo = 0;
    // The count returned by the export limits the index; an index beyond the real array makes
    // SafeArrayGetElement fail instead.
    if (n >= 1 && index < n && V_VT(&v) == (VT_ARRAY | VT_BSTR) && V_ARRAY(&v) &&
        SUCCEEDED(SafeArrayGetLBound(V_ARRAY(&v), 1, &lo))) {
      LONG at = lo + index;
      BSTR id = nullptr;
      if (SUCCEEDED(SafeArrayGetElement(V_ARRAY(&v), &at, &id))) ok = FromProgId(qv::ole::AnsiFromWideBstr(id), clsid);
      SysFreeString(id);
    }
    VariantClear(&v);
  }
  FreeLibrary(m);
  return ok;
}

// The index-th ProgID of an executable's "ProgIDs" resource.
bool ResourceClass(const char* path, int32_t index, CLSID* clsid) {
  // The executable is mapped read-only and parsed as data; it is not loaded or run. An empty file
  // is left out because a mapping of length 0 fails.
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      auto ids = ResourceProgIDs(static_cast<const uint8_t*>(map), static_cast<size_t>(st.st_size));
      if (index >= 0 && static_cast<size_t>(index) < ids.size()) ok = FromProgId(ids[index], clsid);
      munmap(map, static_cast<size_t>(st.st_size));
    }
  }
  close(fd);
  return ok;
}

}  // namespace

ServerClassWalk::~ServerClassWalk() {
  if (lib_) lib_->Release();
}

bool ServerClassWalk::Next(CLSID* clsid) {
  ITypeInfo* info = nullptr;
  int32_t flag = 0;
  if (!GetServerTypeInfo(path_.c_str(), &index_, clsid, &lib_, &info, &flag)) return false;
  // The walk wants the class id alone, so the reference to the interface description is given up
  // at once.
  if (info) info->Release();
  return true;
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API HRESULT MODLX_CALL GetServerDispatchInstance(REFCLSID clsid, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IUnknown* running = nullptr;
  // An object that is already running is preferred. If it offers no IDispatch, a new one is
  // created, in process first and then in a separate server process, and the code of the last
  // attempt is returned.
  if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running) {
    HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object));
    running->Release();
    if (SUCCEEDED(hr) && *object) return hr;
    *object = nullptr;
  }
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(object));
  if (SUCCEEDED(hr) && *object) return hr;
  *object = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(object));
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

MODLX_API int32_t MODLX_CALL GetServerTypeInfo(const char* path, int32_t* index, CLSID* clsid, ITypeLib** lib,
                                               ITypeInfo** info, int32_t* flag) {
  if (flag) *flag = 0;
  if (info) *info = nullptr;
  if (!path || !index || !clsid || !lib || *index < 0) return 0;
  std::string file = path;
  // The library is loaded on the first call alone; later calls must pass back the same index and
  // library. The caller releases the library when the walk ends.
  if (*index == 0 && !*lib) {
    BSTR wide = qv::ole::WideBstrFromAnsi(path);
    // REGKIND_REGISTER also registers the type library on the system, a side effect the .vbp case
    // does not ask for.
    REGKIND kind = EndsWithIgnoringCase(file, ".vbp") ? REGKIND_DEFAULT : REGKIND_REGISTER;
    if (wide && FAILED(LoadTypeLibEx(wide, kind, lib))) *lib = nullptr;
    SysFreeString(wide);
  }
  // With a type library the index counts type descriptions, not classes. If classes sit at 2 and 5
  // of 6, successive calls leave the index at 3 and 6, and the next returns 0. Exports and
  // resources are not consulted then, even if no class is found.
  if (*lib) {
    UINT count = (*lib)->GetTypeInfoCount();
    for (UINT i = static_cast<UINT>(*index); i < count; ++i) {
      ITypeInfo* type = nullptr;
      if (FAILED((*lib)->GetTypeInfo(i, &type)) || !type) continue;
      TYPEATTR* attr = nullptr;
      ITypeInfo* found = nullptr;
      if (SUCCEEDED(type->GetTypeAttr(&attr)) && attr) {
        // A class counts when one of its interfaces is a dispatch interface, and the first such
        // interface is kept.
        if (attr->typekind == TKIND_COCLASS) {
          for (UINT k = 0; k < attr->cImplTypes && !found; ++k) {
            HREFTYPE ref = 0;
            ITypeInfo* impl = nullptr;
            if (FAILED(type->GetRefTypeOfImplType(k, &ref)) || FAILED(type->GetRefTypeInfo(ref, &impl)) || !impl)
              continue;
            TYPEATTR* impl_attr = nullptr;
            if (SUCCEEDED(impl->GetTypeAttr(&impl_attr)) && impl_attr) {
              if (impl_attr->typekind == TKIND_DISPATCH) found = impl;
              impl->ReleaseTypeAttr(impl_attr);
            }
            // Drops the reference unless this interface was chosen; the chosen one is passed to
            // the caller or released below.
            if (found != impl) impl->Release();
          }
          if (found) *clsid = attr->guid;
        }
        type->ReleaseTypeAttr(attr);
      }
      type->Release();
      if (found) {
        *index = static_cast<int32_t>(i) + 1;
        if (info) *info = found;
        else found->Release();
        return 1;
      }
    }
    return 0;
  }
  // Without a type library the index is a position in the ProgID list, and it advances only on
  // success. An id that does not resolve therefore ends the walk there.
  bool ok = EndsWithIgnoringCase(file, "exe") ? ResourceClass(path, *index, clsid)
                                               : ExportedClass(path, *index, clsid);
  if (!ok) return 0;
  ++*index;
  return 1;
}
