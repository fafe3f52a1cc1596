// Common definitions of the class library: the export mark of its classes
// and functions, positions of the collections and a few framework types.
#pragma once

#include <cstddef>

#include "win/types.h"

// Classes and functions of the library keep default visibility; the
// library's version script decides what it exports.
#define QV_MFC_API __attribute__((visibility("default")))

// An opaque place in a list or map; null before the first and after the last.
struct __POSITION {};
using POSITION = __POSITION*;

// A constant string argument, as the framework's signatures spell it.
using LPCTSTR = const char*;
using LPTSTR = char*;
using TCHAR = char;
