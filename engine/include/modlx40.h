// The exported interface of the drawing database engine MODLX40.
#pragma once

#include "modlx/api.h"
#include "modlx/heap.h"
#include "modlx/numeric.h"
#include "modlx/matrix.h"
#include "modlx/vertex.h"
#include "modlx/extents.h"
#include "modlx/distance.h"
#include "modlx/table.h"
#include "modlx/host.h"
#include "modlx/wrapper.h"
#include "modlx/script.h"
#include "modlx/ini.h"
#include "modlx/units.h"
#include "modlx/attributes.h"
#include "modlx/linestyle.h"
#include "modlx/brushstyle.h"
