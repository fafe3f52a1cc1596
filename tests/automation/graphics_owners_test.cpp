// The Graphics members of the Layer, the GraphicSet and the Selection
// against the table of what each implements: every one of the 108 members
// is invoked through the type library's Graphics description on each owner
// and the E_NOTIMPL answers are counted and named.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ole/typeinfo.h"
#include "layer.h"
#include "sets_fixture.h"
#include "style_interfaces.h"

namespace {

using norvaxtest::BoolArg;
using norvaxtest::Missing;

// The members no owner implements.
const char* const kNoOwner[] = {
    "ApplyStyle", "CheckSpelling", "ClearConstruction", "Copy", "AddHatch", "CreateStyle", "Cut", "Draw",
    "AddObject", "AddLineTanArcPoint", "AddLineTanToArc", "AddLineTanFromArc", "AddLineTan2Arcs",
    "AddDoubleLineMultiline", "AddDoubleLineIrregularPolygon", "AddDimensionLeader", "AddDimensionBaseline",
    "AddDimensionContinuous", "AddDoubleLineSingle", "AddDoubleLinePolygon", "AddDoubleLineRectangle",
    "AddDoubleLineRotatedRectangle", "AddDoubleLinePerpendicular", "AddDoubleLineParallel", "AddCircleTanToArc",
    "AddCircleTanToLine", "AddCircleTan3Arcs", "AddArcTanToArc", "AddArcTanToLine", "AddArcTanTo3Arcs",
    "AddDimensionHorizontal", "AddDimensionVertical", "AddDimensionParallel", "AddDimensionRotated",
    "AddDimensionDatum", "AddDimensionAngular", "AddDimensionRadius", "AddDimensionDiameter", "CreateBlock",
    "AddBlockInsertion", "AddGroup", "Explode", "LinearCopyAbsolute", "LinearCopyRelative", "LinearCopyAngle",
    "RadialCopyAbsolute", "RadialCopyAngle", "ArrayCopyAbsolute", "ArrayCopyRelative", "MirrorCopyLine",
    "MirrorCopyAngle", "Scale", "RotateAxis", "RotateAbsolute", "MoveAbsolute", "MoveRelative", "Transform",
    "Align", "AlignAlongLine"};
// The creation members the Layer draws with, and its six construction
// members.
const char* const kCreation[] = {
    "AddDot", "AddStar", "AddSquare", "AddCross", "AddCircle", "AddLineSingle", "AddLinePolygon",
    "AddLineRectangle", "AddLineRotatedRectangle", "AddLinePerpendicular", "AddLineParallel", "AddLineMultiline",
    "AddLineIrregularPolygon", "AddCurveBezier", "AddCurveSpline", "AddCircleCenterAndPoint",
    "AddCircleDoublePoint", "AddCircleTriplePoint", "AddEllipse", "AddEllipseRotatedEllipse",
    "AddEllipseFixedRatio", "AddArcCenterAndPoint", "AddArcDoublePoint", "AddArcTriplePoint", "AddArcElliptical",
    "AddArcRotatedElliptical", "AddArcEllipticalFixedRatio", "AddText", "AddConstructionAngularLine",
    "AddConstructionHorizontalLine", "AddConstructionVerticalLine", "AddConstructionCenterAndPointCircle",
    "AddConstructionDoublePointCircle", "AddConstructionTriplePointCircle"};

// Merges the lists into one set, so a name given twice counts once. The size checks in the tests
// thus also guard against a duplicate in the tables.
std::set<std::string> Names(std::initializer_list<std::vector<std::string>> groups) {
  std::set<std::string> all;
  for (const auto& g : groups) all.insert(g.begin(), g.end());
  return all;
}
// What one set has and the other lacks, for the failure message.
std::string Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  // Called as Difference(found, want): " +Name" is a member that answered E_NOTIMPL unexpectedly,
  // " -Name" one that was expected to and did not.
  std::string text;
  for (const std::string& n : a)
    if (!b.count(n)) text += " +" + n;
  for (const std::string& n : b)
    if (!a.count(n)) text += " -" + n;
  return text;
}
// The two pointers are taken as a range, so the result has one string for each table element
// between them.
std::vector<std::string> List(const char* const* begin, const char* const* end) { return {begin, end}; }

