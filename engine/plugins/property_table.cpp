// The built-in property table and the lookups by id and by name: names,
// types, the read-only property, the count and the map of a graphic's
// properties, and the regen methods' default entry table.
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "core/graphic.h"
#include "core/text_internal.h"
#include "plugins/property.h"
#include "plugins/regen.h"

namespace qv::engine::properties {
namespace {

// Builds a mask with bit k set for each graphic kind k in the list, so ValidFor can test a kind
// with one AND. Kinds({2, 6, 11, 18}) gives 0x4 + 0x40 + 0x800 + 0x40000 = 0x40844. Each k must
// stay below 32, the width of the mask.
constexpr uint32_t Kinds(std::initializer_list<int> kinds) {
  uint32_t m = 0;
  for (int k : kinds) m |= 1u << k;
  return m;
}
// Bits 0 to 18 set, 0x7FFFF. The 19 here and the bound in ValidFor belong together: a further kind
// needs both raised.
constexpr uint32_t kEveryKind = (1u << 19) - 1;  // kinds 0 to 18
constexpr uint32_t kPen = Kinds({2, 3, 4, 6, 11, 17, 18});
constexpr uint32_t kPenScaled = Kinds({2, 3, 6, 11, 17, 18});
constexpr uint32_t kBrushColor = Kinds({2, 4, 6, 11, 18});
constexpr uint32_t kBrush = Kinds({2, 6, 11, 18});
constexpr uint32_t kText = Kinds({6});
// Kind 11 takes the text properties only through the with_method column, so only while the graphic
// has a regen method.
constexpr uint32_t kTextWithMethod = Kinds({11});
constexpr uint32_t kLayered = Kinds({1, 2, 3, 4, 6, 11, 15, 17, 18});
constexpr uint32_t kStyled = Kinds({2, 3, 4, 6, 11, 15, 17, 18});
// VT_EMPTY in the alternative column means the property has no second type; GraphicPropertyType
// then answers the main type whatever the caller asks for.
constexpr VARTYPE kSame = VT_EMPTY;
// Room beyond a kind's declared count that its PropertyMap may use.
constexpr size_t kMapSlack = 256;

// In id order; this is also the listing order of GraphicPropertyMap.
constexpr BuiltIn kTable[PROPERTY_BUILT_IN_COUNT] = {
    {1, "PenColor", VT_UI4, kSame, kPen, 0},
    {2, "PenWidth", VT_R8, kSame, kPen, 0},
    {3, "PenScale", VT_R8, kSame, kPenScaled, 0},
    {4, "PenStyle", VT_UI2, VT_BSTR, kPen, 0},
    {5, "BrushColor", VT_UI4, kSame, kBrushColor, 0},
    {6, "BrushScale", VT_R8, kSame, kBrush, 0},
    {7, "BrushAngle", VT_R8, kSame, kBrush, 0},
    {8, "BrushStyle", VT_UI2, VT_BSTR, kBrush, 0},
    {9, "TextStyle", VT_UI2, kSame, kText, kTextWithMethod},
    {10, "ScaleSystem", VT_UI1, kSame, kPenScaled, 0},
    {11, "Layer", VT_UI2, VT_BSTR, kLayered, 0},
    {12, "Info", VT_BSTR, kSame, kLayered, 0},
    {13, "TextFont", VT_BSTR, kSame, kText, kTextWithMethod},
    {14, "TextFormat", VT_UI2, kSame, kText, kTextWithMethod},
    {15, "TextSize", VT_R8, kSame, kText, kTextWithMethod},
    {16, "HatchCross", VT_UI2, kSame, kBrush, 0},
    {17, "BrushDrawMode", VT_UI2, kSame, kBrush, 0},
    {18, "PenAlignment", VT_UI2, kSame, kPenScaled, 0},
    {19, "StyleTree", VT_UI2, VT_BSTR, kStyled, 0},
    {20, "HatchOriginMode", VT_UI2, kSame, kBrush, 0},
    {21, "HatchOriginOffsetX", VT_R8, kSame, kBrush, 0},
    {22, "HatchOriginOffsetY", VT_R8, kSame, kBrush, 0},
    {23, "TextMode", VT_UI2, kSame, kText, kTextWithMethod},
    {24, "TextObliquity", VT_R8, kSame, kText, kTextWithMethod},
    {25, "DatabaseID", VT_I4, kSame, kEveryKind, 0},
    {26, "Kind", VT_I4, kSame, kEveryKind, 0},
    {27, "Closed", VT_I2, kSame, kEveryKind, 0},
    {28, "Selected", VT_I2, kSame, kEveryKind, 0},
    {29, "RegenMethod", VT_I4, VT_BSTR, kEveryKind, 0},
    {30, "LimitVertices", VT_I2, VT_I4, kEveryKind, 0},
};

StyleSeams g_styles;
UserPropertySeams g_users;

bool IsHolder(GraphicRecord* g) { return g && HasFlag(g, GRAPHIC_PROPERTY_HOLDER); }
// The unsigned comparison puts negative ids above the first user id as well, so -1 counts as a
// user id and never reaches the table or a regen method.
bool IsUserId(int32_t id) { return static_cast<uint32_t>(id) >= static_cast<uint32_t>(PROPERTY_FIRST_USER_ID); }

}  // namespace

// Indexes the table directly by id - 1, which holds only while the rows run from 1 upward without
// a gap. Id 30 gives the last row, 0 and 31 give null.
const BuiltIn* Row(int32_t id) { return id >= 1 && id <= PROPERTY_BUILT_IN_COUNT ? &kTable[id - 1] : nullptr; }

// Linear search ignoring case; a null name matches nothing. The row returned may still not apply
// to the graphic at hand, which is for ValidFor to decide.
const BuiltIn* RowByName(const char* name) {
  if (!name) return nullptr;
  for (const BuiltIn& row : kTable)
    if (EqualNoCase(row.name, name)) return &row;
  return nullptr;
}

// Tells whether the property applies to the graphic's kind. only_with_method separates two kinds
// of refusal: it becomes true only when the missing regen method is the sole obstacle, and it is
// reset first so that the caller can rely on it after any result.
bool ValidFor(const BuiltIn& row, GraphicRecord* g, bool* only_with_method) {
  if (only_with_method) *only_with_method = false;
  // No graphic, or a kind outside the masks, accepts every property. The test also keeps the shift
  // below within the mask.
  if (!g || g->kind >= 19) return true;
  uint32_t bit = 1u << g->kind;
  if (row.kinds & bit) return true;
  if (row.with_method & bit) {
    if (HasRegenMethod(g)) return true;
    if (only_with_method) *only_with_method = true;
  }
  return false;
}

// Both 0 and 0xFFFF stand for a graphic without a regen method.
bool HasRegenMethod(GraphicRecord* g) { return g && g->regen_id != 0 && g->regen_id != 0xFFFF; }

// The regen id is looked up in the methods table of one application, so a graphic that yields none
// falls back to the current application.
AppRecord* ApplicationOf(GraphicRecord* g) {
  AppRecord* app = g ? GraphicGetApp(g) : nullptr;
  return app ? app : CurrentApp();
}

// A holder graphic sends every id to the user sets, even 1 to 30; other graphics send only the
// user range there.
bool GoesToUserSets(GraphicRecord* g, int32_t id) { return IsHolder(g) || IsUserId(id); }

void SetStyleSeams(const StyleSeams& seams) { g_styles = seams; }
const StyleSeams& Styles() { return g_styles; }
void SetUserPropertySeams(const UserPropertySeams& seams) { g_users = seams; }
const UserPropertySeams& UserProperties() { return g_users; }

void InstallPropertySeams() {
  g_styles = AccessorStyleSeams();
  // User seams set before this call are dropped here, so SetUserPropertySeams has to come
  // afterwards.
  g_users = UserPropertySeams();
  void* entries[REGEN_SLOT_COUNT] = {};
  // The casts to void* lose the signatures; the static assertions below are what ties each
  // function to the type a plug-in calls the slot with.
  entries[REGEN_SLOT_GETIDSOFNAMES] = reinterpret_cast<void*>(&GraphicGetIDsOfNames);
  entries[REGEN_SLOT_GETPROPERTY] = reinterpret_cast<void*>(&GraphicGetPropertyEx);
  entries[REGEN_SLOT_SETPROPERTY] = reinterpret_cast<void*>(&GraphicSetProperty);
  entries[REGEN_SLOT_PROPERTYCOUNT] = reinterpret_cast<void*>(&GraphicPropertyCount);
  entries[REGEN_SLOT_PROPERTYMAP] = reinterpret_cast<void*>(&GraphicPropertyMap);
  entries[REGEN_SLOT_PROPERTYNAME] = reinterpret_cast<void*>(&GraphicPropertyName);
  entries[REGEN_SLOT_PROPERTYTYPE] = reinterpret_cast<void*>(&GraphicPropertyType);
  regen::SetDefaultPropertyEntries(entries);
}

}  // namespace qv::engine::properties

