// The command bars over the reference host's node tree: bars and controls
// by index and caption, the depth-first control search with hidden,
// invisible and typed nodes, adding each control type under each parent
// type with the prototype the host receives, the members read from the
// nodes, loading and saving through the host, and what is left when an
// owner or the host's tree goes.
#include <gtest/gtest.h>

#include <string>

#include "app_host_fixture.h"
#include "command_bar_nodes.h"
#include "command_bars.h"

namespace {

using namespace norvaxtest;
using norvax::ICommandBar;
using norvax::ICommandBarControl;
using norvax::ICommandBarControls;
using norvax::ICommandBars;

// The string starts null so that a getter that fails without writing leaves Take a null and not a
// stray pointer. A failed read is recorded, but the test goes on.
std::string CaptionOf(ICommandBarControl* c) {
  BSTR b = nullptr;
  EXPECT_EQ(c->get_Caption(&b), S_OK);
  return Take(b);
}

// Trades the reference that came with d for one on the wanted interface: QueryInterface adds a
// reference, Release drops the old one, and the caller is left with exactly one to release. A
// refused interface is recorded as a failure and gives null.
template <class I>
I* Typed(IDispatch* d, REFIID iid) {
  void* i = nullptr;
  // A lookup that failed leaves a null d, which passes through here as a null result instead of
  // crashing in QueryInterface.
  if (!d) return nullptr;
  EXPECT_EQ(d->QueryInterface(iid, &i), S_OK);
  d->Release();
  return static_cast<I*>(i);
}

// Keeps one reference to the command bars for the whole test. Every pointer the helpers below
// return is a reference of its own that the test must release.
class CommandBarsTest : public UiHostApp {
 protected:
  void SetUp() override {
    UiHostApp::SetUp();
    bars_ = Bars();
    ASSERT_NE(bars_, nullptr);
  }
  // The bars are released while the application and its host still stand, so this comes before the
  // base class. The check is needed because TearDown also runs when SetUp stopped early.
  void TearDown() override {
    if (bars_) bars_->Release();
    UiHostApp::TearDown();
  }
  // Uses up its index: the VariantClear frees the string of a TextArg, so callers pass a fresh
  // value and must not clear or reuse it afterwards. A failed lookup is recorded and gives null.
  ICommandBar* Bar(VARIANT index) {
    IDispatch* d = nullptr;
    EXPECT_EQ(bars_->get_Item(index, &d), S_OK);
    VariantClear(&index);
    return Typed<ICommandBar>(d, norvax::IID_ICommandBar);
  }
  static ICommandBarControls* Controls(ICommandBar* bar) {
    IDispatch* d = nullptr;
    EXPECT_EQ(bar->get_Controls(&d), S_OK);
    return Typed<ICommandBarControls>(d, norvax::IID_ICommandBarControls);
  }
  // Only for a control that can hold others. A button answers E_FAIL, which would be recorded here
  // as a failure, so the button case further down calls get_Controls directly.
  static ICommandBarControls* Controls(ICommandBarControl* control) {
    IDispatch* d = nullptr;
    EXPECT_EQ(control->get_Controls(&d), S_OK);
    return Typed<ICommandBarControls>(d, norvax::IID_ICommandBarControls);
  }
  // Clears its index as Bar does, so a text index must be made anew for each call.
  static ICommandBarControl* Item(ICommandBarControls* controls, VARIANT index) {
    IDispatch* d = nullptr;
    EXPECT_EQ(controls->get_Item(index, &d), S_OK);
    VariantClear(&index);
    return Typed<ICommandBarControl>(d, norvax::IID_ICommandBarControl);
  }
  ICommandBars* bars_ = nullptr;
};

TEST_F(CommandBarsTest, BarsByIndexAmongTheShownAndByCaptionIgnoringCase) {
  EXPECT_EQ(host_.slots, std::vector<int>{41});  // the root, once
  LONG count = 0;
  ASSERT_EQ(bars_->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);  // the hidden bar is left out
  VARIANT by_ref_target = Long(1);
  VARIANT by_ref{};
  by_ref.vt = VT_BYREF | VT_VARIANT;
  by_ref.pvarVal = &by_ref_target;
  VARIANT short_index{};
  short_index.vt = VT_I2;
  short_index.iVal = 0;
  // The value 1 would be a good index as an integer, so the refusal can only come from the type.
  VARIANT real{};
  real.vt = VT_R8;
  real.dblVal = 1;
  // For a good index, name is the bar expected and position its get_Index; for a bad one, name is
  // the error text and position is not read. A hidden bar can be reached by caption but has no
  // place among the shown ones, hence -1. "Menu" fails because the whole caption must match, not
  // the start of "Menu Bar".
  struct Case {
    VARIANT index;
    HRESULT hr;
    const char* name;  // or the error text
    LONG position;
  } cases[] = {
      {Long(0), S_OK, "Menu Bar", 0},
      {Long(1), S_OK, "Standard", 1},
      {short_index, S_OK, "Menu Bar", 0},
      {by_ref, S_OK, "Standard", 1},
      {TextArg("STANDARD"), S_OK, "Standard", 1},
      {TextArg("hidden bar"), S_OK, "Hidden Bar", -1},
      {Long(2), DISP_E_BADINDEX, "Array index is out of bounds.", 0},
      {Long(-1), DISP_E_BADINDEX, "Array index is out of bounds.", 0},
      {TextArg("Menu"), DISP_E_BADINDEX, "Element requested was not found in collection.", 0},
      {real, DISP_E_TYPEMISMATCH, "Input parameter type mismatch.", 0},
  };
  // The cases are taken by reference because a text index is cleared in place at the end of its
  // pass.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a non-null dummy, so the null check after a failure proves that the call itself
    // wrote the null.
    IDispatch* d = reinterpret_cast<IDispatch*>(1);
    ASSERT_EQ(bars_->get_Item(c.index, &d), c.hr);
    if (FAILED(c.hr)) {
      EXPECT_EQ(d, nullptr);
      EXPECT_EQ(ErrorText(), c.name);
    } else {
      ICommandBar* bar = Typed<ICommandBar>(d, norvax::IID_ICommandBar);
      BSTR name = nullptr;
      ASSERT_EQ(bar->get_Name(&name), S_OK);
      EXPECT_EQ(Take(name), c.name);
      LONG index = 7;
      EXPECT_EQ(bar->get_Index(&index), S_OK);
      EXPECT_EQ(index, c.position);
      bar->Release();
    }
    // Only strings own memory here; the by-reference case points at a local variable.
    if (c.index.vt == VT_BSTR) VariantClear(&c.index);
  }
  // One node, one object, while a client holds it.
  ICommandBar* first = Bar(Long(1));
  ICommandBar* again = Bar(TextArg("standard"));
  EXPECT_EQ(first, again);
  again->Release();
  first->Release();
  // Still the one entry from SetUp: none of the lookups above asked the host for its root again.
  EXPECT_EQ(host_.slots, std::vector<int>{41});
}

