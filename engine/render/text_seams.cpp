// The text engine's seams: its users counted with the applications, the
// initial frame of a new text graphic, the regeneration of texts and
// their drawing (metafiles get stretched texts as outlines).
#include "core/app.h"
#include "core/graphic.h"
#include "modlx/graphic_style.h"
#include "render/draw.h"
#include "render/text.h"

namespace qv::engine::text {
namespace {

void Init() { TextEngineInit(); }
void Done() { TextEngineDone(); }

void InitialFrame(GraphicRecord* g, VertexRecord* origin) {
  TextSetVWHAEx(g, origin, 0, TextEngineHeightOf(1.0, 0, ""), 0, nullptr, TEXT_JUSTIFY_NONE);
}

void Update(GraphicRecord* g) { TextUpdate(g); }

// A stretched text goes into a metafile as its outlines (a metafile font
// cannot keep the stretch); every other text is written by TextDraw.
void Draw(DrawContext* ctx, GraphicRecord* g, const Matrix* m, Viewport* v) {
  if (ctx && ctx->metafile && GraphicGetTextMode(g) == TEXT_MODE_STRETCHED) {
    if (g->text_flags & kTextLayoutPending) {
      GraphicSetDirty(g, 1);
      TextUpdate(g);
    }
    GraphicRecord* group = TextOutLine(g, v);
    if (!group) return;
    DrawGraphic(ctx, group, m, v, 0);
    GraphicDispose(&group);
    return;
  }
  TextDraw(g, m, v, nullptr);
}

}  // namespace

void InstallTextSeams() {
  AppLifecycleHooks app = GetAppLifecycleHooks();
  app.text_engine_init = &Init;
  app.text_engine_done = &Done;
  SetAppLifecycleHooks(app);
  SetKindUpdate(GRAPHIC_KIND_TEXT, &Update);
  GraphicKindSeams kinds = KindSeams();
  kinds.update = &UpdateByKind;
  kinds.text_layout = &InitialFrame;
  SetGraphicKindSeams(kinds);
  RenderSeams render = GetRenderSeams();
  render.draw_text = &Draw;
  SetRenderSeams(render);
}

}  // namespace qv::engine::text
