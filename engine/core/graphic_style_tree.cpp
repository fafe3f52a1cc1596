// Property-style trees and each drawing's default tree: which tree governs
// a graphic, applying a tree to a graphic, making, refreshing, replacing
// and spreading the default tree, and the drawing's default variables
// applied to and taken from graphics.
#include <string>

#include "core/drawing.h"
#include "core/graphic.h"
#include "core/graphic_style.h"
#include "core/host_interface.h"
#include "core/infostring.h"
#include "core/pen_brush_text.h"
#include "core/ring_walk.h"
#include "core/style_defaults_memo.h"
#include "core/variables_internal.h"
#include "core/vertex.h"
#include "modlx/brushstyle.h"
#include "modlx/layer.h"
#include "modlx/linestyle.h"
#include "modlx/table.h"
#include "modlx/variables.h"
#include "modlx/vertex.h"
#include "plugins/regen.h"

namespace qv::engine {
namespace {

// Resolves which style tree governs a graphic and carries style values between trees, graphics and
// the drawing's variables. GraphicSetStyleTree marks a graphic's slots as "follow", fills the
// marked slots from the tree's first template and then drops the link. For the default tree,
// DrawingUpdateDefaultTree copies the first child's styles to its siblings and writes them into
// the variables, while GraphicSetProperties brings the variables back onto a graphic. Two flags
// steer this: GRAPHIC_TREE_STALE makes DrawingGetDefaultTree refresh the tree before returning it,
// and GRAPHIC_TREE_FIXED makes a child answer with its own slot while it is being restyled.
constexpr uint16_t kSlotFollow = 0xFFFF;
// Bits 23 and 24 of the header flags. Both set (0x01800000) means that the alignment follows the
// tree, so GraphicSetStyleTree replaces that value with the template's bits.
constexpr uint32_t kPenAlignmentBits = 0x3u << 23;
constexpr int32_t kAnyFlags = -1;

// Each function here is tested before it is called, so an unset one leaves the regen method's own
// properties as they are.
StyleTreePropertySeams g_props;

GraphicRecord* FirstChild(GraphicRecord* group, int32_t mask) {
  uintptr_t it = 0;
  return group ? GraphicFirst(group, &it, 0, mask) : nullptr;
}

template <class F>
void ForEachChild(GraphicRecord* group, F f) {
  if (group) RingForEach(group->first_child, [&](GraphicRecord* c) { f(c); });
}

// The defaults graphic of a tree group: its first child without a regen
// method, or its first child when all have one.
GraphicRecord* DefaultsOf(GraphicRecord* tree) {
  if (!tree) return nullptr;
  // Children with regen ids 5, 0, 7 give the second one; children with 5, 7 give the first.
  GraphicRecord* found = RingWalkFirst(tree->first_child, nullptr, [](GraphicRecord* c) { return c->regen_id == 0; });
  return found ? found : tree->first_child;
}

// Guards the text attributes: a vertex graphic without a regen method keeps its text slot
// untouched when trees or variables are applied.
bool HoldsTemplateText(const GraphicRecord* g) {
  return g->kind == GRAPHIC_KIND_TEXT || (g->kind == GRAPHIC_KIND_VERTEX && g->regen_id != 0);
}

// Runs f with the graphic's style-tree slot held at 0.
template <class F>
void WithSlotZero(GraphicRecord* g, F f) {
  // While f runs, a reader of the slot finds no tree, so the property functions work on the
  // graphic as if it were unlinked.
  uint16_t saved = g->style_tree;
  g->style_tree = 0;
  f();
  g->style_tree = saved;
}

std::string InfoText(uint16_t id) {
  // The first call has no buffer and only measures; the second fills one with room for the
  // terminator, which the resize then cuts off. A length of 5 allocates 6 bytes and returns 5.
  int32_t n = InfoStringTableGet(id, nullptr, 0, nullptr, nullptr);
  // Tested before the length, so the follow id gives its one-character marker whatever length the
  // table reports.
  if (id == kInfoFollow) return std::string(1, '\xFF');
  if (id == kInfoNone || n <= 0) return std::string();
  std::string text(static_cast<size_t>(n) + 1, '\0');
  InfoStringTableGet(id, text.data(), n + 1, nullptr, nullptr);
  text.resize(static_cast<size_t>(n));
  return text;
}

// Sets the global notify switch for the duration of one scope.
class NotifySwitch {
 public:
  // The old value is read before the new one is set, so scopes nest: DrawingInsertDefaultTree
  // switches notices off, and the switch inside DrawingSetDefaultsFromGraphic puts back that 0,
  // not a fixed 1.
  explicit NotifySwitch(int32_t on) : saved_(variables::GlobalNotify()) { MODLXSetGlobalNotify(on); }
  ~NotifySwitch() { MODLXSetGlobalNotify(saved_); }
  // A copy would restore the saved value a second time, perhaps over a later setting.
  NotifySwitch(const NotifySwitch&) = delete;
  NotifySwitch& operator=(const NotifySwitch&) = delete;