class GraphicsOwners : public norvaxtest::DrawingFixture {
 protected:
  // Loads the description of IGraphics from the built type library. The type info has a reference
  // of its own, so the library pointer can be released at once.
  void SetUp() override {
    DrawingFixture::SetUp();
    ITypeLib* lib = nullptr;
    const std::string path = NORVAX40_PATH;
    ASSERT_EQ(LoadTypeLib(std::u16string(path.begin(), path.end()).c_str(), &lib), S_OK);
    ASSERT_EQ(lib->GetTypeInfoOfGuid(norvax::IID_IGraphics, &graphics_), S_OK);
    lib->Release();
  }
  void TearDown() override {
    if (graphics_) graphics_->Release();
    DrawingFixture::TearDown();
  }

  // Each member invoked once with zero numbers, empty texts, no objects
  // and missing optional values; the names of those that answered E_NOTIMPL.
  std::set<std::string> NotImplemented(norvax::IGraphics* owner, int* members) {
    // Calls go through ITypeInfo::Invoke, which uses the owner's function table directly, so owner
    // must really point to its IGraphics part. All calls hit the same object in type library
    // order, and each one meets whatever state the earlier ones left.
    std::set<std::string> found;
    TYPEATTR* attr = nullptr;
    EXPECT_EQ(graphics_->GetTypeAttr(&attr), S_OK);
    *members = attr->cFuncs;
    // This counts functions, while found collects names: a property with both a get and a put
    // would be visited twice but could appear in the result only once.
    for (UINT f = 0; f < attr->cFuncs; ++f) {
      FUNCDESC* d = nullptr;
      graphics_->GetFuncDesc(f, &d);
      BSTR name = nullptr;
      UINT got = 0;
      // Room for one name fetches the member's own name and leaves out its parameters.
      graphics_->GetNames(d->memid, &name, 1, &got);
      const std::string member = qv::ole::AnsiFromWideBstr(name);
      SysFreeString(name);
      std::vector<VARIANT> args;
      for (SHORT p = 0; p < d->cParams; ++p) {
        const ELEMDESC& e = d->lprgelemdescParam[p];
        // The return value is not passed as an argument; Invoke delivers it through result.
        if (e.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) continue;
        VARIANT v{};
        // Doubles stay 0, longs are 1 and objects are null. These types get their value even when
        // the parameter is optional; only other types are passed as missing, or stay empty if they
        // are required. The 1 matters: a GraphicSet answers _FindIndex(0) with E_INVALIDARG, which
        // would not be counted.
        switch (e.tdesc.vt) {
          case VT_R8: v.vt = VT_R8; break;
          case VT_I4: v.vt = VT_I4; v.lVal = 1; break;
          case VT_BSTR: v.vt = VT_BSTR; v.bstrVal = SysAllocString(u""); break;
          case VT_DISPATCH: v.vt = VT_DISPATCH; break;
          default:
            if (e.paramdesc.wParamFlags & PARAMFLAG_FOPT) v = Missing();
            break;
        }
        // Parameters x, y, z end up as z, y, x, the order that DISPPARAMS expects.
        args.insert(args.begin(), v);  // arguments go in reverse order
      }
      DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
      VARIANT result{};
      EXCEPINFO info{};
      UINT arg_err = 0;
      HRESULT hr = graphics_->Invoke(owner, d->memid, static_cast<WORD>(d->invkind), &params, &result, &info,
                                     &arg_err);
      // A member's own failure can arrive wrapped as DISP_E_EXCEPTION with the real code in scode.
      // Without unwrapping it, an E_NOTIMPL would be missed.
      if (hr == DISP_E_EXCEPTION) hr = info.scode;
      // The caller owns these strings. Those that were not filled are null from the initializer,
      // which SysFreeString accepts.
      SysFreeString(info.bstrSource);
      SysFreeString(info.bstrDescription);
      SysFreeString(info.bstrHelpFile);
      if (hr == E_NOTIMPL) found.insert(member);
      // Releases any object or text the member returned; the loop after it frees the empty texts
      // allocated for the arguments.
      VariantClear(&result);
      for (VARIANT& v : args) VariantClear(&v);
      graphics_->ReleaseFuncDesc(d);
    }
    graphics_->ReleaseTypeAttr(attr);
    return found;
  }

