// RegenInit in a process with an application object: the property sheet
// library and the plug-in are linked once, and a second call answers the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "mfc/app.h"
#include "mfc/module.h"
#include "modlx40.h"
#include "ole/ole.h"
#include "win/win.h"

namespace {

// The regen plug-ins the engine's scan links, one chain link each.
int RegenPlugins() {
  int n = 0;
  const std::string folder = qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens";
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.path().extension() == ".so";
  return n;
}

std::vector<std::string> Texts(SAFEARRAY* a) {
  std::vector<std::string> out;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(a, 1, &lo);
  SafeArrayGetUBound(a, 1, &hi);
  EXPECT_EQ(lo, 0);
  for (LONG i = lo; i <= hi; ++i) {
    BSTR b = nullptr;
    SafeArrayGetElement(a, &i, &b);
    out.push_back(qv::ole::AnsiFromBstr(b));
    SysFreeString(b);
  }
  return out;
}

// The regen plug-ins shipped beside the engine: each links its own module.
TEST(RegenInitWithApplication, LinksOnceAndAnswersTheSameTwice) {
  CWinApp application("DimHost");
  ASSERT_NE(AfxGetApp(), nullptr);
  const int before = qv::mfc::ResourceChainLinks();
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "DimHost", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  ASSERT_NE(RegenMethodFromName(app, "QVW25DimLin"), 0);
  // The property sheet library and each plug-in (this one among them).
  const int links = before + 1 + RegenPlugins();
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), links);
  HMODULE m = GetModuleHandle((qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libRULEGEN40.so").c_str());
  ASSERT_NE(m, nullptr);
  auto init = reinterpret_cast<RegenInitProc>(GetProcAddress(m, "RegenInit"));
  SAFEARRAY* names = nullptr;
  SAFEARRAY* descriptions = nullptr;
  EXPECT_EQ(init(&names, &descriptions), 6);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"QVW25DimLin", "QVW25DimAng", "QVW25DimDia", "QVW25DimRad",
                                                    "QVW25DimDat", "QVW25DimLead"}));
  EXPECT_EQ(Texts(descriptions),
            (std::vector<std::string>{"Linear Dimension", "Angular Dimension", "Diameter Dimension",
                                      "Radial Dimension", "Datum Dimension", "Leader Dimension"}));
  SafeArrayDestroy(names);
  SafeArrayDestroy(descriptions);
  EXPECT_EQ(qv::mfc::ResourceChainLinks(), links);
  // The plug-in's strings are found through the chain.
  char text[32] = "";
  EXPECT_EQ(AfxLoadString(4210, text, sizeof text), 4);
  EXPECT_STREQ(text, "Tick");
  AppDispose(&app);
}

}  // namespace