 private:
  int32_t saved_;
};

AppRecord* ApplicationOf(DrawingRecord* d) { return d->app ? d->app : CurrentApp(); }


// The drawing's default tree and property-tree table, read through the
// graphic tree's drawing seams (so that a stand-in drawing has neither).
GraphicRecord* DefaultTreeOf(DrawingRecord* d) {
  return d && DrawingSeams().default_tree ? DrawingSeams().default_tree(d) : nullptr;
}
TableRecord* PropertyTreesOf(DrawingRecord* d) {
  return d && DrawingSeams().property_trees ? DrawingSeams().property_trees(d) : nullptr;
}

}  // namespace

void SetStyleTreePropertySeams(const StyleTreePropertySeams& seams) { g_props = seams; }
const StyleTreePropertySeams& StyleTreeProperties() { return g_props; }

GraphicRecord* PropertyTreeGraphic(DrawingRecord* d, uint16_t id) {
  // Id 0 stands for "no tree" and gives null without touching the table.
  TableRecord* t = id ? PropertyTreesOf(d) : nullptr;
  return t ? reinterpret_cast<GraphicRecord*>(TableEntryGetData(t, id)) : nullptr;
}

DrawingRecord* GraphicIsDrawingDefaults(GraphicRecord* g) {
  if (!g) return nullptr;
  // The defaults graphic is a child of the default tree's group and its
  // children lie below it; a graphic added to a parent is no root.  So
  // neither a root (an attached graphic, a tree group) nor a graphic
  // straight under a root other than the default tree's group is either:
  // answered without walking the tree's templates.
  if (HasFlag(g, GRAPHIC_ROOT)) return nullptr;
  // A root's parent pointer is read as its drawing, which allows the comparison without climbing
  // further. A graphic directly under the default tree's group passes on to the full test below.
  if (const auto* p = static_cast<GraphicRecord*>(g->parent);
      p && HasFlag(p, GRAPHIC_ROOT) && p != DefaultTreeOf(static_cast<DrawingRecord*>(p->parent)))
    return nullptr;
  DrawingRecord* d = GraphicGetDrawing(g);
  // A graphic outside a drawing ends here too: a null drawing gives a null tree, which gives null
  // defaults.
  GraphicRecord* defaults = DefaultsOf(DefaultTreeOf(d));
  if (!defaults) return nullptr;
  // Direct children of the defaults graphic count as defaults, deeper descendants do not. The
  // drawing is returned instead of a flag so that callers can go straight on to its tree.
  return g == defaults || ParentGraphic(g) == defaults ? d : nullptr;
}

// Finds the id by comparing graphic pointers entry by entry. The result is 0 without a default
// tree or a table, and also when the default tree is not entered in the table.
uint16_t DrawingGetDefaultTreeID(DrawingRecord* d) {
  GraphicRecord* tree = DefaultTreeOf(d);
  TableRecord* t = tree ? PropertyTreesOf(d) : nullptr;
  if (!t) return 0;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it))
    if (reinterpret_cast<GraphicRecord*>(TableEntryGetData(t, id)) == tree) return id;
  return 0;
}

