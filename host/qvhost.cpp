// qvhost: the reference host program.
//
// Loads the engine library by its Windows name, as the real host does, binds
// the exports it uses by name and reports what the engine made: an
// application over the host's INI file (qvhost.ini beside the program, or
// the file named on the command line) and a drawing with its tables loaded
// from it.  Later components add their steps here (viewports, pictures).
#include <cstdio>
#include <cstdlib>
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

struct Engine {
  HMODULE module;
  decltype(&TableCount) count;
  decltype(&TableEntryFirst) first;
  decltype(&TableEntryNext) next;
  decltype(&TableEntryGetName) name;
  decltype(&TableEntryGetData) data;
  decltype(&DrawingGetTable) drawing_table;
  decltype(&AppGetTable) app_table;
};

std::string EntryName(const Engine& e, TableRecord* t, uint16_t id) {
  char name[256];
  e.name(t, id, name, sizeof name);
  return name;
}

// Lists a table whose data are texts.
void PrintTextTable(const Engine& e, const char* title, TableRecord* t) {
  std::printf("%s: %d\n", title, t ? e.count(t) : 0);
  uintptr_t it = 0;
  for (uint16_t id = e.first(t, &it); id; id = e.next(t, &it)) {
    const char* text = reinterpret_cast<const char*>(e.data(t, id));
    std::printf("  %4d %s = %s\n", id, EntryName(e, t, id).c_str(), text ? text : "");
  }
}

