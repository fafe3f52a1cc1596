// Start-up of the views and page-setup part of the server.
#include "view_objects.h"

#include "kept_children.h"
#include "page_setup.h"
#include "views.h"

namespace norvax {

void InstallViewObjects() {
  SetDrawingChildMaker(DrawingChild::kPageSetup, MakePageSetup);
  SetDrawingChildMaker(DrawingChild::kViews, ViewsCollection::Make);
}

}  // namespace norvax
