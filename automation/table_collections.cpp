// Installs the table collections of the application and the drawing in
// their owners' kept-children tables.
#include "table_collections.h"

namespace norvax {

void InstallTableCollections() {
  SetAppChildMaker(AppChild::kRegenMethods, MakeRegenMethods);
  SetAppChildMaker(AppChild::kNamedColors, MakeNamedColors);
  SetAppChildMaker(AppChild::kFilters, MakeFilters);
  SetAppChildMaker(AppChild::kProperties, MakeAppProperties);
  SetDrawingChildMaker(DrawingChild::kProperties, MakeDrawingProperties);
}

}  // namespace norvax
