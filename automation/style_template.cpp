// The Drawing object's default-graphic look-up: a new graphic's property
// style chosen by its regen method (the text, brush, double-line, linear
// dimension, curve and point kinds have styles of their own) or, without
// one, by its kind.
#include "style_template.h"

#include "drawing.h"
#include "modlx40.h"

namespace norvax {
namespace {

struct MethodStyle {
  const char* method;
  const char* style;
  int32_t kind;  // the kind the defaults tree is made for
};

constexpr MethodStyle kMethodStyles[] = {
    {"QVW40TEXT", "Text Properties", GRAPHIC_KIND_TEXT},
    {"QVW25Brush", "Hatch Properties", GRAPHIC_KIND_VERTEX},
    {"QVW25DblLine", "DoubleLine Properties", GRAPHIC_KIND_VERTEX},
    {"QVW25DimLin", "Dimension Properties", GRAPHIC_KIND_VERTEX},
    {"QVW30CURVE", "Curve Properties", GRAPHIC_KIND_VERTEX},
    {"QVW30POINT", "Point Properties", GRAPHIC_KIND_VERTEX},
};

}  // namespace

HRESULT GetStyleTemplate(DrawingObject* object, int32_t kind, int32_t regen_id, GraphicRecord** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!object) return E_FAIL;
  // The methods' ids are looked up in this Application object's engine
  // application on every call: in client mode each Application object has
  // an engine application (and a regen-method table) of its own.
  ApplicationObject* app = object->App();
  AppRecord* engine_app = app ? app->Engine() : nullptr;
  const int32_t text_id = engine_app ? RegenMethodFromName(engine_app, kMethodStyles[0].method) : 0;
  const char* style = nullptr;
  int32_t tree_kind = GRAPHIC_KIND_VERTEX;
  int32_t tree_id = regen_id;
  if (regen_id == 0) {
    if (kind == GRAPHIC_KIND_TEXT) {
      style = "Text Properties";
      tree_kind = GRAPHIC_KIND_TEXT;
      tree_id = text_id;
    } else if (kind == GRAPHIC_KIND_VIEWPORT) {
      style = "Viewport Properties";
      tree_kind = GRAPHIC_KIND_VIEWPORT;
    } else {
      style = "Generic Properties";
    }
  } else if (engine_app) {
    for (const MethodStyle& m : kMethodStyles) {
      const int32_t id = m.method == kMethodStyles[0].method ? text_id : RegenMethodFromName(engine_app, m.method);
      if (id != 0 && id == regen_id) {
        style = m.style;
        tree_kind = m.kind;
        break;
      }
    }
  }
  if (!style) return E_FAIL;
  GraphicRecord* tree = DrawingGetDefaultsTree(object->Engine(), style, tree_kind, tree_id);
  if (!tree) return E_FAIL;
  uintptr_t it = 0;
  *out = GraphicFirst(tree, &it, 0, GRAPHIC_NORMAL);
  return *out ? S_OK : E_FAIL;
}

}  // namespace norvax
