// The file-backed registry: keys and values, case, enumeration, deletion,
// the file it keeps, and damaged files.
#include "win/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/test_env.h"

namespace {

// Exercises a registry that keeps each root's keys in a text file named after the root, inside one
// folder. That folder is process-wide state, so SetUp points it at a new directory and TearDown
// puts the earlier one back. The tests work from both ends: they change keys through the Win32
// calls or the text helpers and look at the file, or write the file by hand and see what the calls
// make of it. Handles come from Create or RegOpenKeyEx and are given back with RegCloseKey.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qv::win::RegistryFolder();
    folder_ = qvtest::NewTempDir("registry");
    qv::win::SetRegistryFolder(folder_);
  }
  void TearDown() override { qv::win::SetRegistryFolder(saved_); }

  HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY k = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one. The caller closes the handle.
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, disposition), ERROR_SUCCESS);
    return k;
  }

  std::string saved_, folder_;
};

TEST_F(RegistryTest, CreateOpenSetAndQuery) {
  DWORD disposition = 0;
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4\\SDK", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const char text[] = "C:\\qv\\qv.ini";
  // The size includes the terminator, 13 bytes here, and the queries below must report the same
  // number.
  ASSERT_EQ(RegSetValueEx(k, "ProfileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  DWORD word = 0x12345678;
  // A null name stands for the key's default value, which is read back below under the name "".
  ASSERT_EQ(RegSetValueEx(k, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), 4), ERROR_SUCCESS);
  // A REG_DWORD must be exactly 4 bytes long, so 2 are refused.
  EXPECT_EQ(RegSetValueEx(k, "bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), 2),
            static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
  RegCloseKey(k);

  // Names compare ignoring case; the same key opens again.
  HKEY again = Create(HKEY_CURRENT_USER, "software\\norv\\QUOVALEN\\4\\sdk", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(again);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\norv\\quovalen\\4\\SDK", 0, KEY_READ, &k), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // With a null data pointer the call only reports type and size.
  ASSERT_EQ(RegQueryValueEx(k, "profilename", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof text);
  char small[4];
  // The size is both input and output: capacity going in, bytes stored coming out. It has to be
  // set again before each read into a buffer.
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(k, "ProfileName", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            static_cast<LSTATUS>(ERROR_MORE_DATA));
  // On ERROR_MORE_DATA the size tells the caller how much room is needed, 13 rather than 4.
  EXPECT_EQ(size, sizeof text);
  char buffer[64];
  size = sizeof buffer;
  ASSERT_EQ(RegQueryValueEx(k, "ProfileName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, text);
  DWORD read = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueEx(k, "", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(read, 0x12345678u);
  EXPECT_EQ(RegQueryValueEx(k, "missing", nullptr, &type, nullptr, &size), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(k);

  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Other", 0, KEY_READ, &k),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  // k still held the value of a closed handle, so null here proves that a failed open clears the
  // output.
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &k), static_cast<LSTATUS>(ERROR_BAD_PATHNAME));
  // The roots are separate trees.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\NORV", 0, KEY_READ, &k),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  std::string value;
  EXPECT_TRUE(qv::win::RegistryReadText(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4\\SDK", "ProfileName", &value));
  EXPECT_EQ(value, text);
}

TEST_F(RegistryTest, ValuesLiveInTheFileAndAreReadBack) {
  ASSERT_EQ(qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "NORVAX.Application\\CLSID", "",
                                       "{6A481801-E531-11CF-A115-00A024158DAF}"),
            ERROR_SUCCESS);
  std::string file = qvtest::ReadFile(folder_ + "/HKEY_CLASSES_ROOT.reg");
  // Each level of the path is a separate field, set off by a space and marked with a colon.
  EXPECT_NE(file.find("K :NORVAX.Application :CLSID\n"), std::string::npos) << file;
  // Another folder sees nothing; coming back reads the file again.
  qv::win::SetRegistryFolder(qvtest::NewTempDir("registry_other"));
  std::string text;
  EXPECT_FALSE(qv::win::RegistryReadText(HKEY_CLASSES_ROOT, "NORVAX.Application\\CLSID", "", &text));
  qv::win::SetRegistryFolder(folder_);
  ASSERT_TRUE(qv::win::RegistryReadText(HKEY_CLASSES_ROOT, "NORVAX.Application\\CLSID", "", &text));
  EXPECT_EQ(text, "{6A481801-E531-11CF-A115-00A024158DAF}");
  // A change to the file from elsewhere is seen at the next call; names
  // with spaces and odd bytes survive the file form.
  ASSERT_EQ(qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "A key\\%50 odd", "a value", "x y"), ERROR_SUCCESS);
  std::string bytes = qvtest::ReadFile(folder_ + "/HKEY_CLASSES_ROOT.reg");
  qv::win::SetRegistryFolder(qvtest::NewTempDir("registry_other"));
  qv::win::SetRegistryFolder(folder_);
  // '%' begins an escape in the file form, so a literal "%50" in a name must come back as those
  // three characters and not as one decoded byte.
  ASSERT_TRUE(qv::win::RegistryReadText(HKEY_CLASSES_ROOT, "a KEY\\%50 ODD", "A VALUE", &text));
  EXPECT_EQ(text, "x y");
  // The bare K is the root itself. The V line belongs to the K line before it and holds an empty
  // name, type 1 (REG_SZ) and the bytes in hex: 6f 6b 00 is "ok" with its terminator. The folder
  // is not switched this time, so the change has to be noticed in place.
  qvtest::WriteFile(folder_ + "/HKEY_CLASSES_ROOT.reg", "QVREG 1\nK\nK :Fresh\nV : 1 :6f6b00\n");
  ASSERT_TRUE(qv::win::RegistryReadText(HKEY_CLASSES_ROOT, "Fresh", "", &text));
  EXPECT_EQ(text, "ok");
}

TEST_F(RegistryTest, EnumerationInNameOrder) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Enum");
  // Created out of order, so the loop below can tell name order from creation order. Each child
  // handle is closed at once; only k is needed.
  for (const char* n : {"beta", "Alpha", "gamma"}) RegCloseKey(Create(k, n));
  const char* expected[] = {"Alpha", "beta", "gamma"};
  for (DWORD i = 0; i < 3; ++i) {
    char name[16];
    // Set again on every pass, since the call replaces the capacity with the name's length without
    // its terminator.
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(k, i, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, expected[i]);
    EXPECT_EQ(size, std::strlen(expected[i]));
  }
  // Five bytes hold "beta" and its terminator exactly, while "gamma" needs six and gives
  // ERROR_MORE_DATA. Index 3 is past the last key.
  char name[5];
  DWORD size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(k, 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(k, 2, name, &size, nullptr, nullptr, nullptr, nullptr), static_cast<LSTATUS>(ERROR_MORE_DATA));
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(k, 3, name, &size, nullptr, nullptr, nullptr, nullptr),
            static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS));

  DWORD one = 1, two = 2;
  RegSetValueEx(k, "Show", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegSetValueEx(k, "Sound", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4);
  char vname[16];
  DWORD vsize = sizeof vname, type = 0, data = 0, dsize = 4;
  // Values have their own index, separate from the sub-keys: "Show" is 0 and "Sound" is 1.
  ASSERT_EQ(RegEnumValue(k, 1, vname, &vsize, nullptr, &type, reinterpret_cast<BYTE*>(&data), &dsize), ERROR_SUCCESS);
  EXPECT_STREQ(vname, "Sound");
  EXPECT_EQ(data, 2u);
  vsize = sizeof vname;
  EXPECT_EQ(RegEnumValue(k, 2, vname, &vsize, nullptr, nullptr, nullptr, nullptr),
            static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS));
  RegCloseKey(k);
}

TEST_F(RegistryTest, DeleteKeysAndTrees) {
  // k stays open on purpose, to see later what a handle answers once its key is gone.
  HKEY k = Create(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32");
  RegCloseKey(Create(HKEY_CLASSES_ROOT, "CLSID\\{X}\\ProgID"));
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  // A key with sub-keys is not deleted by RegDeleteKey.
  EXPECT_EQ(RegDeleteKey(parent, "{X}"), static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteKey(parent, "{X}\\ProgID"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(parent, "{X}\\ProgID"), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  // Removes {X} itself along with InprocServer32, which is still below it.
  EXPECT_EQ(RegDeleteTree(parent, "{x}"), ERROR_SUCCESS);
  // The open handle of a deleted key answers ERROR_KEY_DELETED.
  EXPECT_EQ(RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2),
            static_cast<LSTATUS>(ERROR_KEY_DELETED));
  RegCloseKey(k);
  RegCloseKey(Create(parent, "Kept\\Child"));
  EXPECT_EQ(RegDeleteTree(parent, nullptr), ERROR_SUCCESS);  // contents only
  char name[16];
  DWORD size = sizeof name;
  // ERROR_NO_MORE_ITEMS and not ERROR_KEY_DELETED: a null sub-key empties the parent but leaves
  // the key and its handle usable.
  EXPECT_EQ(RegEnumKeyEx(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(parent), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
  // An empty path means the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ""), static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
}

TEST_F(RegistryTest, ADamagedFileIsRefusedAndKept) {
  const std::string path = folder_ + "/HKEY_LOCAL_MACHINE.reg";
  const char* damaged[] = {
      "not a registry\n",
      "QVREG 1\nV : 1 :00\n",              // a value before any key
      "QVREG 1\nK :a\nV : 1 :0\n",         // odd hex
      "QVREG 1\nK :a%4\n",                 // cut escape
      "QVREG 1\nK :a\nV : x :00\n",        // bad type
      "QVREG 1\nK :a\nV :n 1 :00\nV :N 1 :00\n",  // one value twice
      "QVREG 1\nK a\n",                    // field without its mark
  };
  for (const char* bytes : damaged) {
    qvtest::WriteFile(path, bytes);
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "a", 0, KEY_READ, &k), static_cast<LSTATUS>(ERROR_BADDB)) << bytes;
    // Creating must fail too: saving the new key over a file that could not be read would lose
    // whatever the file still holds.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              static_cast<LSTATUS>(ERROR_BADDB));
    EXPECT_EQ(qvtest::ReadFile(path), bytes);  // never overwritten
  }
  // Other roots are not affected.
  EXPECT_EQ(qv::win::RegistryWriteText(HKEY_CURRENT_USER, "ok", "", "1"), ERROR_SUCCESS);
}

}  // namespace