GraphicRecord* GoverningTemplate(GraphicRecord* g) {
  uint16_t tree = GraphicGetStyleTree(g);
  if (!tree) return nullptr;
  GraphicRecord* group = PropertyTreeGraphic(GraphicGetDrawing(g), tree);
  GraphicRecord* templ = FirstChild(group, GRAPHIC_NORMAL);
  // The first template is not governed by itself, so asking about it gives null.
  return templ == g ? nullptr : templ;
}

void DrawingSetDefaultsFromGraphic(GraphicRecord* g, DrawingRecord* d) {
  if (!g || !d || !d->variables) return;
  GraphicRecord* top = g;
  while (!HasFlag(top, GRAPHIC_ROOT) && top->parent) top = static_cast<GraphicRecord*>(top->parent);
  // Writes coming from inside the default tree are silent unless its root is flagged fixed; writes
  // from a graphic elsewhere notify.
  const int32_t notify_on = HasFlag(top, GRAPHIC_TREE_FIXED) || top != d->default_tree ? 1 : 0;
  TableRecord* v = d->variables;
  // A plain graphic's defaults that the default tree wrote last, into
  // variables unchanged since, are already in place.
  PlainDefaultsSource source;
  // The shortcut is open only to silent writes, so a write that should notify is not skipped.
  const bool keyed = !notify_on && ReadPlainDefaultsSource(g, d, &source);
  if (keyed && PlainDefaultsInPlace(source)) {
    NotifySwitch notify(notify_on);
    WriteEmptyTextsAgain(v);
    return;
  }
  // The values are read first and written in the same order.
  PlainDefaults values;
  ReadPlainDefaults(g, d, &values);
  NotifySwitch notify(notify_on);
  if (g->kind == GRAPHIC_KIND_TEXT) TableSetNumericVarEx(v, "$TEXTSIZE", GraphicGetTextHeight(g));
  if (HoldsTemplateText(g)) {
    TableSetIntVarEx(v, "$TEXTFORMAT", GraphicGetTextFormat(g));
    TableSetIntVarEx(v, "$TEXTFLAGS", GraphicGetTextStyle(g));
    char face[256];
    GraphicGetTextFont(g, face, sizeof face);
    TableSetStringVarEx(v, "$TEXTFONT", face);
    TableSetIntVarEx(v, "$TEXTMODE", GraphicGetTextMode(g));
    TableSetNumericVarEx(v, "$TEXTOBLIQUITY", GraphicGetTextGlyphSlant(g));
  }
  WritePlainDefaults(v, values);
  // The regen method adds its own variables after the plain ones are in place.
  if (g->regen_id) RegenMethodUpdateDefaults(ApplicationOf(d), g->regen_id, g, d);
  // Comes after the other writes, so what is remembered goes with the variables as this call
  // leaves them.
  if (keyed) RememberPlainDefaults(source, values, v);
}

}  // namespace qv::engine

using namespace qv::engine;

// --- Style trees ----------------------------------------------------------------

MODLX_API uint16_t MODLX_CALL GraphicGetStyleTree(GraphicRecord* g) {
  if (!g) return 0;
  // Must come before the defaults test: while the default tree's children are being restyled, this
  // flag makes them report their own slot and not the default tree's id.
  if (HasFlag(g, GRAPHIC_TREE_FIXED)) return g->style_tree;
  if (DrawingRecord* d = GraphicIsDrawingDefaults(g)) return DrawingGetDefaultTreeID(d);
  return g->style_tree;
}

MODLX_API uint16_t MODLX_CALL GraphicGetStyleTreeOnly(GraphicRecord* g) { return g ? g->style_tree : 0; }