using namespace qv::engine;
using namespace qv::engine::properties;

// The entry types of the plug-in protocol and these exports must agree, so
// that plug-ins can call the default table's slots.
static_assert(std::is_same_v<decltype(&GraphicGetIDsOfNames), RegenGetIDsOfNamesProc>);
static_assert(std::is_same_v<decltype(&GraphicGetPropertyEx), RegenGetPropertyProc>);
static_assert(std::is_same_v<decltype(&GraphicSetProperty), RegenSetPropertyProc>);
static_assert(std::is_same_v<decltype(&GraphicPropertyCount), RegenPropertyCountProc>);
static_assert(std::is_same_v<decltype(&GraphicPropertyMap), RegenPropertyMapProc>);
static_assert(std::is_same_v<decltype(&GraphicPropertyName), RegenPropertyNameProc>);
static_assert(std::is_same_v<decltype(&GraphicPropertyType), RegenPropertyTypeProc>);

// Answers from the id range alone: ids belonging to regen methods lie below the user range and so
// also give 1.
MODLX_API int32_t MODLX_CALL GraphicIsBuiltInProperty(GraphicRecord*, int32_t id) { return IsUserId(id) ? 0 : 1; }

MODLX_API int32_t MODLX_CALL GraphicIsReadOnlyProperty(GraphicRecord*, int32_t id) {
  return id == PROPERTY_DATABASE_ID ? 1 : 0;
}

