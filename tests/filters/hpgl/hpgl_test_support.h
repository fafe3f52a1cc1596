// Shared by the plot file filter's tests: an application with a drawing in
// millimetres, plot text written to a file and read by one HpglReader, and
// the created graphics read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hpgl_reader.h"
#include "modlx/kinds.h"
#include "modlx40.h"
#include "support/test_env.h"

namespace hpgltest {

struct Drawing {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::string dir, ini;
  Drawing() {
    dir = qvtest::NewTempDir("hpgl");
    ini = dir + "/host.ini";
    // The linear units the drawings may name.
    std::ofstream(ini) << "[LUnit_Table]\nmm=1\ncm=10\nin=25.4\n";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "hpgl", 0, nullptr, nullptr);
    if (app) drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (drawing) {
      DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
      UnitsSetLinearUnit(Vars(), "mm");
    }
  }
  ~Drawing() {
    if (drawing) DrawingDispose(&drawing);
    if (app) AppDispose(&app);
  }
  TableRecord* Vars() const { return DrawingGetTable(drawing, "_DrawingDefaults_"); }
  GraphicRecord* Root() const { return drawing ? DrawingGetRootGraphic(drawing) : nullptr; }
  int32_t Count() const { return GraphicCount(Root(), 0, 1); }
  GraphicRecord* At(int32_t i) const {
    uintptr_t it = 0;
    GraphicRecord* g = GraphicFirst(Root(), &it, 0, 1);
    while (g && i-- > 0) g = GraphicNext(Root(), &it, 0, 1);
    return g;
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
};

struct Xy {
  double x, y;
  bool down;
};
inline std::vector<Xy> Vertices(GraphicRecord* g) {
  std::vector<Xy> out;
  const int32_t n = GraphicVertexCount(g, 0, -1);
  for (int32_t i = 0; i < n; ++i) {
    VertexRecord* v = GraphicVertexAt(g, i);
    out.push_back({VertexGetX(v), VertexGetY(v), (VertexGetFlags(v) & VERTEX_PEN_DOWN) != 0});
  }
  return out;
}

// A pen-down stroke of the converter's vector output.
struct Segment {
  double x0, y0, x1, y1;
};

// The independent converter's vector output of the plot at true size
// (millimetres, moved to its own origin): its pen-down segments; what it
// wrote to its error stream in `messages` (its banner is quieted).  False
// when the converter cannot be run.
inline bool ConverterSegments(const std::string& plot, const std::string& dir, std::vector<Segment>* out,
                              std::string* messages = nullptr) {
  const std::string gpt = dir + "/out.gpt", err = dir + "/err.txt";
  const std::string cmd = "hp2xx -q -t -m gpt -f '" + gpt + "' '" + plot + "' >/dev/null 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  if (status == -1 || WEXITSTATUS(status) == 127) return false;
  EXPECT_EQ(status, 0) << plot;
  if (messages) {
    std::ifstream e(err, std::ios::binary);
    *messages = std::string((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  }
  std::ifstream in(gpt);
  std::string line;
  bool down = false, have = false;
  double px = 0, py = 0;
  while (std::getline(in, line)) {
    if (line == "#PD") down = true;
    else if (line == "#PU" || line == "#PA") down = false;
    if (line.empty() || line[0] == '#') continue;
    double x = 0, y = 0;
    if (std::sscanf(line.c_str(), "%lf %lf", &x, &y) != 2) continue;
    // A bare PD is a dot (a tiny stroke) to the converter and nothing to
    // the reader.
    if (down && have && (std::fabs(x - px) > 0.001 || std::fabs(y - py) > 0.001)) out->push_back({px, py, x, y});
    px = x, py = y, have = true;
  }
  return true;
}

// A reader run over plot text; the reader stays for its read-outs.
class ReaderTest : public ::testing::Test {
 protected:
  int32_t Read(const std::string& text) {
    const std::string path = d_.Write("t.plt", text);
    const hpgl::ImportSettings s = hpgl::DefaultImportSettings();
    reader_ = std::make_unique<hpgl::HpglReader>(path.c_str(), d_.Root(), d_.drawing, d_.app, &s);
    return reader_->Run();
  }
  Drawing d_;
  std::unique_ptr<hpgl::HpglReader> reader_;
};

}  // namespace hpgltest
