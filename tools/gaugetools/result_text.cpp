// The result texts of the measuring tools' records.
#include "result_text.h"

#include "frame.h"
#include "measure.h"
#include "win/resource.h"

namespace qv::tools {

void AppendResultString(MeasureResultRecord* record, uint32_t id) {
  char text[256];
  if (LoadString(ModuleInstance(), id, text, sizeof text) > 0) AppendMeasureText(record, text);
}

}  // namespace qv::tools
