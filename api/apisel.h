// The selection script functions' road to the query library.
#pragma once

namespace cmdlib {

// The query library's file name in the engine's folder ("qvdb.dll" unless a
// test names another, a missing one say); the library loaded for the old
// name is let go.
void SetQueryLibraryName(const char* name);

}  // namespace cmdlib
