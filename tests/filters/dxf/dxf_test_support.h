// Shared by the DXF filter's tests: an application with a drawing to read
// into, DXF text written to temporary files, and the folder of the files
// that the independent DXF library writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "dxf_reader.h"
#include "modlx40.h"
#include "support/test_env.h"

namespace dxftest {

// Joins group pairs given as alternating code and value texts with `eol`.
inline std::string Pairs(const std::vector<std::string>& items, const std::string& eol = "\n") {
  std::string out;
  for (const std::string& s : items) out += s + eol;
  return out;
}

// What a shell command prints.
inline std::string Command(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p.get())) > 0) out.append(buffer, n);
  return out;
}

inline std::string WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct Drawing {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::string dir;
  // In a new folder, or in `folder` (whose host.ini may hold settings).
  explicit Drawing(const std::string& folder = std::string()) {
    dir = folder.empty() ? qvtest::NewTempDir("dxf") : folder;
    const std::string ini = dir + "/host.ini";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "dxf", 0, nullptr, nullptr);
    if (app) drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (drawing) DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  }
  ~Drawing() {
    if (drawing) DrawingDispose(&drawing);
    if (app) AppDispose(&app);
  }
  GraphicRecord* Root() const { return drawing ? DrawingGetRootGraphic(drawing) : nullptr; }
};

// The folder of the generated files, made on first use; empty when the
// library is missing.  Several test programs may ask at once (ctest runs
// them side by side), so the files are made in a folder of this process's
// own and moved in one by one, the marker last: a reader that sees the
// marker sees every file whole.
inline std::string GeneratedFiles(bool bench = false) {
  namespace fs = std::filesystem;
  const std::string dir = std::string(QV_DXF_FILES_DIR);
  const std::string name = bench ? "bench_mixed_100000_R12.dxf" : "drawing_R2018.dxf";
  const std::string marker = dir + "/" + name;
  const std::string script = std::string(QV_TEST_SOURCE_DIR) + "/make_dxf_files.py";
  // Files older than the script that makes them are made again.
  std::error_code ec;
  if (std::ifstream(marker).good() && fs::last_write_time(marker, ec) >= fs::last_write_time(script, ec)) return dir;
  const std::string part = dir + ".part" + std::to_string(static_cast<long>(getpid()));
  fs::remove_all(part, ec);
  const std::string cmd =
      "/usr/bin/python3 " + script + " '" + part + "'" + (bench ? " --bench" : "") + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) == 0 && fs::exists(part + "/" + name)) {
    fs::create_directories(dir, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(part, ec))
      if (e.path().filename() != name) fs::rename(e.path(), fs::path(dir) / e.path().filename(), ec);
    fs::rename(part + "/" + name, marker, ec);
  }
  fs::remove_all(part, ec);
  return std::ifstream(marker).good() ? dir : "";
}

// A graphic's vertices in order.
struct P {
  double x, y, z;
};
inline std::vector<P> Points(GraphicRecord* g) {
  std::vector<P> out;
  const int32_t n = GraphicVertexCount(g, 0, -1);
  for (int32_t i = 0; i < n; ++i) {
    VertexRecord* v = GraphicVertexAt(g, i);
    out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v)});
  }
  return out;
}

// Reads the file through the reader into the context, which stays to be
// finished by the caller; the reader's result (0 when the file does not
// open).
inline int32_t RunReader(dxf::DxfImportContextOps& context, const std::string& path) {
  dxf::DxfReader reader;
  if (!reader.OpenFile(path.c_str())) return 0;
  reader.SetContext(&context);
  reader.Begin("");
  const int32_t result = reader.RunDxfReader();
  reader.Close();
  return result;
}

}  // namespace dxftest