// Unlike GraphicSetStyleTree, which ends with the slot at 0, this leaves the id in place and
// applies nothing.
MODLX_API void MODLX_CALL prGraphicSetStyleTreeOnly(GraphicRecord* g, uint16_t tree) {
  if (g) g->style_tree = tree;
}

MODLX_API void MODLX_CALL GraphicSetStyleTree(GraphicRecord* g, uint16_t tree) {
  if (!g) return;
  // 1. The drawing's defaults graphic: the tree becomes the default tree.
  if (!HasFlag(g, GRAPHIC_TREE_FIXED))
    if (DrawingRecord* d = GraphicIsDrawingDefaults(g)) {
      // An unknown id, or the id of the present default tree, changes nothing. The second test
      // also matters because DrawingInsertDefaultTree returns the same tree when nothing was
      // replaced, and it would then be kept as an old one.
      GraphicRecord* group = PropertyTreeGraphic(d, tree);
      if (group && group != d->default_tree) {
        // The replaced tree holds this graphic: it is kept, not freed, and
        // goes with the drawing unless a table holds it.
        GraphicRecord* old = DrawingInsertDefaultTree(d, group, 1);
        if (old && !DrawingHoldsPropertyTree(d, old)) DrawingKeepReplacedTree(d, old);
      }
      return;
    }
  // 2. Reset to follow; the uses held through the replaced ids go back.
  if (tree) {
    g->layer = kSlotFollow;
    PenRelease(g->pen, false);
    g->pen = kSlotFollow;
    BrushRelease(g->brush, false);
    g->brush = kSlotFollow;
    g->header.flags |= kPenAlignmentBits;
    InfoStringTableReplace(g->info, nullptr, "");
    g->info = kInfoFollow;
    if (HoldsTemplateText(g)) {
      // The follow marker is no text style id, so there is no use to give back for it.
      if (g->text_attributes != kSlotFollow) TextStyleRelease(g->text_attributes, false, true);
      g->text_attributes = kSlotFollow;
    }
    if (g->regen_id && g_props.reset) WithSlotZero(g, [&] { g_props.reset(g); });
    // Step 3 reads the id back from this slot. With tree 0 this whole block is skipped: the slot
    // keeps its earlier id, and step 3 fills only those fields that already stood at follow.
    g->style_tree = tree;
  }
  // 3. Apply the tree's first template.
  if (uint16_t t = GraphicGetStyleTree(g)) {
    GraphicRecord* group = PropertyTreeGraphic(GraphicGetDrawing(g), t);
    if (GraphicRecord* templ = FirstChild(group, kAnyFlags)) {
      // Flags holding 0x01800000 with a template holding 0x00800000 end with 0x00800000; a graphic
      // with an alignment of its own keeps it.
      if ((g->header.flags & kPenAlignmentBits) == kPenAlignmentBits)
        g->header.flags = (g->header.flags & ~kPenAlignmentBits) | (templ->header.flags & kPenAlignmentBits);
      if (g->layer == kSlotFollow) g->layer = templ->layer;
      // Pen and brush go through their setters because uses are held through those ids; the layer
      // is a plain number and is copied directly.
      if (g->pen == kSlotFollow) GraphicSetPen(g, templ->pen);
      if (g->brush == kSlotFollow) GraphicSetBrush(g, templ->brush);
      if (g->info == kInfoFollow) {
        // The text is copied into an entry obtained for this graphic, instead of sharing the
        // template's id. A template that itself follows passes on the one-character marker.
        std::string text = InfoText(templ->info);
        g->info = InfoStringTableReplace(kInfoFollow, text.empty() ? nullptr : text.c_str(), "");
      }
      if (HoldsTemplateText(g) && g->text_attributes == kSlotFollow) GraphicSetTextSt(g, templ->text_attributes);
      if (g->regen_id) {
        GraphicRecord* method = nullptr;
        ForEachChild(group, [&](GraphicRecord* c) {
          // The walk does not stop early, so the null test keeps the first match: ids 0, 4, 7, 4
          // for a graphic with method 4 give the second child.
          if (!method && c->regen_id == g->regen_id) method = c;
        });
        if (method && g_props.copy_unset) WithSlotZero(g, [&] { g_props.copy_unset(g, method); });
      }
    }
  }
  // 4. No tree link stays.
  g->style_tree = 0;
}