// Resolves the first name only, except where a regen method receives the whole list. The order is
// built-in table, regen method, user sets; a holder goes straight to the user sets. Returns 1 when
// something was found.
MODLX_API int32_t MODLX_CALL GraphicGetIDsOfNames(GraphicRecord* graphic, char** names, int32_t count,
                                                  uint32_t locale, int32_t* ids) {
  if (!names || !ids || count <= 0) return 0;
  // Every id starts as -1, so names that nobody resolves can be told apart even when the call
  // returns 1.
  for (int32_t i = 0; i < count; ++i) ids[i] = -1;
  if (!IsHolder(graphic)) {
    const BuiltIn* row = RowByName(names[0]);
    bool only_with_method = false;
    if (row && ValidFor(*row, graphic, &only_with_method)) {
      ids[0] = row->id;
      return 1;
    }
    // A built-in name that does not suit this kind ends the search, so no user property of the
    // same name is returned in its place. A name lacking only the regen method goes on: "TextSize"
    // on a kind 11 graphic without a method is still looked up in the user sets.
    if (row && !only_with_method) return 0;
    if (graphic && HasRegenMethod(graphic) &&
        RegenMethodGetIDsOfNames(ApplicationOf(graphic), graphic->regen_id, graphic, names, count, locale, ids) != 0)
      return 1;
  }
  const UserPropertySeams& users = UserProperties();
  if (!graphic || !users.get_id) return 0;
  int32_t id = -1;
  if (users.get_id(graphic, names, count, locale, &id) == 0) return 0;
  ids[0] = id;
  return 1;
}

MODLX_API VARTYPE MODLX_CALL GraphicPropertyType(GraphicRecord* graphic, int32_t id, int32_t alternative) {
  if (GoesToUserSets(graphic, id)) {
    const UserPropertySeams& users = UserProperties();
    return graphic && users.type ? users.type(graphic, id) : VARTYPE{VT_EMPTY};
  }
  // With alternative set, id 4 gives VT_BSTR instead of VT_UI2, while id 2 gives VT_R8 either way
  // because its alternative is kSame.
  if (const BuiltIn* row = Row(id)) return alternative && row->alternative != kSame ? row->alternative : row->type;
  // The lower bound keeps id 0 away from the regen method; it ends as VT_EMPTY.
  if (id > PROPERTY_BUILT_IN_COUNT && HasRegenMethod(graphic))
    return RegenMethodGetPropertyType(ApplicationOf(graphic), graphic->regen_id, graphic, id, alternative);
  return VT_EMPTY;
}

