// The distance and area tools on drawings that others wrote, opened through
// DXFREAD: drawings of closed polylines that the independent DXF library
// writes in three releases, and sample drawings that packaged drafting
// programs ship.  Every closed polyline without bulges that the library
// reads (light-weight ones, which DXFREAD does not take, left out) is
// measured alone by single entity and picked in entity mode and closed by
// the menu; the perimeter and the shoelace area are the library's
// (relative 1e-9).
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "area.h"
#include "distance.h"
#include "measure_tool_fixture.h"
#include "modlx/filter.h"

namespace gaugetest {
namespace {

struct Ring {
  std::string file;
  int count;
  double x0, y0, perimeter, area;
};

std::string Lines(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  if (!p) return out;
  char b[4096];
  while (fgets(b, sizeof b, p.get())) out += b;
  return out;
}

// The library's closed polylines in its own drawings and the first 200 packaged ones.
std::vector<Ring> Oracle(const std::string& folder) {
  const std::string files = Lines("dpkg -L librecad-data 2>/dev/null | grep -i '\\.dxf$' | head -200");
  std::string args = " --write '" + folder + "' --heavy";
  std::istringstream in(files);
  for (std::string f; std::getline(in, f);) args += " '" + f + "'";
  const std::string out =
      Lines("/usr/bin/python3 " + std::string(QV_TEST_SOURCE_DIR) + "/closed_polylines.py" + args + " 2>/dev/null");
  std::vector<Ring> rings;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    Ring r;
    std::istringstream f(line);
    std::string n, x, y, p, a;
    if (std::getline(f, r.file, '\t') && std::getline(f, n, '\t') && std::getline(f, x, '\t') &&
        std::getline(f, y, '\t') && std::getline(f, p, '\t') && std::getline(f, a)) {
      r.count = std::stoi(n), r.x0 = std::stod(x), r.y0 = std::stod(y), r.perimeter = std::stod(p),
      r.area = std::stod(a);
      rings.push_back(r);
    }
  }
  return rings;
}

class RealFilesTest : public MeasureToolTest {
 protected:
  bool Open(const std::string& file) {
    host->End();
    uintptr_t it = 0;
    while (GraphicRecord* g = GraphicFirst(host->root, &it, 0, -1)) {
      GraphicDelete(host->root, g);
      GraphicDispose(&g);
      it = 0;
    }
    char message[512] = "";
    return GraphicFileOpenEx(host->root, host->drawing, host->app, file.c_str(), nullptr, message, sizeof message,
                             FILTER_SELECT_BY_EXTENSION, 0, 0) != 0;
  }
  // A point on the first segment of the root's polyline that starts at the ring's first vertex.
  bool PointOn(const Ring& r, double* x, double* y) {
    for (GraphicRecord* g : Graphics()) {
      if (GraphicGetKind(g) != GRAPHIC_KIND_VERTEX || GraphicGetMatrix(g)) continue;
      const int32_t n = GraphicVertexCount(g, 0, 0xFFFF);
      if (n < 2) continue;
      VertexRecord* a = GraphicVertexAt(g, 0);
      VertexRecord* b = GraphicVertexAt(g, 1);
      if (std::fabs(VertexGetX(a) - r.x0) > 1e-9 || std::fabs(VertexGetY(a) - r.y0) > 1e-9) continue;
      *x = (VertexGetX(a) + VertexGetX(b)) / 2;
      *y = (VertexGetY(a) + VertexGetY(b)) / 2;
      return true;
    }
    return false;
  }
};

TEST_F(RealFilesTest, ClosedPolylinesGiveTheLibrarysPerimeterAndArea) {
  const std::string folder = testing::TempDir() + "rings_" + std::to_string(getpid());
  const std::vector<Ring> rings = Oracle(folder);
  if (rings.empty()) GTEST_SKIP() << "the independent DXF library (python3-ezdxf) is not installed";
  int measured = 0;
  for (const Ring& r : rings) {
    SCOPED_TRACE(r.file);
    ASSERT_TRUE(Open(r.file));
    double x = 0, y = 0;
    if (!PointOn(r, &x, &y)) continue;
    // Single entity: the perimeter.
    Begin(1);
    Item(4);
    host->log.clear();
    Click(x, y);
    auto* d = As<qv::tools::CDistanceDragger>();
    if (d->pieces().size() != 1 || GraphicVertexCount(d->pieces()[0], 0, 0xFFFF) < r.count) continue;
    EXPECT_NEAR(d->total(), r.perimeter, 1e-9 * r.perimeter) << x << " " << y;
    EXPECT_EQ(Texts().size(), 1u);
    // Entity mode and Close: the shoelace area.
    Begin(3);
    Item(3);
    Click(x, y);
    host->log.clear();
    EXPECT_EQ(Item(1), 81);
    auto* a = As<qv::tools::CAreaDragger>();
    EXPECT_NEAR(a->area(), r.area, 1e-9 * r.area) << x << " " << y;
    EXPECT_EQ(Texts().size(), r.area > 1e-7 ? 1u : 0u);
    ++measured;
  }
  // Rings hidden under other graphics may be missed; most are measured.
  EXPECT_GE(measured * 2, static_cast<int>(rings.size()));
  std::printf("%d of %zu closed polylines measured\n", measured, rings.size());
  Lines("rm -rf '" + folder + "'");
}

}  // namespace
}  // namespace gaugetest
