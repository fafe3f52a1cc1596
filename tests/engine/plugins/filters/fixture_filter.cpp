// A filter library for the filter registry tests.  It describes itself
// from a control file beside it ("<library>.ctl") and logs every call into
// "calls.log" in its folder, so that copies of it under other names in a
// test's folder behave as the test wants; nothing survives in the library
// itself between loads.
//
// Control lines: "D <descriptor>" (FilterInit's vector, in order),
// "COUNT <n>" (FilterInit's answer instead of the number of descriptors),
// "V <entry> <number>" (the answer of PREFIX+entry, e.g. "V FXCHECK 1";
// "V FXADD <n>" graphics that FXREAD adds, "V FXOLE 1" one of them an OLE
// graphic, "V FXFILL 1" an EXPLAIN that fills the buffer without NUL),
// "T <entry> <text>" (the text of PREFIX+"EXPLAIN").
//
// Prefixes: FX has every entry; FY has READ and EXPLAIN only (no CHECK);
// FZ has WRITE only; FV has CHECK and READ only (no EXPLAIN).  Built with
// FIXTURE_REGISTER it also exports DllRegisterServer answering that value.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ole/ole.h"

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

struct GraphicRecord;
struct DrawingRecord;
struct AppRecord;

namespace {

std::string OwnPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OwnPath), &info) || !info.dli_fname) return {};
  return info.dli_fname;
}

