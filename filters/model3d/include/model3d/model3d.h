// The whole interchange model library.
#pragma once

#include "model3d/attributes.h"
#include "model3d/base.h"
#include "model3d/dimension.h"
#include "model3d/errors.h"
#include "model3d/exporter.h"
#include "model3d/importer.h"
#include "model3d/messages.h"
#include "model3d/shapes.h"
#include "model3d/streams.h"
#include "model3d/structure.h"
#include "model3d/support.h"
#include "model3d/surface.h"
#include "model3d/text.h"
