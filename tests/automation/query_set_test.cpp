// Query sets: the query library loaded per call from the engine's folder
// only, its failures passed on with no set left behind, and the matches of
// a compiled query gathered in a temporary set that leaves GraphicSets when
// its holder lets it go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "query_library.h"
#include "sets_fixture.h"
#include "support/test_env.h"

namespace {

using norvaxtest::ClearErrorInfo;
using norvaxtest::ErrorText;

// Puts the library name back whatever a test named.
class QueryLibraryName {
 public:
  explicit QueryLibraryName(const char* name) : old_(norvax::SetQueryLibraryName(name)) {}
  ~QueryLibraryName() { norvax::SetQueryLibraryName(old_.empty() ? nullptr : old_.c_str()); }

 private:
  std::string old_;
};

class QuerySets : public norvaxtest::DrawingFixture {
 protected:
  // The query set of the root's children (one reference), or the failure.
  HRESULT Query(const char* text, IDispatch** out, uint16_t layer = 0) {
    BSTR query = qv::ole::WideBstrFromAnsi(text);
    norvax::QueryCandidates candidates;
    candidates.parent = root_;
    candidates.layer = layer;
    HRESULT hr = norvax::QueryIntoSet(query, candidates, object_drawing_, object_, out);
    SysFreeString(query);
    return hr;
  }
  std::vector<GraphicRecord*> Members(IDispatch* set) {
    auto* s = static_cast<norvax::IGraphicSet*>(set);
    LONG n = 0;
    EXPECT_EQ(s->get_Count(&n), S_OK);
    std::vector<GraphicRecord*> found;
    for (LONG i = 0; i < n; ++i) {
      IDispatch* item = nullptr;
      EXPECT_EQ(s->get_Item(norvaxtest::IntArg(i), &item), S_OK);
      found.push_back(HandleOf(item));
      item->Release();
    }
    return found;
  }
};

TEST_F(QuerySets, MatchesGoIntoATemporarySetInChildOrder) {
  GraphicRecord* a = NewChild();
  NewChild();
  GraphicRecord* c = NewChild(nullptr, 3);
  GraphicSetSelected(a, 1);
  GraphicSetSelected(c, 1);
  IDispatch* set = nullptr;
  ASSERT_EQ(Query("selected", &set), S_OK);
  EXPECT_EQ(Members(set), (std::vector<GraphicRecord*>{a, c}));
  EXPECT_EQ(SetCount(), 1);
  set->Release();  // its only holder
  EXPECT_EQ(SetCount(), 0);
  // Only the candidates on the layer are offered when one is given.
  ASSERT_EQ(Query("selected", &set, 3), S_OK);
  EXPECT_EQ(Members(set), (std::vector<GraphicRecord*>{c}));
  set->Release();
  // No match is an empty set, not a failure.
  ASSERT_EQ(Query("kind text", &set), S_OK);
  EXPECT_TRUE(Members(set).empty());
  set->Release();
  EXPECT_EQ(SetCount(), 0);
}

TEST_F(QuerySets, AQueryThatDoesNotCompileGivesTheLibrarysCodeAndNoSet) {
  NewChild();
  for (const char* bad : {"((selected", "kind", "layer \"open", "selected and and", ""}) {
    SCOPED_TRACE(bad);
    IDispatch* set = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(Query(bad, &set), E_INVALIDARG);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(SetCount(), 0);
  }
}

TEST_F(QuerySets, AMissingLibraryOrEntryPointIsEFailWithoutErrorInformation) {
  NewChild();
  for (const char* name : {"QVDBMISSING.DLL", "MODLX40.DLL"}) {
    SCOPED_TRACE(name);
    QueryLibraryName use(name);
    IDispatch* set = reinterpret_cast<IDispatch*>(1);
    ClearErrorInfo();
    EXPECT_EQ(Query("selected", &set), E_FAIL);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(ErrorText(), "");
    EXPECT_EQ(SetCount(), 0);
  }
}

TEST_F(QuerySets, ALibraryPlantedInTheCurrentFolderIsNotLoaded) {
  const std::string folder = qvtest::NewTempDir("planted_query");
  std::filesystem::copy_file(QVDB_PATH, folder + "/libQVDBPLANT.so");
  char here[4096] = {};
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  IDispatch* set = nullptr;
  HRESULT hr = S_OK;
  {
    QueryLibraryName use("QVDBPLANT.DLL");
    hr = Query("selected", &set);
  }
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(set, nullptr);
  // The library beside the engine is found under its own name.
  ASSERT_EQ(Query("selected", &set), S_OK);
  set->Release();
}

TEST_F(QuerySets, AGraphicInNoDrawingGivesEFailWithoutErrorInformation) {
  GraphicRecord* free_graphic = GraphicNewEx(Engine(), 0, 11, nullptr, 0);
  GraphicAdd(free_graphic, GraphicNewEx(Engine(), 0, 11, nullptr, 0));
  BSTR query = qv::ole::WideBstrFromAnsi("kind polyline");
  norvax::QueryCandidates candidates;
  candidates.parent = free_graphic;
  IDispatch* set = reinterpret_cast<IDispatch*>(1);
  ClearErrorInfo();
  EXPECT_EQ(norvax::QueryIntoSet(query, candidates, nullptr, object_, &set), E_FAIL);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(ErrorText(), "");
  SysFreeString(query);
  GraphicDispose(&free_graphic);
}

}  // namespace
