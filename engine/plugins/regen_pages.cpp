// Stock property pages: the page code of a graphic's kind and the own
// pages of server regen kinds, which the server's members answer through
// the server seams.
#include "core/graphic.h"
#include "modlx/graphic.h"
#include "modlx/regen.h"
#include "ole/ole.h"
#include "plugins/regen.h"

using namespace qv::engine::regen;

namespace {

// Merged into the page code when the server reports at least one page of its own, so insert code 8
// becomes 8 | 32 = 40.
constexpr int32_t kOwnPagesBit = 0x20;

int32_t KindPageCode(GraphicRecord* g) {
  switch (g->kind) {
    case GRAPHIC_KIND_VIEWPORT:
      return 17;
    case GRAPHIC_KIND_TEXT:
      return 7;
    case GRAPHIC_KIND_ARC:
      return 3;
    case GRAPHIC_KIND_VERTEX:
      // A vertex graphic shares the arc's code 3, unless it is a group or carries the flag, which
      // gives 0.
      return GraphicGetIsGroup(g) || (g->header.flags & GRAPHIC_KIND_FLAG) ? 0 : 3;
    case GRAPHIC_KIND_INSERT:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

// Both out parameters are optional. A caller that passes page_code must set it beforehand, because
// the server gets its value and the own pages bit is merged into it.
MODLX_API int32_t MODLX_CALL RegenMethodGetStockPropPages(AppRecord* app, int32_t method, GraphicRecord* graphic,
                                                          int32_t* page_code, SAFEARRAY** names) {
  if (names) *names = nullptr;
  RegenMethodRecord* r = RegenMethodGetRecord(app, static_cast<uint16_t>(method));
  if (!r || r->kind != REGEN_KIND_SERVER) return 0;
  const ServerSeams& server = GetServerSeams();
  SAFEARRAY* got = nullptr;
  // An absent seam counts as no pages, and a negative answer is raised to 0 below.
  int32_t n = server.stock_pages ? server.stock_pages(app, r, graphic, page_code, &got) : 0;
  if (n < 0) n = 0;
  if (names) {
    *names = got;
  } else if (got) {
    // With no names parameter nobody takes over the array, so it is destroyed here.
    SafeArrayDestroy(got);
  }
  if (page_code) *page_code = n >= 1 ? (*page_code | kOwnPagesBit) : (*page_code & ~kOwnPagesBit);
  return n;
}

MODLX_API int32_t MODLX_CALL GraphicGetStockPropPages(AppRecord* app, GraphicRecord* graphic, int32_t* page_code,
                                                      SAFEARRAY** names) {
  if (names) *names = nullptr;
  if (!graphic) return 0;
  // Stored before the server is asked, so a graphic without a regen method still gets its kind's
  // code, and a server starts from it.
  if (page_code) *page_code = KindPageCode(graphic);
  if (!graphic->regen_id) return 0;
  return RegenMethodGetStockPropPages(app, graphic->regen_id, graphic, page_code, names);
}

MODLX_API int32_t MODLX_CALL RegenMethodDoAutoPage(AppRecord* app, int32_t method, int32_t page,
                                                   GraphicRecord* graphic, uint32_t mask, int32_t children,
                                                   intptr_t) {
  RegenMethodRecord* r = RegenMethodGetRecord(app, static_cast<uint16_t>(method));
  if (!r || r->kind != REGEN_KIND_SERVER) return 0;
  const ServerSeams& server = GetServerSeams();
  // A missing seam and a refusal by the server both give 0.
  return server.auto_page ? (server.auto_page(app, r, page, graphic, mask, children) ? 1 : 0) : 0;
}
