// Shared by the plan import's tests: a drawing to read into, a reader over
// plan bytes in memory, and a readable outline of the graphics made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "model_test_support.h"
#include "plan_reader.h"
#include "plan_writer.h"

namespace rm3test {

using modeltest::Drawing;

// A reader over the bytes (progress off unless asked for).
inline std::unique_ptr<rmstr::PlanReader> MakeReader(Drawing& d, const std::string& bytes, int32_t filter,
                                                     bool progress = false) {
  auto reader = std::make_unique<rmstr::PlanReader>(std::make_unique<std::stringbuf>(bytes, std::ios::in),
                                                    "plan.rm3", d.app, d.Root(), d.drawing, filter);
  if (!progress) reader->SetProgressOff();
  return reader;
}

// The import's result over the bytes.
inline int32_t Read(Drawing& d, const std::string& bytes, int32_t filter = -1) {
  return MakeReader(d, bytes, filter)->Import();
}

inline std::string LayerOf(DrawingRecord* drawing, GraphicRecord* g) {
  char name[64] = {};
  LayerGetName(drawing, static_cast<uint16_t>(GraphicGetLayer(g)), name, sizeof name);
  return name;
}

// Each child's layer name, its children in brackets: "Walls Doors[Doors Doors]"
// (the children a graphic's regen method makes are left out).
inline std::string Tree(DrawingRecord* drawing, GraphicRecord* parent) {
  std::string out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) {
    if (!out.empty()) out += ' ';
    out += LayerOf(drawing, g);
    if (GraphicGetRegenMethod(g) == 0 && GraphicCount(g, 0, -1) > 0) out += "[" + Tree(drawing, g) + "]";
  }
  return out;
}

inline std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

}  // namespace rm3test