// --- Default trees --------------------------------------------------------------

MODLX_API GraphicRecord* MODLX_CALL DrawingGetDefaultTree(DrawingRecord* d) {
  if (!d || !d->default_tree) return nullptr;
  GraphicRecord* tree = d->default_tree;
  if (HasFlag(tree, GRAPHIC_TREE_STALE)) {
    // Cleared before the refresh, so a call back into this function during it returns the tree
    // instead of starting over.
    tree->header.flags &= ~GRAPHIC_TREE_STALE;
    // Refreshing from the variables is not an edit, so the drawing's modified state is put back
    // afterwards, reduced to 0 or 1.
    int32_t modified = d->modified;
    ForEachChild(tree, [&](GraphicRecord* c) {
      c->header.flags |= GRAPHIC_TREE_FIXED;
      GraphicSetProperties(c, d);
      c->header.flags &= ~GRAPHIC_TREE_FIXED;
    });
    d->modified = modified ? 1 : 0;
  }
  return tree;
}

MODLX_API GraphicRecord* MODLX_CALL DrawingGetDefaults(DrawingRecord* d) {
  // Goes through the refreshing getter, so a stale tree takes on the variables before its defaults
  // graphic is handed out.
  GraphicRecord* tree = DrawingGetDefaultTree(d);
  return tree ? DefaultsOf(tree) : nullptr;
}

// Builds a group attached to the drawing but does not make it the default tree; that takes
// DrawingInsertDefaultTree. If the first template cannot be made, the group is disposed of and
// null returned.
MODLX_API GraphicRecord* MODLX_CALL DrawingNewDefaultTree(DrawingRecord* d, int32_t kind, int32_t regen_id,
                                                          int32_t apply) {
  if (!d) return nullptr;
  AppRecord* app = d->app;
  GraphicRecord* group = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!group) return nullptr;
  group->header.flags &= ~GRAPHIC_TREE_STALE;
  GraphicAttach(group, d);
  // Only the low 16 bits count. 0 gives one plain template, -1 becomes 0xFFFF and gives a plain
  // template plus one for each regen method, and another value gives a single template with that
  // method.
  auto r = static_cast<uint16_t>(regen_id);
  if (r == 0 || r == 0xFFFF) {
    GraphicRecord* templ = GraphicNewEx(app, 0, kind, nullptr, 0);
    if (!templ) {
      GraphicDispose(&group);
      return nullptr;
    }
    GraphicAdd(group, templ);
    if (apply) GraphicSetProperties(templ, d);
    AppRecord* current = CurrentApp();
    TableRecord* methods = r == 0xFFFF ? regen::MethodsTable(current) : nullptr;
    uintptr_t it = 0;
    for (uint16_t c = methods ? TableEntryFirst(methods, &it) : 0; c; c = TableEntryNext(methods, &it)) {
      GraphicRecord* m = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
      // A method whose graphic cannot be made is left out, and the group is still returned.
      if (!m) continue;
      GraphicSetRegenMethod(m, c);
      GraphicAdd(group, m);
      bool lent = !d->app;
      // A drawing without an application borrows the current one while the method's defaults are
      // set, and goes back to none before the next method.
      if (lent) d->app = current;
      // Runs whatever apply says; apply only decides whether the drawing's variables are laid over
      // these defaults.
      RegenMethodSetDefaults(current, c, m, d);
      if (apply) GraphicSetProperties(m, d);
      if (lent) d->app = nullptr;
    }
    return group;
  }
  bool text = kind == GRAPHIC_KIND_TEXT;
  GraphicRecord* templ = GraphicNewEx(app, 0, text ? GRAPHIC_KIND_TEXT : GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!templ) {
    GraphicDispose(&group);
    return nullptr;
  }
  GraphicSetRegenMethod(templ, r);
  if (text) GraphicSetTextMode(templ, 1);
  GraphicAdd(group, templ);
  if (apply) {
    GraphicSetProperties(templ, d);
    // The variables may have replaced the mode set above. A result of 0 or -1 goes back to 1,
    // while a mode such as 2 stays.
    int16_t mode = GraphicGetTextMode(templ);
    if (text && (mode == 0 || mode == -1)) GraphicSetTextMode(templ, 1);
  }
  return group;
}

