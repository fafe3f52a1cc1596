// The automation and COM services of the platform layer.
#pragma once

#include "ole/activation.h"
#include "ole/bstr.h"
#include "ole/dispatch.h"
#include "ole/guid.h"
#include "ole/object.h"
#include "ole/safearray.h"
#include "ole/typeinfo.h"
#include "ole/types.h"
#include "ole/unknown.h"
#include "ole/variant.h"
