// Repairs of older native files.  Each one is reached only for the file
// versions it concerns; none changes anything yet.
#include "old_file_repairs.h"

namespace qvw {

uint32_t ConvertOldFlagWord(NativeFileContext&, uint32_t flags) { return flags; }
void ExtendOldCurveBlock(NativeFileContext&, GraphicRecord*, GraphicRecord*) {}
void ConvertOldParameters(NativeFileContext&, GraphicRecord*) {}
void ConvertOldCurveHandles(NativeFileContext&, GraphicRecord*) {}
int32_t RepairOldDrawing(NativeFileContext&) { return 0; }

}  // namespace qvw
