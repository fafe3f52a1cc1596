// Shared by the DXF writer's tests: graphics made through the engine's
// exports, a save through DXFWRITE into a temporary folder, the written
// file as group pairs, and the independent DXF library's reading of it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxf_exports.h"
#include "dxf_test_support.h"
#include "modlx40.h"

namespace dxfwrite {

using Point = std::array<double, 3>;
using Group = std::pair<int, std::string>;

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file's group pairs (lines end in CR LF).
inline std::vector<Group> Groups(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::vector<Group> out;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) out.emplace_back(std::stoi(lines[i]), lines[i + 1]);
  return out;
}

// The groups of one section (after its name, before ENDSEC).
inline std::vector<Group> Section(const std::vector<Group>& groups, const std::string& name) {
  std::vector<Group> out;
  for (size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == Group{0, "SECTION"} && groups[i + 1] == Group{2, name}) {
      for (size_t j = i + 2; j < groups.size() && groups[j] != Group{0, "ENDSEC"}; ++j) out.push_back(groups[j]);
      break;
    }
  }
  return out;
}

// The groups of each entity of the type in the ENTITIES section (after
// its group 0).
inline std::vector<std::vector<Group>> EntitiesOfType(const std::vector<Group>& written, const std::string& type) {
  std::vector<std::vector<Group>> out;
  bool in = false;
  for (const Group& g : Section(written, "ENTITIES")) {
    if (g.first == 0) {
      in = g.second == type;
      if (in) out.emplace_back();
      continue;
    }
    if (in) out.back().push_back(g);
  }
  return out;
}

// The values of the groups with the code, in order.
inline std::vector<std::string> Values(const std::vector<Group>& groups, int code) {
  std::vector<std::string> out;
  for (const Group& g : groups)
    if (g.first == code) out.push_back(g.second);
  return out;
}

// The library's reading of a file, one line per finding or entity; empty
// when the library is missing.
inline std::vector<std::string> Oracle(const std::string& path) {
  const std::string out = dxftest::Command(std::string("/usr/bin/python3 ") + QV_TEST_SOURCE_DIR + "/written_files.py dump '" +
                                  path + "' 2>&1");
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline bool OracleAvailable() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

// Lines of the oracle's reading that start with the prefix.
inline std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

// The numbers of an oracle line after its type, layer and colour.
inline std::vector<double> Numbers(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line);
  int skip = 3;
  for (std::string word; in >> word;) {
    if (skip > 0 && skip--) continue;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end && *end == 0 && end != word.c_str()) out.push_back(v);
  }
  return out;
}

// A vertex graphic under `parent` through the points; `pen_up` lists the
// indexes of vertices whose segment from the previous one is not drawn.
inline GraphicRecord* Poly(AppRecord* app, GraphicRecord* parent, const std::vector<Point>& points,
                           const std::vector<int>& pen_up = {}) {
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    VertexRecord* v = VertexNewEx(points[i][0], points[i][1], points[i][2]);
    for (int k : pen_up)
      if (static_cast<size_t>(k) == i) prVertexSetFlags(v, VertexGetFlags(v) & ~VERTEX_PEN_DOWN);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  if (parent) GraphicAdd(parent, g);
  return g;
}

inline GraphicRecord* Arc(AppRecord* app, GraphicRecord* parent, double x, double y, double major, double minor,
                          double start, double end, double rotation) {
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_ARC, nullptr, 1);
  ArcSetXYRRSERot(g, x, y, 0, major, minor, start, end, rotation);
  if (parent) GraphicAdd(parent, g);
  return g;
}

inline GraphicRecord* Text(AppRecord* app, GraphicRecord* parent, double x, double y, double width, double height,
                           const char* text, int16_t justification = 8) {
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_TEXT, nullptr, 1);
  VertexRecord* v = VertexNewEx(x, y, 0);
  TextSetVWHAEx(g, v, width, height, 0, text, justification);
  VertexDispose(&v);
  if (parent) GraphicAdd(parent, g);
  return g;
}

// A drawing to save, with its file in the drawing's folder.
struct Saving : dxftest::Drawing {
  std::string path;
  Saving() { path = dir + "/out.dxf"; }
  int32_t Save(uint32_t flags = 1, GraphicRecord* container = nullptr) {
    const int32_t r = DXFWRITE(path.c_str(), nullptr, container, drawing, app, flags);
    if (const char* keep = std::getenv("QV_DXF_KEEP")) std::system(("cp '" + path + "' '" + keep + "'").c_str());
    return r;
  }
  std::vector<Group> Written() const { return Groups(ReadAll(path)); }
};

}  // namespace dxfwrite