std::string Folder() {
  std::string p = OwnPath();
  size_t cut = p.rfind('/');
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

std::string BaseName() {
  std::string p = OwnPath();
  size_t cut = p.rfind('/');
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::vector<std::string> ControlLines() {
  std::vector<std::string> out;
  std::ifstream in(OwnPath() + ".ctl");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The value of a "V" line, or the fallback.
long Value(const std::string& key, long fallback) {
  for (const std::string& l : ControlLines()) {
    std::string head = "V " + key + " ";
    if (l.compare(0, head.size(), head) == 0) return std::strtol(l.c_str() + head.size(), nullptr, 0);
  }
  return fallback;
}

std::string Text(const std::string& key) {
  for (const std::string& l : ControlLines()) {
    std::string head = "T " + key + " ";
    if (l.compare(0, head.size(), head) == 0) return l.substr(head.size());
  }
  return {};
}

void Log(const std::string& line) {
  std::ofstream out(Folder() + "calls.log", std::ios::app);
  out << BaseName() << " " << line << "\n";
}

template <typename F>
F Engine(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

int32_t Check(const char* prefix, const char* path, void* storage) {
  char s[32];
  std::snprintf(s, sizeof s, "%s", storage ? "storage" : "-");
  Log(std::string(prefix) + "CHECK " + (path ? path : "(null)") + " " + s);
  return static_cast<int32_t>(Value(std::string(prefix) + "CHECK", 0));
}

int32_t Read(const char* prefix, GraphicRecord* root, DrawingRecord* drawing, AppRecord* app, intptr_t value,
             int32_t option) {
  Log(std::string(prefix) + "READ value=" + std::to_string(value) + " option=" + std::to_string(option));
  auto make = Engine<GraphicRecord* (*)(AppRecord*, int32_t, int32_t, GraphicRecord*, int32_t)>("GraphicNewEx");
  auto add = Engine<GraphicRecord* (*)(GraphicRecord*, GraphicRecord*)>("GraphicAdd");
  auto ole = Engine<int32_t (*)(GraphicRecord*, DrawingRecord*, int32_t)>("OleGraphicFilterConstruct");
  long n = Value(std::string(prefix) + "ADD", 0);
  bool with_ole = Value(std::string(prefix) + "OLE", 0) != 0;
  for (long i = 0; i < n && make && add; ++i) {
    bool is_ole = with_ole && i == 0 && ole;
    GraphicRecord* g = make(app, 0, is_ole ? 15 : 11, nullptr, is_ole ? 0 : 1);
    if (!g) break;
    if (is_ole) ole(g, drawing, 1);
    add(root, g);
  }
  return static_cast<int32_t>(Value(std::string(prefix) + "READ", 0));
}

int32_t Write(const char* prefix, uint32_t mode) {
  char m[32];
  std::snprintf(m, sizeof m, "0x%08X", mode);
  Log(std::string(prefix) + "WRITE mode=" + m);
  return static_cast<int32_t>(Value(std::string(prefix) + "WRITE", 0));
}

int32_t Explain(const char* prefix, int32_t code, char* buffer, int32_t size) {
  Log(std::string(prefix) + "EXPLAIN " + std::to_string(code) + " size=" + std::to_string(size));
  if (!buffer || size < 1) return 0;
  if (Value(std::string(prefix) + "FILL", 0)) {
    std::memset(buffer, 'x', static_cast<size_t>(size));
    return size;
  }
  std::string t = Text(std::string(prefix) + "EXPLAIN");
  size_t k = t.size() < static_cast<size_t>(size - 1) ? t.size() : static_cast<size_t>(size - 1);
  std::memcpy(buffer, t.data(), k);
  buffer[k] = 0;
  return static_cast<int32_t>(k);
}

}  // namespace

FIXTURE_EXPORT int32_t FilterInit(SAFEARRAY** out) {
  std::vector<std::string> descriptors;
  long count = -1;
  for (const std::string& l : ControlLines()) {
    if (l.compare(0, 2, "D ") == 0) descriptors.push_back(l.substr(2));
    if (l.compare(0, 6, "COUNT ") == 0) count = std::strtol(l.c_str() + 6, nullptr, 10);
  }
  Log("FilterInit");
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(descriptors.size()));
  for (LONG i = 0; i < static_cast<LONG>(descriptors.size()); ++i) {
    BSTR b = qv::ole::AnsiBstr(descriptors[static_cast<size_t>(i)].c_str());
    SafeArrayPutElement(a, &i, b);
    SysFreeString(b);
  }
  *out = a;
  return count >= 0 ? static_cast<int32_t>(count) : static_cast<int32_t>(descriptors.size());
}

#ifdef FIXTURE_REGISTER
FIXTURE_EXPORT HRESULT DllRegisterServer() {
  Log("DllRegisterServer");
  return FIXTURE_REGISTER;
}
#endif

FIXTURE_EXPORT int32_t FXCHECK(const char* path, void* storage) { return Check("FX", path, storage); }
FIXTURE_EXPORT int32_t FXREAD(const char*, void*, GraphicRecord* root, DrawingRecord* drawing, AppRecord* app,
                              intptr_t value, int32_t option) {
  return Read("FX", root, drawing, app, value, option);
}
FIXTURE_EXPORT int32_t FXWRITE(const char*, void*, GraphicRecord*, DrawingRecord*, AppRecord*, uint32_t mode) {
  return Write("FX", mode);
}
FIXTURE_EXPORT int32_t FXEXPLAIN(int32_t code, char* buffer, int32_t size) {
  return Explain("FX", code, buffer, size);
}
FIXTURE_EXPORT int32_t FXSETUP(AppRecord*, int32_t read) {
  Log("FXSETUP " + std::to_string(read));
  return static_cast<int32_t>(Value("FXSETUP", 0));
}
FIXTURE_EXPORT int32_t FXISSTORAGEFILE(const char* path) {
  Log(std::string("FXISSTORAGEFILE ") + (path ? path : "(null)"));
  return static_cast<int32_t>(Value("FXISSTORAGEFILE", 0));
}

FIXTURE_EXPORT int32_t FYREAD(const char*, void*, GraphicRecord* root, DrawingRecord* drawing, AppRecord* app,
                              intptr_t value, int32_t option) {
  return Read("FY", root, drawing, app, value, option);
}
FIXTURE_EXPORT int32_t FYEXPLAIN(int32_t code, char* buffer, int32_t size) {
  return Explain("FY", code, buffer, size);
}

FIXTURE_EXPORT int32_t FZWRITE(const char*, void*, GraphicRecord*, DrawingRecord*, AppRecord*, uint32_t mode) {
  return Write("FZ", mode);
}

FIXTURE_EXPORT int32_t FVCHECK(const char* path, void* storage) { return Check("FV", path, storage); }
FIXTURE_EXPORT int32_t FVREAD(const char*, void*, GraphicRecord* root, DrawingRecord* drawing, AppRecord* app,
                              intptr_t value, int32_t option) {
  return Read("FV", root, drawing, app, value, option);
}
