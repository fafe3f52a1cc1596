// The registrar: a registry script written and removed in a private hive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ole/registrar.h"
#include "support/test_env.h"
#include "win/registry.h"

namespace {

class Registrar : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qv::win::RegistryFolder();
    qv::win::SetRegistryFolder(qvtest::NewTempDir("registrar"));
  }
  void TearDown() override { qv::win::SetRegistryFolder(saved_); }
  static HRESULT Apply(const std::string& script, bool do_register) {
    return qv::ole::ApplyRegistryScript(script.data(), script.size(), {{"APP", "/opt/q/Qvw40.exe"}, {"N", "7"}},
                                        do_register);
  }
  static std::string Text(const std::string& key, const std::string& value = "") {
    std::string text;
    return qv::win::RegistryReadText(HKEY_CLASSES_ROOT, key, value, &text) ? text : "<missing>";
  }
  static bool Exists(const std::string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }
  std::string saved_;
};

const char kScript[] = R"(HKCR
{
	NoRemove Kept = s 'kept'
	{
		ForceRemove {6A481801-E531-11CF-A115-00A024158DAF} = s 'It''s %APP% 100%%'
		{
			InprocServer32 = s '%app%'
			{
				val ThreadingModel = s 'both'
				val Count = d '%N%'
			}
		}
		Delete Old
		Plain
	}
	NoRemove Lone = s 'lone'
}
)";

TEST_F(Registrar, WritesAndRemovesByFlag) {
  // Stale keys: ForceRemove clears its sub-keys first, Delete removes.
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "Kept\\{6A481801-E531-11CF-A115-00A024158DAF}\\Stale", "", "x");
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "Kept\\Old\\Sub", "", "x");
  ASSERT_EQ(Apply(kScript, true), S_OK);
  const std::string clsid = "Kept\\{6A481801-E531-11CF-A115-00A024158DAF}";
  struct Row {
    std::string key, value, text;
  } rows[] = {
      {"Kept", "", "kept"},
      {clsid, "", "It's /opt/q/Qvw40.exe 100%"},
      {clsid + "\\InprocServer32", "", "/opt/q/Qvw40.exe"},
      {clsid + "\\InprocServer32", "ThreadingModel", "both"},
      {clsid + "\\Stale", "", "<missing>"},
      {"Kept\\Old\\Sub", "", "<missing>"},
  };
  for (const Row& r : rows) EXPECT_EQ(Text(r.key, r.value), r.text) << r.key << " " << r.value;
  EXPECT_FALSE(Exists("Kept\\Old"));
  EXPECT_TRUE(Exists("Kept\\Plain"));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, (clsid + "\\InprocServer32").c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD type = 0, number = 0, size = sizeof number;
  EXPECT_EQ(RegQueryValueEx(k, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(number, 7u);
  RegCloseKey(k);

  // Removal: the NoRemove key stays, with its value; everything else goes,
  // but a plain key that still holds a key of someone else stays.
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "Kept\\Plain\\Foreign", "", "y");
  ASSERT_EQ(Apply(kScript, false), S_OK);
  EXPECT_EQ(Text("Kept"), "kept");
  EXPECT_EQ(Text("Lone"), "lone");
  EXPECT_FALSE(Exists(clsid));
  EXPECT_TRUE(Exists("Kept\\Plain\\Foreign"));
  // Registering twice gives the same hive.
  ASSERT_EQ(Apply(kScript, true), S_OK);
  ASSERT_EQ(Apply(kScript, true), S_OK);
  EXPECT_EQ(Text(clsid + "\\InprocServer32"), "/opt/q/Qvw40.exe");
}

TEST_F(Registrar, BadScriptsWriteNothing) {
  const char* bad[] = {
      "HKCR { A = s '%NOPE%' }",       // unknown replacement
      "HKCR { A = s 'open }",          // text without its end
      "HKCR { A { B }",                // block without its end
      "HKXX { A }",                    // unknown root
      "HKCR { A = x 'y' }",            // unknown type
      "HKCR { A = d 'twelve' }",       // not a number
      "HKCR { val V = s 'v' }",        // a value outside a key
      "HKCR { A } HKCR { B = s '%' }", // a lone '%' after a good part
  };
  for (const char* script : bad) {
    EXPECT_EQ(Apply(script, true), DISP_E_EXCEPTION) << script;
    EXPECT_FALSE(Exists("A")) << script;
  }
  std::string deep = "HKCR ";
  for (int i = 0; i < 100000; ++i) deep += "{ K ";
  EXPECT_EQ(Apply(deep, true), DISP_E_EXCEPTION);
  EXPECT_EQ(qv::ole::ApplyRegistryScript(nullptr, 0, {}, true), E_INVALIDARG);
}

}  // namespace
