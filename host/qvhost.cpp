// qvhost: the reference host program.
//
// Loads the engine library by its Windows name, as the real host does, binds
// the exports it uses by name and reports what the engine made.  Later
// components add their steps here (application and drawing records,
// viewports, pictures).
#include <cstdio>
#include <cstring>
#include <string>

#include "modlx40.h"
#include "win/win.h"

namespace {

template <typename F>
F Bind(HMODULE engine, const char* name) {
  auto f = reinterpret_cast<F>(GetProcAddress(engine, name));
  if (!f) {
    std::fprintf(stderr, "qvhost: the engine lacks %s\n", name);
    std::exit(2);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  HMODULE engine = LoadLibrary("MODLX40.DLL");
  if (!engine) {
    std::fprintf(stderr, "qvhost: cannot load MODLX40.DLL\n");
    return 1;
  }
  char path[4096];
  GetModuleFileName(engine, path, sizeof path);
  std::printf("engine: %s\n", path);

  auto result = Bind<decltype(&MODLXResult)>(engine, "MODLXResult");
  auto str_cat = Bind<decltype(&MODLXStrCat)>(engine, "MODLXStrCat");
  auto dispose = Bind<decltype(&MODLXDisposeEx)>(engine, "MODLXDisposeEx");
  auto load_string = Bind<decltype(&MODLXLoadString)>(engine, "MODLXLoadString");

  std::printf("result code: %d\n", result(1));

  // Builds a text in a growing engine buffer, as plug-ins do.
  char start[8] = "";
  uint32_t capacity = sizeof start;
  char* owned = nullptr;
  char* text = start;
  for (const char* part : {"Quovalen ", "engine ", "string buffer"})
    text = str_cat(text, part, 0, &capacity, &owned);
  std::printf("string buffer: \"%s\" (capacity %u, engine block %s)\n", text, capacity,
              owned ? "yes" : "no");
  dispose(owned);

  char warning[512];
  int n = load_string(28744, warning, sizeof warning);
  for (int i = 0; i < n; ++i)
    if (warning[i] == '\r') warning[i] = ' ';
  std::printf("string 28744: %s\n", warning);
  FreeLibrary(engine);
  (void)argc;
  (void)argv;
  return 0;
}