MODLX_API int32_t MODLX_CALL GraphicPropertyCount(GraphicRecord* graphic) {
  const UserPropertySeams& users = UserProperties();
  int32_t user = graphic && users.count ? users.count(graphic) : 0;
  if (IsHolder(graphic)) return user;
  int32_t method = HasRegenMethod(graphic)
                       ? RegenMethodPropertyCount(ApplicationOf(graphic), graphic->regen_id, graphic)
                       : 0;
  // All built-in properties are counted whether or not they apply to the graphic's kind, matching
  // the list GraphicPropertyMap writes.
  return PROPERTY_BUILT_IN_COUNT + method + user;
}

// With null ids only the count is returned, so a caller can size its array first; the array must
// hold that many ids. The order is built-in, regen method, user sets.
MODLX_API int32_t MODLX_CALL GraphicPropertyMap(GraphicRecord* graphic, int32_t* ids) {
  int32_t count = GraphicPropertyCount(graphic);
  if (!ids) return count;
  // Places that a method or user set leaves unfilled stay 0.
  std::memset(ids, 0, sizeof(int32_t) * static_cast<size_t>(count));
  int32_t at = 0;
  if (!IsHolder(graphic)) {
    for (int32_t id = 1; id <= PROPERTY_BUILT_IN_COUNT; ++id) ids[at++] = id;
    int32_t declared = HasRegenMethod(graphic)
                           ? RegenMethodPropertyCount(ApplicationOf(graphic), graphic->regen_id, graphic)
                           : 0;
    if (declared > 0) {
      // A kind may deliver more ids than it declares: they are cut at the
      // declared count, so that the array is never overrun.
      // The kind writes into a buffer with room to spare beyond its count.
      std::vector<int32_t> method(static_cast<size_t>(declared) + kMapSlack, 0);
      int32_t delivered = regen::RegenMethodPropertyMap(ApplicationOf(graphic), graphic->regen_id, graphic, method.data());
      int32_t taken = delivered < declared ? (delivered > 0 ? delivered : 0) : declared;
      for (int32_t i = 0; i < taken; ++i) ids[at + i] = method[static_cast<size_t>(i)];
      at += taken;
    }
  }
  const UserPropertySeams& users = UserProperties();
  // The room includes places the method left free. With 3 ids declared, 2 delivered and 2 user
  // ids, count is 35 and at is 32: the user ids take indexes 32 and 33, and index 34 stays 0.
  int32_t room = count - at;
  if (graphic && users.map && users.count && room > 0) {
    int32_t n = users.count(graphic);
    // Sized for the larger of the set's own count and the room, so the set can write all its ids
    // while only those that fit are copied on.
    std::vector<int32_t> user(static_cast<size_t>(n > room ? n : room), 0);
    int32_t written = users.map(graphic, user.data());
    for (int32_t i = 0; i < room && i < written; ++i) ids[at + i] = user[static_cast<size_t>(i)];
  }
  return count;
}

MODLX_API int32_t MODLX_CALL GraphicPropertyName(GraphicRecord* graphic, int32_t id, char* buffer, int32_t size) {
  if (GoesToUserSets(graphic, id)) {
    const UserPropertySeams& users = UserProperties();
    return graphic && users.name ? users.name(graphic, id, buffer, size) : 0;
  }
  if (const BuiltIn* row = Row(id))
    return static_cast<int32_t>(CopyTruncated(buffer, size, row->name, std::strlen(row->name)));
  // An id outside the table can only be named by the graphic's regen method; without one the
  // answer is 0 and the buffer is left untouched.
  if (!HasRegenMethod(graphic)) return 0;
  return RegenMethodGetPropertyName(ApplicationOf(graphic), graphic->regen_id, graphic, id, buffer, size);
}
