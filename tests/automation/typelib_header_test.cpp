// The type library's generated C++ header against the server's own C++
// declarations: every member of each interface sits, in both, at the slot
// the type library gives it (Invoke and clients that call by slot reach
// the server's members through these slots), and every interface with
// slots is checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app_ui_interfaces.h"
#include "bounding_box.h"
#include "graphic_object.h"
#include "graphic_sets.h"
#include "graphics_collection.h"
#include "interfaces.h"
#include "layer.h"
#include "modlx/automation.h"
#include "norvax/norvax_typelib.h"
#include "ole/typeinfo.h"
#include "selection.h"
#include "style_interfaces.h"
#include "styles.h"
#include "table_interfaces.h"
#include "vertex_object.h"
#include "view_interfaces.h"

namespace {

// The virtual-table slot of a virtual member function (a pointer to one
// holds 1 + its byte offset in the table), or -1 for any other.
template <class Member>
int SlotOf(Member member) {
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof member == sizeof raw);
  std::memcpy(&raw, &member, sizeof raw);
  return (raw.ptr & 1) ? static_cast<int>((raw.ptr - 1) / sizeof(void*)) : -1;
}

// The server's collections name the get of their default member Item
// either way (Item or get_Item).
// The server's collections name the get of their default member Item
// either way (Item or get_Item).
#define QV_EXPECT_SLOT(member, slot)                                                   \
  EXPECT_EQ(SlotOf(&Lib::member), slot) << "the header's declaration of " #member;    \
  [&]<class S>() {                                                                     \
    if constexpr (requires { &S::member; }) {                                          \
      EXPECT_EQ(SlotOf(&S::member), slot) << "the server's declaration of " #member;  \
      ++checked;                                                                       \
    } else if constexpr (requires { &S::get_##member; }) {                             \
      EXPECT_EQ(SlotOf(&S::get_##member), slot) << "the server's get_" #member;       \
      ++checked;                                                                       \
    } else {                                                                           \
      ADD_FAILURE() << "the server declares no " #member;                              \
    }                                                                                  \
  }.template operator()<Server>();

#define QV_EXPECT_INTERFACE(ServerType, LibName)              \
  {                                                           \
    SCOPED_TRACE(#LibName);                                   \
    using Server = ServerType;                                \
    using Lib = NORVAXLib::LibName;                           \
    NORVAXLib_##LibName##_MEMBERS(QV_EXPECT_SLOT)             \
  }

TEST(TypeLibHeader, DeclarationsFollowTheTypeLibrarySlots) {
  int checked = 0;
  QV_EXPECT_INTERFACE(::IApplication, IApplication)
  QV_EXPECT_INTERFACE(norvax::IDrawing, IDrawing)
  QV_EXPECT_INTERFACE(norvax::IDrawings, Drawings)
  QV_EXPECT_INTERFACE(norvax::IApplicationOptions, ApplicationOptions)
  QV_EXPECT_INTERFACE(norvax::ICommandBars, CommandBars)
  QV_EXPECT_INTERFACE(norvax::ICommandBar, CommandBar)
  QV_EXPECT_INTERFACE(norvax::ICommandBarControls, CommandBarControls)
  QV_EXPECT_INTERFACE(norvax::ICommandBarControl, CommandBarControl)
  QV_EXPECT_INTERFACE(norvax::ITool, Tool)
  QV_EXPECT_INTERFACE(norvax::IKeyBindings, KeyBindings)
  QV_EXPECT_INTERFACE(norvax::IWindows, Windows)
  QV_EXPECT_INTERFACE(norvax::IBoundingBox, BoundingBox)
  QV_EXPECT_INTERFACE(norvax::IGraphicSets, GraphicSets)
  QV_EXPECT_INTERFACE(norvax::IGraphicSet, GraphicSet)
  QV_EXPECT_INTERFACE(norvax::IGraphics, Graphics)
  QV_EXPECT_INTERFACE(norvax::ILayer, Layer)
  QV_EXPECT_INTERFACE(norvax::ISelection, Selection)
  QV_EXPECT_INTERFACE(norvax::ILayers, Layers)
  QV_EXPECT_INTERFACE(norvax::ILineStyle, LineStyle)
  QV_EXPECT_INTERFACE(norvax::ILineStyles, LineStyles)
  QV_EXPECT_INTERFACE(norvax::IBrushStyle, BrushStyle)
  QV_EXPECT_INTERFACE(norvax::IBrushStyles, BrushStyles)
  QV_EXPECT_INTERFACE(norvax::IStyle, Style)
  QV_EXPECT_INTERFACE(norvax::IStyles, Styles)
  QV_EXPECT_INTERFACE(norvax::IFilter, Filter)
  QV_EXPECT_INTERFACE(norvax::INamedColor, NamedColor)
  QV_EXPECT_INTERFACE(norvax::INamedColors, NamedColors)
  QV_EXPECT_INTERFACE(norvax::IRegenMethod, RegenMethod)
  QV_EXPECT_INTERFACE(::IFilters, Filters)
  QV_EXPECT_INTERFACE(::IRegenMethods, RegenMethods)
  QV_EXPECT_INTERFACE(norvax::IVertex, IVertex)
  QV_EXPECT_INTERFACE(norvax::IVertices, Vertices)
  QV_EXPECT_INTERFACE(norvax::IView, View)
  QV_EXPECT_INTERFACE(norvax::IViews, Views)
  QV_EXPECT_INTERFACE(norvax::ICamera, ICamera)
  QV_EXPECT_INTERFACE(norvax::IPickResult, PickResult)
  QV_EXPECT_INTERFACE(norvax::IPickEntry, PickEntry)
  QV_EXPECT_INTERFACE(norvax::IPageSetup, PageSetup)
  QV_EXPECT_INTERFACE(::IProperties, Properties)
  QV_EXPECT_INTERFACE(::IProperty, Property)
  QV_EXPECT_INTERFACE(norvax::IGraphic, IGraphic)
  // Every member of every interface with slots is covered (IMatrix and
  // IGrid have none yet).
  ITypeLib* lib = nullptr;
  const std::string path = NORVAX40_PATH;
  ASSERT_EQ(LoadTypeLib(std::u16string(path.begin(), path.end()).c_str(), &lib), S_OK);
  int members = 0;
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ITypeInfo* info = nullptr;
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(i, &info), S_OK);
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    if (attr->wTypeFlags & TYPEFLAG_FDUAL) members += attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  lib->Release();
  EXPECT_EQ(checked, members);
}

}  // namespace
