// The Win32 base services of the platform layer.
#pragma once

#include "win/find.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/types.h"
#include "win/metrics.h"
#include "win/message.h"
#include "win/ui.h"
#include "win/window.h"
