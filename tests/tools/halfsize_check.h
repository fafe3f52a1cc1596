// The grip half-size a tool plug-in fixes when it loads, seen in the view:
// PICKTOOLS40 loaded under a screen of the given width, one line selected,
// and the width of a box handle's filled square (2 x the half-size) counted.
// The plug-in reads the width once per process, so each width runs alone.
#pragma once

#include <gtest/gtest.h>

#include "toolhost.h"

namespace tooltest {

inline int GripWidthOnScreen(int32_t screen_width) {
  qv::toolhost::HostOptions options;
  options.screen_width = screen_width;
  qv::toolhost::ToolHost host(options);
  qv::toolhost::ToolPlugin plugin = host.Load("PICKTOOLS40");
  if (!plugin.handle) return -1;
  GraphicRecord* g = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(10, 10, 0);
  GraphicVertexAdd(g, v);
  VertexSet(v, 30, 40, 0);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
  GraphicAdd(host.root, g);
  if (!host.Start(plugin, 0, nullptr, plugin.first_id)) return -1;
  host.UpdateWindow();
  host.Point(20, 25, 1);
  host.Point(20, 25, 0);
  host.UpdateWindow();
  // The handle in the middle of the box's lower edge sits at device (200, 500);
  // the row above the edge crosses only its square.
  const std::vector<uint32_t> px = host.Pixels();
  int width = 0;
  for (int x = 180; x <= 220; ++x) width += px[499 * 800 + x] != 0xFFFFFF;
  return width;
}

}  // namespace tooltest
