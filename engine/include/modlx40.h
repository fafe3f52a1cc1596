// The exported interface of the drawing database engine MODLX40.
#pragma once

#include "modlx/api.h"
#include "modlx/heap.h"
#include "modlx/numeric.h"
#include "modlx/matrix.h"
#include "modlx/camera.h"
#include "modlx/vertex.h"
#include "modlx/extents.h"
#include "modlx/distance.h"