MODLX_API GraphicRecord* MODLX_CALL DrawingInsertDefaultTree(DrawingRecord* d, GraphicRecord* tree,
                                                             int32_t notify) {
  if (!d) return nullptr;
  // Refreshes the outgoing tree if it is stale, so the caller receives it up to date. Ownership
  // stays with the caller's side: the old tree is returned, not freed.
  GraphicRecord* old = DrawingGetDefaultTree(d);
  if (tree == old) return old;
  d->default_tree = tree;
  DrawingForgetReplacedTree(d, tree);
  if (tree) {
    // The incoming tree's values win. Were it left stale, the next DrawingGetDefaultTree would
    // overwrite it from the variables; instead the update below writes the tree into the
    // variables.
    tree->header.flags &= ~GRAPHIC_TREE_STALE;
    NotifySwitch off(0);
    DrawingUpdateDefaultTree(d);
  }
  if (notify) {
    ChangeNotifyRecord change{d, tree, 0, 0, 0};
    // Sent after the silent scope has closed, so the host hears of the new tree once its variables
    // are in place.
    host::DefaultTreeReplaced(d->app, &change);
  }
  return old;
}

MODLX_API void MODLX_CALL DrawingUpdateDefaultTree(DrawingRecord* d) {
  // A drawing without a default tree has nothing to spread.
  GraphicRecord* tree = d ? d->default_tree : nullptr;
  GraphicRecord* first = tree ? tree->first_child : nullptr;
  if (!first) return;
  // Held for the whole walk, because this child is the source of every style copy below.
  first->header.flags |= GRAPHIC_TREE_FIXED;
  ForEachChild(tree, [&](GraphicRecord* c) {
    if (c != first) {
      // Saved because the style copy takes the first child as its model; setting it again
      // afterwards keeps each template tied to its own regen method.
      uint16_t method = c->regen_id;
      c->header.flags |= GRAPHIC_TREE_FIXED;
      GraphicSetStyles(c, first);
      c->header.flags &= ~GRAPHIC_TREE_FIXED;
      GraphicSetRegenMethod(c, method);
    }
    // Runs for the first child too, and after the copy, so each sibling writes the styles it has
    // just received along with its method's variables.
    DrawingSetDefaultsFromGraphic(c, d);
  });
  first->header.flags &= ~GRAPHIC_TREE_FIXED;
}

