// The outside query library (string 29, "QVDB.DLL"): loaded for one query
// set at a time through the engine's LoadLibraryCWD, its three entry points
// bound by name, and freed again before the member returns.  QueryIntoSet
// is the query set of the Graphics collection and of the Layer: a query
// compiled, offered the candidate graphics, and the matches gathered in a
// new temporary set of the drawing's GraphicSets.
#pragma once

#include <cstdint>
#include <string>

#include "ole/ole.h"

struct GraphicRecord;

namespace norvax {

class ApplicationObject;
class DrawingObject;

using QueryCompileFn = HRESULT (*)(const OLECHAR* text, uint32_t* handle);
using QueryEvalFn = int32_t (*)(uint32_t handle, GraphicRecord* graphic);
using QueryDestroyFn = int32_t (*)(uint32_t handle);

struct QueryLibraryBinding {
  HMODULE module = nullptr;
  QueryCompileFn compile = nullptr;
  QueryEvalFn eval = nullptr;
  QueryDestroyFn destroy = nullptr;
};

// Loads the library and binds the three entry points; true only when all
// were found.  The binding's module (when one was loaded) is the caller's
// to free with UnloadQueryLibrary, whatever the answer.
bool LoadQueryLibrary(QueryLibraryBinding* binding);
void UnloadQueryLibrary(QueryLibraryBinding* binding);

// The library's file name in place of string 29 (tests name a missing or
// planted one); null goes back to the string.  Returns the name before.
std::string SetQueryLibraryName(const char* name);

// Which children of `parent` are offered to the query: those of mask 1, in
// child order, on `layer` when it is not 0.
struct QueryCandidates {
  GraphicRecord* parent = nullptr;
  uint16_t layer = 0;
};

// The query set: E_FAIL (no error information) when the library or an entry
// point is missing; the compiler's negative result as it is; then the
// drawing's GraphicSets makes a temporary set (no Drawing object: E_FAIL
// without error information, after the query was destroyed); each match's
// Graphic object is added to the set; the first failure ends the walk and
// is returned, the set released.  On success *out holds the set (one
// reference).  The compiled query is destroyed and the library freed
// before the return, whatever happened.
HRESULT QueryIntoSet(BSTR query, const QueryCandidates& candidates, DrawingObject* drawing, ApplicationObject* app,
                     IDispatch** out);

}  // namespace norvax