void PrintDrawing(const Engine& e, DrawingRecord* d) {
  auto layer_visible = Bind<decltype(&LayerGetVisible)>(e.module, "LayerGetVisible");
  auto layer_frozen = Bind<decltype(&LayerGetFrozen)>(e.module, "LayerGetFrozen");
  auto layer_colour = Bind<decltype(&LayerGetColor)>(e.module, "LayerGetColor");
  auto layer_type = Bind<decltype(&LayerGetType)>(e.module, "LayerGetType");
  auto layer_order = Bind<decltype(&LayerGetOrder)>(e.module, "LayerGetOrder");
  auto style_name = Bind<decltype(&LineStyleGetName)>(e.module, "LineStyleGetName");
  auto style_items = Bind<decltype(&LineStyleGetDLItems)>(e.module, "LineStyleGetDLItems");
  auto style_length = Bind<decltype(&LineStyleGetPatternLength)>(e.module, "LineStyleGetPatternLength");
  auto paper_size = Bind<decltype(&DrawingGetPaperSize)>(e.module, "DrawingGetPaperSize");

  TableRecord* styles = e.drawing_table(d, "_LineStyles_");
  std::printf("line styles: %d\n", e.count(styles));
  uintptr_t it = 0;
  for (uint16_t id = e.first(styles, &it); id; id = e.next(styles, &it))
    std::printf("  %4d %s: %u dashes, pattern length %g\n", id, EntryName(e, styles, id).c_str(),
                style_items(styles, static_cast<int16_t>(id)), style_length(styles, static_cast<int16_t>(id)));
  TableRecord* layers = e.drawing_table(d, "_Layers_");
  std::printf("layers: %d\n", e.count(layers));
  for (uint16_t id = e.first(layers, &it); id; id = e.next(layers, &it)) {
    char style[64];
    style_name(styles, static_cast<int16_t>(layer_type(d, id)), style, sizeof style);
    std::printf("  %4d layer %s: %s%s, colour %06X, line style %s, order %u\n", id,
                EntryName(e, layers, id).c_str(), layer_visible(d, id) ? "visible" : "hidden",
                layer_frozen(d, id) ? ", frozen" : "", static_cast<unsigned>(layer_colour(d, id)), style,
                layer_order(d, id));
  }
  TableRecord* brushes = e.drawing_table(d, "_BrushStyles_");
  std::printf("brush styles: %d\n", e.count(brushes));
  for (uint16_t id = e.first(brushes, &it); id; id = e.next(brushes, &it))
    std::printf("  %4d %s\n", id, EntryName(e, brushes, id).c_str());
  TableRecord* views = e.drawing_table(d, "_Views_");
  std::printf("views: %d\n", e.count(views));
  for (uint16_t id = e.first(views, &it); id; id = e.next(views, &it))
    std::printf("  %4d %s\n", id, EntryName(e, views, id).c_str());
  for (const char* suffix : {"_PropertyStyles_", "_TemplateMacros_", "_AppIDs_", "_Blocks_", "_PropertyTrees_"}) {
    TableRecord* t = e.drawing_table(d, suffix);
    std::printf("%s: %d\n", suffix, t ? e.count(t) : -1);
  }
  std::printf("drawing variables: %d\n", e.count(e.drawing_table(d, "_DrawingDefaults_")));
  int32_t w = 0, h = 0;
  paper_size(d, &w, &h);
  std::printf("sheet: %d x %d (tenths of a millimetre)\n", w, h);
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

  Engine e{engine,
           Bind<decltype(&TableCount)>(engine, "TableCount"),
           Bind<decltype(&TableEntryFirst)>(engine, "TableEntryFirst"),
           Bind<decltype(&TableEntryNext)>(engine, "TableEntryNext"),
           Bind<decltype(&TableEntryGetName)>(engine, "TableEntryGetName"),
           Bind<decltype(&TableEntryGetData)>(engine, "TableEntryGetData"),
           Bind<decltype(&DrawingGetTable)>(engine, "DrawingGetTable"),
           Bind<decltype(&AppGetTable)>(engine, "AppGetTable")};
  auto app_new = Bind<decltype(&AppNewEx)>(engine, "AppNewEx");
  auto app_dispose = Bind<decltype(&AppDispose)>(engine, "AppDispose");
  auto drawing_new = Bind<decltype(&AppDrawingNewEx)>(engine, "AppDrawingNewEx");
  auto drawing_dispose = Bind<decltype(&DrawingDispose)>(engine, "DrawingDispose");
  auto paper_size = Bind<decltype(&PaperGetSize)>(engine, "PaperGetSize");

  // The INI file is named with its folder, so that the engine reads it and
  // writes its settings back into the same file.
  std::string ini;
  if (argc > 1) {
    ini = argv[1];
  } else {
    char program[4096];
    DWORD n = GetModuleFileName(nullptr, program, sizeof program);
    ini = std::string(program, n);
    ini = ini.substr(0, ini.find_last_of('/') + 1) + "qvhost.ini";
  }
  AppRecord* app = app_new(nullptr, nullptr, ini.c_str(), nullptr, "qvhost", 0, nullptr, nullptr);
  if (!app) {
    std::fprintf(stderr, "qvhost: the engine made no application\n");
    return 1;
  }
  std::printf("application over %s\n", ini.c_str());
  TableRecord* paper = e.app_table(app, "_Paper_");
  std::printf("paper: %d\n", e.count(paper));
  uintptr_t it = 0;
  for (uint16_t id = e.first(paper, &it); id; id = e.next(paper, &it)) {
    double w = 0, h = 0;
    paper_size(app, id, &w, &h);
    std::printf("  %4d %s: %g x %g mm\n", id, reinterpret_cast<const char*>(e.data(paper, id)), w, h);
  }
  PrintTextTable(e, "linear units", e.app_table(app, "_LUnits_"));
  PrintTextTable(e, "scale systems", e.app_table(app, "_ScaleSystems_"));

  DrawingRecord* drawing = drawing_new(app, 1, nullptr, nullptr);
  if (!drawing) {
    std::fprintf(stderr, "qvhost: the engine made no drawing from %s\n", ini.c_str());
    app_dispose(&app);
    return 1;
  }
  std::printf("drawing:\n");
  PrintDrawing(e, drawing);
  drawing_dispose(&drawing);
  app_dispose(&app);
  // The engine stays loaded until the process ends, as in the real host:
  // its process-wide state lives for the life of the process.
  return 0;
}
