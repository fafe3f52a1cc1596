// The camera record, for the viewports, saved views and the file filter.
#pragma once

#include <cstdint>

#include "core/vertex.h"
#include "modlx/camera.h"

struct Camera {
  qv::engine::Point3 eye;     // where the viewer stands
  qv::engine::Point3 target;  // the point looked at
  qv::engine::Point3 up;      // unit, perpendicular to eye - target
  int16_t projection;         // kept and copied, not interpreted here
};

namespace qv::engine {

// Writes the default eye, target and up; the projection is kept.
void CameraReset(Camera* camera);

}  // namespace qv::engine