  // The type description of the interface, not a Graphics object; the object under test is passed
  // to NotImplemented as owner.
  ITypeInfo* graphics_ = nullptr;
};

// The 98 are the 59 members without an owner, the 34 creation members and the 5 named below. The
// set is temporary, so the test's reference alone keeps it listed and the final Release removes
// it.
TEST_F(GraphicsOwners, TheGraphicSetAnswers98MembersWithNotImplemented) {
  norvax::IGraphicSets* sets = Sets();
  IDispatch* made = nullptr;
  ASSERT_EQ(sets->Add(Missing(), BoolArg(true), &made), S_OK);
  sets->Release();
  int members = 0;
  // The cast matters: Invoke needs a pointer to the IGraphics part, and made is only known as an
  // IDispatch.
  const std::set<std::string> found = NotImplemented(static_cast<norvax::IGraphicSet*>(made), &members);
  EXPECT_EQ(members, 108);
  EXPECT_EQ(found.size(), 98u);
  const std::set<std::string> want = Names({List(std::begin(kNoOwner), std::end(kNoOwner)),
                                            List(std::begin(kCreation), std::end(kCreation)),
                                            {"CalcBoundingBox", "Select", "Unselect", "_FindIndex", "QuerySet"}});
  EXPECT_EQ(found, want) << Difference(found, want);
  made->Release();
}

// 59 members without an owner, 34 creation members and QuerySet make 94. Compared with the
// GraphicSet, CalcBoundingBox, Select, Unselect and _FindIndex must not answer E_NOTIMPL here.
TEST_F(GraphicsOwners, TheSelectionAnswers94MembersWithNotImplemented) {
  norvax::ISelection* selection = Selection();
  int members = 0;
  const std::set<std::string> found = NotImplemented(selection, &members);
  EXPECT_EQ(found.size(), 94u);
  const std::set<std::string> want = Names(
      {List(std::begin(kNoOwner), std::end(kNoOwner)), List(std::begin(kCreation), std::end(kCreation)), {"QuerySet"}});
  EXPECT_EQ(found, want) << Difference(found, want);
  selection->Release();
}

// The Layer draws, so the 34 creation members are absent from the expected names: 59 without an
// owner plus Drawing and CalcBoundingBox make 61. If one creation member stopped working this way,
// it would show up as " +" in the failure message.
TEST_F(GraphicsOwners, TheLayerAnswers61MembersWithNotImplemented) {
  IDispatch* d = nullptr;
  ASSERT_EQ(drawing_->get_Layers(&d), S_OK);
  auto* layers = static_cast<norvax::ILayers*>(d);
  BSTR name = SysAllocString(u"Walls");
  IDispatch* layer = nullptr;
  ASSERT_EQ(layers->Add(name, Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), Missing(), Missing(),
                        &layer),
            S_OK);
  // The test allocated the name and frees it after Add. The layer has its own reference, so the
  // collection can be released before the members are tried.
  SysFreeString(name);
  layers->Release();
  int members = 0;
  const std::set<std::string> found = NotImplemented(static_cast<norvax::ILayer*>(layer), &members);
  EXPECT_EQ(members, 108);
  EXPECT_EQ(found.size(), 61u);
  const std::set<std::string> want =
      Names({List(std::begin(kNoOwner), std::end(kNoOwner)), {"Drawing", "CalcBoundingBox"}});
  EXPECT_EQ(found, want) << Difference(found, want);
  layer->Release();
}

}  // namespace