MODLX_API int32_t MODLX_CALL GraphicSetProperties(GraphicRecord* g, DrawingRecord* d) {
  if (!g || !d || !d->variables) return 0;
  // A plain graphic that starts as the last one did, under the same
  // variables and tables, ends as it did.
  PropertiesInputs inputs;
  const bool covered = ReadPropertiesInputs(g, d, &inputs);
  // Replaying counts as success, so the caller gets 1 just as after a full pass.
  if (covered && ReplayProperties(g, inputs)) return 1;
  TableRecord* v = d->variables;
  double real = 0;
  int32_t whole = 0;
  char text[256];
  // True only for a non-empty value. The text lands in the one shared buffer, so it must be used
  // before the next string is read.
  auto string_var = [&](const char* name) { return TableGetStringVarEx(v, name, text, sizeof text) > 0; };
  if (g->kind == GRAPHIC_KIND_TEXT && TableGetNumericVarEx(v, "$TEXTSIZE", &real)) GraphicSetTextHeight(g, real);
  if (HoldsTemplateText(g)) {
    if (TableGetIntVarEx(v, "$TEXTFORMAT", &whole)) GraphicSetTextFormat(g, static_cast<int16_t>(whole));
    if (TableGetIntVarEx(v, "$TEXTFLAGS", &whole)) GraphicSetTextStyle(g, static_cast<int16_t>(whole));
    if (string_var("$TEXTFONT")) GraphicSetTextFont(g, text);
    if (TableGetIntVarEx(v, "$TEXTMODE", &whole)) GraphicSetTextMode(g, static_cast<int16_t>(whole));
    if (TableGetNumericVarEx(v, "$TEXTOBLIQUITY", &real)) GraphicSetTextGlyphSlant(g, real);
  }
  if (TableGetNumericVarEx(v, "$CEWIDTH", &real)) GraphicSetPenWidth(g, real);
  if (TableGetNumericVarEx(v, "$CELTYPESCALE", &real)) GraphicSetPenScale(g, real);
  if (TableGetIntVarEx(v, "$CECOLOR", &whole)) GraphicSetPenColor(g, whole);
  // Opens the whole brush group: with an empty or absent brush type, the angle, scale, colours and
  // origin are skipped, and so is the pen alignment at its end.
  if (string_var("$CEBTYPE")) {
    GraphicSetBrushStyle(g, BrushStyleGetID(DrawingTable(d, kBrushStylesSuffix), text));
    if (TableGetNumericVarEx(v, "$CEBANGLE", &real)) GraphicSetBrushAngle(g, real);
    if (TableGetNumericVarEx(v, "$CEBTYPESCALE", &real)) GraphicSetBrushScale(g, real);
    if (TableGetIntVarEx(v, "$CEBCOLOR", &whole)) GraphicSetBrushColor(g, whole);
    if (TableGetIntVarEx(v, "$CEBRUSHWINDING", &whole)) GraphicSetBrushWinding(g, whole);
    if (TableGetIntVarEx(v, "$CEHATCHCROSS", &whole)) GraphicSetHatchCross(g, whole);
    if (TableGetIntVarEx(v, "$CEBRUSHORIGINBYENTITY", &whole)) GraphicSetBrushOriginByEntity(g, whole);
    VertexRecord offset{};
    if (TableGetVertexVarEx(v, "$CEBRUSHORIGINOFFSET", &offset)) GraphicSetBrushOriginOffset(g, &offset);
    if (TableGetIntVarEx(v, "$CEPENALIGNMENT", &whole)) GraphicSetPenAlignment(g, whole);
  }
  if (TableGetIntVarEx(v, "$CESCALESYS", &whole)) GraphicSetScaleSystem(g, static_cast<uint8_t>(whole));
  if (string_var("$CLAYER")) GraphicSetLayer(g, static_cast<int16_t>(LayerGetID(d, text)));
  if (string_var("$CELTYPE")) GraphicSetPenStyle(g, LineStyleGetID(DrawingTable(d, kLineStylesSuffix), text));
  // Comes after the plain variables, so the method's defaults have the last word where both set
  // the same property.
  if (g->regen_id) RegenMethodSetDefaults(ApplicationOf(d), g->regen_id, g, d);
  // Pairs the finished graphic with the inputs read before the first setter ran, which is the
  // state a later graphic is compared with.
  if (covered) RememberProperties(g, d, inputs);
  return 1;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicGetProperties(GraphicRecord* g, DrawingRecord* d) {
  // Despite the name, this writes the graphic's values into the drawing's variables. With a null
  // graphic that step does nothing and the default tree is still returned.
  DrawingSetDefaultsFromGraphic(g, d);
  return DrawingGetDefaultTree(d);
}