// Hidden and invisible are separate states. An invisible entry is counted and takes an index, so
// "&Redo" stands at 2 behind "Invisible Entry" at 1, while a hidden entry is skipped and can be
// reached by caption only.
TEST_F(CommandBarsTest, ControlsCountAndIndexOnlyTheShownChildren) {
  ICommandBar* menu = Bar(Long(0));
  ICommandBarControls* top = Controls(menu);
  LONG count = 0;
  ASSERT_EQ(top->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  // The ampersand belongs to the caption and has to be given; only the case may differ.
  ICommandBarControl* edit = Item(top, TextArg("&EDIT"));
  ICommandBarControls* items = Controls(edit);
  ASSERT_EQ(items->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  struct Case {
    VARIANT index;
    const char* caption;
    LONG position;
  } cases[] = {
      {Long(0), "&Undo", 0},
      {Long(1), "Invisible Entry", 1},
      {Long(2), "&Redo", 2},
      {TextArg("hidden ENTRY"), "Hidden Entry", -1},
      {TextArg("&redo"), "&Redo", 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ICommandBarControl* control = Item(items, c.index);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(CaptionOf(control), c.caption);
    LONG index = 9;
    EXPECT_EQ(control->get_Index(&index), S_OK);
    EXPECT_EQ(index, c.position);
    control->Release();
  }
  IDispatch* none = nullptr;
  // Index 3 equals the count, the first one past the end.
  EXPECT_EQ(items->get_Item(Long(3), &none), DISP_E_BADINDEX);
  // The collection's parent is its owner; its application the host's.
  IDispatch* parent = nullptr;
  ASSERT_EQ(items->get_Parent(&parent), S_OK);
  ICommandBarControl* owner = Typed<ICommandBarControl>(parent, norvax::IID_ICommandBarControl);
  // Comparing pointers works because edit is still held, so its node hands out the same object
  // again. The parent comes with a reference of its own, released below.
  EXPECT_EQ(owner, edit);
  owner->Release();
  IDispatch* application = nullptr;
  ASSERT_EQ(items->get_Application(&application), S_OK);
  EXPECT_EQ(application, static_cast<IDispatch*>(app_));
  application->Release();
  items->Release();
  edit->Release();
  top->Release();
  menu->Release();
}

TEST_F(CommandBarsTest, TheControlSearchGoesDepthFirstAndMatchesTextsExactly) {
  // Every argument given must match at once: 32773 is the id of the button "&Line", so asking for
  // it with type 106 finds nothing. Leaving visible out passes over invisible controls;
  // Bool(false) lets them in but still finds visible ones such as "&New". For the masked id,
  // 0x1E100 is 123136, and its low 16 bits are 0xE100, or 57600. A search with no criterion fails
  // rather than returning the first control.
  struct Case {
    VARIANT type, id, tag, visible;
    const char* caption;  // null: E_FAIL
  } cases[] = {
      {Missing(), Missing(), TextArg("draw.line"), Missing(), "&Line"},  // the menu's, before the toolbar's
      {Missing(), Long(57600), Missing(), Missing(), "&New"},
      {Missing(), Long(0x1E100), Missing(), Missing(), "&New"},  // the id's low 16 bits
      {Long(102), Long(57600), Missing(), Bool(false), "&New"},
      {Missing(), Missing(), TextArg("bar.new"), Missing(), nullptr},  // invisible
      {Missing(), Missing(), TextArg("bar.new"), Bool(false), "New"},
      {Missing(), Missing(), TextArg("edit.spare"), Missing(), "Hidden Entry"},  // hidden counts
      {Missing(), Long(57651), Missing(), Missing(), nullptr},
      {Missing(), Long(57651), Missing(), Bool(false), "Invisible Entry"},
      {Long(106), Long(32773), Missing(), Missing(), nullptr},
      {Long(106), Missing(), TextArg("menu.draw"), Missing(), "&Draw"},
      {Missing(), Missing(), TextArg("DRAW.LINE"), Missing(), nullptr},
      {Missing(), Missing(), TextArg(""), Missing(), nullptr},  // an empty tag is none
      {Missing(), Missing(), Missing(), Missing(), nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.caption ? c.caption : "E_FAIL");
    IDispatch* d = reinterpret_cast<IDispatch*>(1);
    HRESULT hr = bars_->FindControl(c.type, c.id, c.tag, c.visible, &d);
    if (!c.caption) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(d, nullptr);
    } else {
      ASSERT_EQ(hr, S_OK);
      ICommandBarControl* found = Typed<ICommandBarControl>(d, norvax::IID_ICommandBarControl);
      EXPECT_EQ(CaptionOf(found), c.caption);
      found->Release();
    }
    VariantClear(&c.tag);
  }
  // The id search compares names with their case, so "FileExit" is found and "fileexit" is not. A
  // failure sets the id to 0, which the starting value of -3 makes visible.
  struct IdCase {
    VARIANT name, caption, tag;
    HRESULT hr;
    LONG id;
  } ids[] = {
      {TextArg("FileExit"), Missing(), Missing(), S_OK, 57665},
      {Missing(), TextArg("&Redo"), Missing(), S_OK, 57644},
      {Missing(), Missing(), TextArg("draw.line"), S_OK, 32773},
      {TextArg("fileexit"), Missing(), Missing(), E_FAIL, 0},
      {Missing(), Missing(), Missing(), E_FAIL, 0},
  };
  for (IdCase& c : ids) {
    LONG id = -3;
    EXPECT_EQ(bars_->FindControlId(Missing(), c.name, c.caption, c.tag, Missing(), &id), c.hr);
    EXPECT_EQ(id, c.id);
    VariantClear(&c.name);
    VariantClear(&c.caption);
    VariantClear(&c.tag);
  }
  // The search and the item hand out the node's one object.
  IDispatch* found = nullptr;
  // The tag is held in a variable because the search takes it by value and leaves it to the caller
  // to free.
  VARIANT tag = TextArg("menu.file");
  ASSERT_EQ(bars_->FindControl(Missing(), Missing(), tag, Missing(), &found), S_OK);
  VariantClear(&tag);
  ICommandBar* menu = Bar(Long(0));
  ICommandBarControls* top = Controls(menu);
  ICommandBarControl* file = Item(top, Long(0));
  ICommandBarControl* searched = Typed<ICommandBarControl>(found, norvax::IID_ICommandBarControl);
  EXPECT_EQ(file, searched);
  searched->Release();
  file->Release();
  top->Release();
  menu->Release();
  // With no criteria this search would answer E_FAIL, so E_POINTER shows that the out pointer is
  // checked first.
  EXPECT_EQ(bars_->FindControl(Missing(), Missing(), Missing(), Missing(), nullptr), E_POINTER);
}

TEST_F(CommandBarsTest, AddOfEachTypeUnderEachParentAndThePrototypeTheHostGets) {
  ICommandBar* menu = Bar(Long(0));
  ICommandBar* toolbar = Bar(Long(1));
  ICommandBar* odd = Bar(TextArg("Hidden Bar"));
  ICommandBarControls* menu_controls = Controls(menu);
  ICommandBarControls* toolbar_controls = Controls(toolbar);
  ICommandBarControls* odd_controls = Controls(odd);
  ICommandBarControl* file = Item(menu_controls, Long(0));
  ICommandBarControls* file_controls = Controls(file);
  // The hidden bar's node made a bar of another type.
  LONG info = 0;
  ASSERT_EQ(odd->get__Info(&info), S_OK);
  norvax::NodeFromNumber(static_cast<uint32_t>(info))->type = 2;
  // The four results are for types 102, 106, 104 and -1 in that order. The menu bar and the popup
  // take the first two, the toolbar tells a button (E_FAIL) from the rest (E_INVALIDARG), and a
  // bar of type 2 refuses all four alike.
  struct Parent {
    const char* name;
    ICommandBarControls* controls;
    HRESULT button, popup, other, separator;
  } parents[] = {
      {"menu bar", menu_controls, S_OK, S_OK, E_INVALIDARG, E_INVALIDARG},
      {"popup", file_controls, S_OK, S_OK, E_INVALIDARG, E_INVALIDARG},
      {"toolbar", toolbar_controls, E_FAIL, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG},
      {"other bar", odd_controls, E_FAIL, E_FAIL, E_FAIL, E_FAIL},
  };
  for (const Parent& p : parents) {
    const struct {
      LONG type;
      HRESULT hr;
    } types[] = {{102, p.button}, {106, p.popup}, {104, p.other}, {-1, p.separator}};
    for (const auto& t : types) {
      SCOPED_TRACE(std::string(p.name) + " type " + std::to_string(t.type));
      // Cleared on each pass so that the check after Add sees this call alone. Slot 45 may appear
      // only on success: a refused type must be turned away before the host is asked.
      host_.slots.clear();
      IDispatch* made = reinterpret_cast<IDispatch*>(1);
      ASSERT_EQ(p.controls->Add(t.type, Long(7001), Missing(), Missing(), Missing(), &made), t.hr);
      EXPECT_EQ(host_.slots, SUCCEEDED(t.hr) ? std::vector<int>{45} : std::vector<int>{});
      if (FAILED(t.hr)) {
        EXPECT_EQ(made, nullptr);
        continue;
      }
      // Add was given no caption and no position, so "Test" and -1 are the values filled in for
      // them, while 7001 arrives as the command id.
      EXPECT_EQ(host_.prototype_caption, "Test");
      EXPECT_EQ(host_.prototype.node.type, t.type);
      EXPECT_EQ(host_.prototype.node.command_id, 7001u);
      EXPECT_EQ(host_.prototype.node.enabled, 1);
      EXPECT_EQ(host_.prototype.node.visible, 1);
      EXPECT_EQ(host_.prototype.node.builtin, 0);
      EXPECT_EQ(host_.prototype.zero, 0);
      EXPECT_EQ(host_.prototype.position, -1);
      ICommandBarControl* control = Typed<ICommandBarControl>(made, norvax::IID_ICommandBarControl);
      EXPECT_EQ(CaptionOf(control), "Test");
      LONG id = 0, type = 0, index = 0;
      EXPECT_EQ(control->get_ID(&id), S_OK);
      EXPECT_EQ(control->get_Type(&type), S_OK);
      EXPECT_EQ(control->get_Index(&index), S_OK);
      EXPECT_EQ(id, 7001);
      EXPECT_EQ(type, t.type);
      LONG count = 0;
      p.controls->get_Count(&count);
      // The expected place comes from a fresh count because the menu bar and the popup grow by one
      // with each successful pass.
      EXPECT_EQ(index, count - 1);  // at the end
      control->Release();
    }
  }
  // Before places it; without an out pointer the host's answer is returned.
  ASSERT_EQ(file_controls->Add(102, Missing(), Missing(), Long(1), Missing(), nullptr), S_OK);
  EXPECT_EQ(host_.prototype.position, 1);
  // A missing id reaches the host as command 0.
  EXPECT_EQ(host_.prototype.node.command_id, 0u);
  ICommandBarControl* second = Item(file_controls, Long(1));
  EXPECT_EQ(CaptionOf(second), "Test");
  second->Release();
  // The host's refusal is passed on.
  host_.fail[45] = E_ACCESSDENIED;
  IDispatch* made = nullptr;
  EXPECT_EQ(menu_controls->Add(102, Missing(), Missing(), Missing(), Missing(), &made), E_ACCESSDENIED);
  EXPECT_EQ(made, nullptr);
  for (IUnknown* u : std::initializer_list<IUnknown*>{file_controls, file, odd_controls, toolbar_controls,
                                                      menu_controls, odd, toolbar, menu})
    u->Release();
}

// Three kinds of answer are told apart: values read from the node, E_NOTIMPL where the out value
// may still be written, and plain E_FAIL. Clients can depend on the exact code, so put_Height and
// put_Width are checked separately.
TEST_F(CommandBarsTest, MembersReadTheNodesAndTheRestAnswerNotImplemented) {
  ICommandBar* toolbar = Bar(Long(1));
  double value = -1;
  EXPECT_EQ(toolbar->get_Width(&value), S_OK);
  EXPECT_EQ(value, 240);
  EXPECT_EQ(toolbar->get_Top(&value), S_OK);
  EXPECT_EQ(value, 24);
  NORV_BOOL flag = 0;
  EXPECT_EQ(toolbar->get_Builtin(&flag), S_OK);
  EXPECT_EQ(flag, 0xFF);
  LONG out = 0;
  // The call fails and still writes 1, and the next one writes 6. A client that ignores the result
  // reads these numbers, so they are part of the behaviour.
  EXPECT_EQ(toolbar->get_Type(&out), E_NOTIMPL);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(toolbar->get_Position(&out), E_NOTIMPL);
  EXPECT_EQ(out, 6);
  EXPECT_EQ(toolbar->put_Height(10), E_FAIL);
  EXPECT_EQ(toolbar->put_Width(10), E_NOTIMPL);
  ICommandBarControls* items = Controls(toolbar);
  // Index 0 is an invisible button that is still counted, which is why it can be fetched by
  // number.
  ICommandBarControl* hidden_new = Item(items, Long(0));
  EXPECT_EQ(hidden_new->get_Visible(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  ICommandBarControl* line = Item(items, Long(2));
  EXPECT_EQ(line->get_BeginGroup(&flag), S_OK);
  EXPECT_EQ(flag, 0xFF);  // after the separator
  // Setting the value a control already has succeeds; only a change is answered with E_NOTIMPL.
  // The first button shows the same with 0.
  EXPECT_EQ(line->put_BeginGroup(0xFF), S_OK);
  EXPECT_EQ(line->put_BeginGroup(0), E_NOTIMPL);
  EXPECT_EQ(hidden_new->get_BeginGroup(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(hidden_new->put_BeginGroup(0), S_OK);
  IDispatch* none = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(line->get_Controls(&none), E_FAIL);  // a button has none
  EXPECT_EQ(none, nullptr);
  // The null check comes before the E_NOTIMPL that a real caption gets.
  EXPECT_EQ(line->put_Caption(nullptr), E_POINTER);
  BSTR caption = qv::ole::WideBstrFromAnsi("Lines");
  EXPECT_EQ(line->put_Caption(caption), E_NOTIMPL);
  SysFreeString(caption);
  EXPECT_EQ(line->get_OLEMenuGroup(&out), E_NOTIMPL);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(line->put_Height(3), E_FAIL);
  VARIANT action{};
  EXPECT_EQ(line->get_OnAction(&action), S_OK);
  EXPECT_EQ(action.vt, VT_BSTR);
  EXPECT_EQ(Take(action.bstrVal), "Line");
  line->Release();
  hidden_new->Release();
  items->Release();
  // The menu's first button carries every text.
  VARIANT tag = TextArg("file.new");
  IDispatch* d = nullptr;
  ASSERT_EQ(bars_->FindControl(Missing(), Missing(), tag, Missing(), &d), S_OK);
  VariantClear(&tag);
  ICommandBarControl* fresh = Typed<ICommandBarControl>(d, norvax::IID_ICommandBarControl);
  BSTR text = nullptr;
  EXPECT_EQ(fresh->get_Description(&text), S_OK);
  EXPECT_EQ(Take(text), "Makes a new drawing");
  EXPECT_EQ(fresh->get_TooltipText(1033, &text), S_OK);
  EXPECT_EQ(Take(text), "New drawing");
  EXPECT_EQ(fresh->get_Parameter(&text), S_OK);
  EXPECT_EQ(Take(text), "blank");
  EXPECT_EQ(fresh->get_Tag(&text), S_OK);
  EXPECT_EQ(Take(text), "file.new");
  fresh->Release();
  toolbar->Release();
  IDispatch* active = reinterpret_cast<IDispatch*>(1);
  // Cleared here so that the empty list at the end speaks for the three calls below: each is
  // answered without asking the host.
  host_.slots.clear();
  EXPECT_EQ(bars_->get_ActiveMenuBar(&active), E_NOTIMPL);
  EXPECT_EQ(active, nullptr);
  // Asking for a menu bar is refused as a bad argument, before the general E_NOTIMPL that the
  // plain call gets.
  VARIANT menu_bar = Bool(true);
  EXPECT_EQ(bars_->Add(Missing(), Missing(), menu_bar, Missing(), &active), E_INVALIDARG);
  EXPECT_EQ(bars_->Add(Missing(), Missing(), Missing(), Missing(), &active), E_NOTIMPL);
  EXPECT_EQ(host_.slots, std::vector<int>{});
}

// Save goes through slot 48 and Open through slot 47. Missing sections reach the host as 0 and a
// null name is passed on, and the failed Open is listed too, which gives 48, 47, 47.
TEST_F(CommandBarsTest, OpenAndSaveGoToTheHostWithTheSections) {
  BSTR name = qv::ole::WideBstrFromAnsi("bars.ini");
  host_.slots.clear();
  EXPECT_EQ(bars_->Save(name, Long(5)), S_OK);
  EXPECT_EQ(host_.bars_file, "bars.ini");
  EXPECT_EQ(host_.bars_sections, 5);
  EXPECT_EQ(bars_->Open(nullptr, Missing()), S_OK);
  EXPECT_EQ(host_.bars_file, "(null)");
  EXPECT_EQ(host_.bars_sections, 0);
  host_.fail[47] = E_ACCESSDENIED;
  EXPECT_EQ(bars_->Open(name, Long(1)), E_ACCESSDENIED);
  EXPECT_EQ(host_.slots, (std::vector<int>{48, 47, 47}));
  SysFreeString(name);
}

// An object without its node or owner must keep answering: counts succeed with 0, while calls that
// need the node return E_FAIL. The starting count of 9 shows that the 0 was really written.
TEST_F(CommandBarsTest, AKeptCollectionOutlivesItsOwnerAndObjectsOutliveTheHostsTree) {
  ICommandBar* menu = Bar(Long(0));
  ICommandBarControls* top = Controls(menu);
  ICommandBarControl* file = Item(top, Long(0));
  ICommandBarControls* items = Controls(file);
  file->Release();  // the popup's object goes; its collection stays with the client
  LONG count = 9;
  EXPECT_EQ(items->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  IDispatch* d = nullptr;
  EXPECT_EQ(items->get_Item(Long(0), &d), E_FAIL);
  EXPECT_EQ(items->get_Parent(&d), E_FAIL);
  EXPECT_EQ(items->Add(102, Missing(), Missing(), Missing(), Missing(), &d), E_FAIL);
  items->Release();
  // The host frees its tree: every object lets its node go first.
  ICommandBarControl* edit = Item(top, Long(1));
  host_.bars.reset();
  EXPECT_EQ(bars_->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  // E_FAIL and not DISP_E_BADINDEX: without a tree the index is not judged at all.
  EXPECT_EQ(bars_->get_Item(Long(0), &d), E_FAIL);
  BSTR name = nullptr;
  EXPECT_EQ(menu->get_Name(&name), E_FAIL);
  EXPECT_EQ(edit->get_Caption(&name), E_FAIL);
  LONG info = 0;
  EXPECT_EQ(edit->get__Info(&info), E_FAIL);
  EXPECT_EQ(top->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  VARIANT tag = TextArg("edit.undo");
  EXPECT_EQ(bars_->FindControl(Missing(), Missing(), tag, Missing(), &d), E_FAIL);
  VariantClear(&tag);
  // These releases run after the nodes are gone, so letting an object go must not touch its node.
  edit->Release();
  top->Release();
  menu->Release();
}

TEST_F(ClientApp, WithoutAHostTheCommandBarsCannotBeMade) {
  IDispatch* d = reinterpret_cast<IDispatch*>(1);
  // Clears any error left on the thread, so the empty text below proves that this failure sets
  // none of its own.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(app_->get_CommandBars(&d), E_FAIL);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(ErrorText(), "");
  // The null pointer is reported even without a host, so it is checked before the host is looked
  // for.
  EXPECT_EQ(app_->get_CommandBars(nullptr), E_POINTER);
}

// Uses the plain host fixture because CommandBarsTest would already have made the bars in SetUp.
// The second 41 shows that the failure was not remembered: the next request asks the host again
// and succeeds.
TEST_F(UiHostApp, AFailedRootKeepsNoCommandBars) {
  host_.fail[41] = E_ACCESSDENIED;
  IDispatch* d = nullptr;
  EXPECT_EQ(app_->get_CommandBars(&d), E_ACCESSDENIED);
  host_.fail.clear();
  ICommandBars* bars = Bars();
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(host_.slots, (std::vector<int>{41, 41}));
  bars->Release();
}

}  // namespace
