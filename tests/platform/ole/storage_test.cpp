// Structured storage: compound files written here read back here and in an
// independent reader (olefile), compound files laid out by hand open here,
// damaged ones are refused, and the memory stream's faults behave.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compound_builder.h"
#include "ole/ole.h"
#include "ole/storage.h"
#include "support/test_env.h"

namespace {

// Checks structured storage by writing known bytes and comparing them after a way back through
// this layer, through the olefile script, or through both. Pattern gives the same bytes for the
// same length and seed, so expected content can be made again instead of kept. WriteStream and
// ReadAll carry whole streams, and Hex turns content into the text the script prints. Other tests
// start from hand-built compound files, whole or damaged, and the last one sets limits and faults
// on a memory stream. Storages and streams are released by hand, inner ones before the root.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    // Bits 16 to 23 are used because the low bits of such a generator repeat after a few steps;
    // the unsigned arithmetic may wrap.
    seed = seed * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

// Two lower-case digits a byte, high half first (0x3F gives 3f), to match the script's output.
std::string Hex(const std::vector<uint8_t>& v) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t b : v) {
    s.push_back(d[b >> 4]);
    s.push_back(d[b & 15]);
  }
  return s;
}

LARGE_INTEGER Li(int64_t v) {
  LARGE_INTEGER l;
  l.QuadPart = v;
  return l;
}

// Replaces a stream of the same name. A short write counts as E_FAIL even when Write reported
// success, and the stream is released before returning, so the caller has only the storage to look
// after.
HRESULT WriteStream(IStorage* stg, const char16_t* name, const std::vector<uint8_t>& data) {
  IStream* s = nullptr;
  HRESULT hr = stg->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
  if (FAILED(hr)) return hr;
  ULONG done = 0;
  hr = s->Write(data.data(), static_cast<ULONG>(data.size()), &done);
  s->Release();
  return done == data.size() ? hr : E_FAIL;
}

// Reads from the current position but expects the full size from Stat, so the stream must stand at
// its start, as a newly opened one does. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::vector<uint8_t> ReadAll(IStream* s) {
  STATSTG st;
  EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  std::vector<uint8_t> v(st.cbSize.QuadPart);
  ULONG got = 0;
  EXPECT_EQ(s->Read(v.data(), static_cast<ULONG>(v.size()), &got), S_OK);
  EXPECT_EQ(got, v.size());
  return v;
}

std::string RunOlefile(const std::string& path) {
  return qvtest::CommandOutput("/usr/bin/python3 " QV_TEST_SOURCE_DIR "/olefile_dump.py '" + path + "' 2>&1");
}

// The stream sizes that matter: empty, inside one mini sector, across mini
// sectors, just under and at the mini-stream cut-off, and several regular
// sectors with a partial last one.
const size_t kSizes[] = {0, 1, 100, 4095, 4096, 10000};

TEST(StorageFileTest, WrittenFilesReadBackHereAndInOlefile) {
  std::string dir = qvtest::NewTempDir("stg");
  std::string path = dir + "/drawing.qvw";
  IStorage* stg = nullptr;
  ASSERT_EQ(qv::ole::CreateStorageFile(path.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  std::string expected;
  std::vector<std::vector<uint8_t>> contents;
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    // The seed differs by stream, so contents mixed up between the streams Sa to Sf are noticed as
    // well as damaged ones.
    contents.push_back(Pattern(kSizes[i], static_cast<uint32_t>(i + 1)));
    std::u16string name = u"S" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    ASSERT_EQ(WriteStream(stg, name.c_str(), contents.back()), S_OK);
  }
  // The main stream, and a nested storage with a stream of its own.
  std::vector<uint8_t> main = Pattern(5000, 99);
  // 5000 bytes lie above the 4096-byte cut-off and belong in regular sectors; the 300 bytes of
  // Inner below belong in the mini stream.
  ASSERT_EQ(WriteStream(stg, u"Contents", main), S_OK);
  IStorage* sub = nullptr;
  ASSERT_EQ(stg->CreateStorage(u"Sub", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sub), S_OK);
  std::vector<uint8_t> inner = Pattern(300, 7);
  ASSERT_EQ(WriteStream(sub, u"Inner", inner), S_OK);
  sub->Release();
  const CLSID cls = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  ASSERT_EQ(stg->SetClass(cls), S_OK);
  EXPECT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
  // The outside reader has to wait for this release of the root, since that is when the file is
  // written.
  stg->Release();

  // The independent reader sees every element, byte for byte.
  std::string out = RunOlefile(path);
  EXPECT_NE(out.find("root-clsid 12345678-9ABC-DEF0-0102-030405060708"), std::string::npos) << out;
  // Name, size, hex text and line end are matched as one string, so extra bytes after the content
  // would fail as well.
  EXPECT_NE(out.find("stream Contents 5000 " + Hex(main) + "\n"), std::string::npos) << out.substr(0, 400);
  EXPECT_NE(out.find("storage Sub\n"), std::string::npos);
  EXPECT_NE(out.find("stream Sub/Inner 300 " + Hex(inner) + "\n"), std::string::npos);
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    std::string line = std::string("stream S") + static_cast<char>('a' + i) + " " + std::to_string(kSizes[i]) + " " +
                       Hex(contents[i]) + "\n";
    EXPECT_NE(out.find(line), std::string::npos) << "size " << kSizes[i];
  }

  // And so does this layer.
  ASSERT_EQ(qv::ole::OpenStorageFile(path.c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  STATSTG st;
  ASSERT_EQ(stg->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STORAGE));
  EXPECT_TRUE(st.clsid == cls);
  IStream* s = nullptr;
  ASSERT_EQ(stg->OpenStream(u"contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK)
      << "names compare without regard to case";
  EXPECT_EQ(ReadAll(s), main);
  // STATFLAG_DEFAULT returns the name in memory the caller owns, which is why CoTaskMemFree
  // follows; STATFLAG_NONAME leaves no name to free.
  ASSERT_EQ(s->Stat(&st, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(st.pwcsName), u"Contents");
  CoTaskMemFree(st.pwcsName);
  s->Release();
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    std::u16string name = u"S" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    ASSERT_EQ(stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK);
    EXPECT_EQ(ReadAll(s), contents[i]);
    s->Release();
  }
  ASSERT_EQ(stg->OpenStorage(u"Sub", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub), S_OK);
  ASSERT_EQ(sub->OpenStream(u"Inner", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK);
  EXPECT_EQ(ReadAll(s), inner);
  s->Release();
  sub->Release();
  stg->Release();
}

TEST(StorageFileTest, EntryPointsTakeUtf16NamesAndKeepExistingFiles) {
  std::string dir = qvtest::NewTempDir("stgw");
  std::string path = dir + "/a.qvw";
  // Widening char by char gives valid UTF-16 for ASCII paths, so the temporary folder's name must
  // be ASCII.
  std::u16string wpath(path.begin(), path.end());
  IStorage* stg = nullptr;
  ASSERT_EQ(StgCreateDocfile(wpath.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
  EXPECT_EQ(StgIsStorageFile(wpath.c_str()), S_OK) << "the file exists from the create on";
  ASSERT_EQ(WriteStream(stg, u"Contents", Pattern(10, 1)), S_OK);
  stg->Release();  // releasing the root writes the file

  IStorage* again = nullptr;
  // Without STGM_CREATE an existing file is refused and left alone, which the open below confirms
  // by reading the first content back.
  EXPECT_EQ(StgCreateDocfile(wpath.c_str(), STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, &again), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(StgOpenStorage(wpath.c_str(), nullptr, STGM_READWRITE | STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE, nullptr,
                           0, &again),
            STG_E_INVALIDFLAG);
  ASSERT_EQ(StgOpenStorage(wpath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &again), S_OK);
  IStream* s = nullptr;
  ASSERT_EQ(again->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK);
  EXPECT_EQ(ReadAll(s), Pattern(10, 1));
  ULONG n = 0;
  // The read-only mode of the open holds for its elements too: writing fails with a count of 0,
  // and CreateStream is denied further down.
  EXPECT_EQ(s->Write("x", 1, &n), STG_E_ACCESSDENIED);
  EXPECT_EQ(n, 0u);
  s->Release();
  EXPECT_EQ(again->OpenStream(u"Missing", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), STG_E_FILENOTFOUND);
  EXPECT_EQ(again->CreateStream(u"New", STGM_CREATE | STGM_WRITE, 0, 0, &s), STG_E_ACCESSDENIED);
  again->Release();

  std::string plain = qvtest::WriteFile(dir + "/plain.txt", "not a compound file at all, just text");
  std::u16string wplain(plain.begin(), plain.end());
  EXPECT_EQ(StgIsStorageFile(wplain.c_str()), S_FALSE);
  // A file that is there but is no compound file gives STG_E_FILEALREADYEXISTS, a code easily
  // taken for one from a create; a missing file gives STG_E_FILENOTFOUND.
  EXPECT_EQ(StgOpenStorage(wplain.c_str(), nullptr, STGM_READ, nullptr, 0, &again), STG_E_FILEALREADYEXISTS);
  std::u16string missing = wpath + u".none";
  EXPECT_EQ(StgOpenStorage(missing.c_str(), nullptr, STGM_READ, nullptr, 0, &again), STG_E_FILENOTFOUND);
  std::u16string nodir = u"/nonexistent-folder-for-test/x.qvw";
  EXPECT_TRUE(FAILED(StgCreateDocfile(nodir.c_str(), STGM_CREATE | STGM_WRITE, 0, &again)));
  EXPECT_EQ(again, nullptr);
}

TEST(StorageStreamTest, SeeksRelativeBothWaysAndRefusesBeforeTheStart) {
  IStorage* stg = nullptr;
  ASSERT_EQ(qv::ole::NewMemoryStorage(&stg), S_OK);
  IStream* s = nullptr;
  ASSERT_EQ(stg->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
  ASSERT_EQ(s->Write("0123456789", 10, nullptr), S_OK);
  ULARGE_INTEGER pos;
  // The write left the position at 10, so -4 gives 6, and reading two bytes then moves it to 8.
  ASSERT_EQ(s->Seek(Li(-4), STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 6u);
  char c[3] = {};
  ULONG got = 0;
  ASSERT_EQ(s->Read(c, 2, &got), S_OK);
  EXPECT_EQ(std::string(c, got), "67");
  EXPECT_EQ(s->Seek(Li(-9), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
  ASSERT_EQ(s->Seek(Li(0), STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 8u) << "a refused seek leaves the position";
  ASSERT_EQ(s->Seek(Li(-1), STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 9u);
  // Writing past the end fills the gap with zeros.
  ASSERT_EQ(s->Seek(Li(12), STREAM_SEEK_SET, nullptr), S_OK);
  // Position 12 is two past the 10 bytes written, so bytes 10 and 11 become zeros and the size is
  // 12 + 1 = 13.
  ASSERT_EQ(s->Write("x", 1, nullptr), S_OK);
  STATSTG st;
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 13u);
  EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
  EXPECT_EQ(st.pwcsName, nullptr);
  s->Release();
  // The memory storage becomes a compound file that opens again.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(qv::ole::StorageToBytes(stg, &bytes), S_OK);
  stg->Release();
  ASSERT_EQ(qv::ole::OpenStorageOnMemory(bytes.data(), bytes.size(), &stg), S_OK);
  ASSERT_EQ(stg->OpenStream(u"Contents", nullptr, STGM_READ, 0, &s), S_OK);
  std::vector<uint8_t> expect = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0, 'x'};
  EXPECT_EQ(ReadAll(s), expect);
  s->Release();
  stg->Release();
}

TEST(StorageStreamTest, ElementNamesAreChecked) {
  IStorage* stg = nullptr;
  ASSERT_EQ(qv::ole::NewMemoryStorage(&stg), S_OK);
  IStream* s = nullptr;
  EXPECT_EQ(stg->CreateStream(u"", STGM_CREATE | STGM_WRITE, 0, 0, &s), STG_E_INVALIDNAME);
  EXPECT_EQ(stg->CreateStream(u"a/b", STGM_CREATE | STGM_WRITE, 0, 0, &s), STG_E_INVALIDNAME);
  // This name has 32 characters, one too many: a directory entry has room for 32 UTF-16 units
  // including the closing zero, so 31 is the longest.
  EXPECT_EQ(stg->CreateStream(u"12345678901234567890123456789012", STGM_CREATE | STGM_WRITE, 0, 0, &s),
            STG_E_INVALIDNAME);
  ASSERT_EQ(stg->CreateStream(u"1234567890123456789012345678901", STGM_CREATE | STGM_WRITE, 0, 0, &s), S_OK);
  s->Release();
  EXPECT_EQ(stg->CreateStream(u"1234567890123456789012345678901", STGM_WRITE, 0, 0, &s), STG_E_FILEALREADYEXISTS);
  // s still held the stream released above, so null shows that a failed create clears its result.
  EXPECT_EQ(s, nullptr);
  stg->Release();
}

// Compound files laid out by hand, not by libgsf.
TEST(StorageForeignFileTest, OpensStreamsInTheMiniStreamAndInRegularSectors) {
  for (size_t size : {size_t{1}, size_t{700}, size_t{4095}, size_t{4096}, size_t{5000}}) {
    std::vector<uint8_t> content = Pattern(size, static_cast<uint32_t>(size));
    qvtest::CompoundFixture f = qvtest::BuildCompound("Contents", content);
    EXPECT_EQ(f.mini, size < 4096);
    IStorage* stg = nullptr;
    ASSERT_EQ(qv::ole::OpenStorageOnMemory(f.bytes.data(), f.bytes.size(), &stg), S_OK) << size;
    IStream* s = nullptr;
    ASSERT_EQ(stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK) << size;
    EXPECT_EQ(ReadAll(s), content) << size;
    s->Release();
    stg->Release();
    // The fixture is a proper compound file for the independent reader too.
    std::string path = qvtest::WriteFile(qvtest::TempDir() + "/fixture.cfb",
                                         std::string(f.bytes.begin(), f.bytes.end()));
    EXPECT_NE(RunOlefile(path).find("stream Contents " + std::to_string(size) + " " + Hex(content)),
              std::string::npos)
        << size;
  }
}

// Damaged compound files: each is refused with a failure, at the open or at
// the stream's open, never with a crash or a hang.
TEST(StorageForeignFileTest, RefusesHostileFiles) {
  struct Case {
    const char* what;
    size_t size;
    void (*damage)(qvtest::CompoundFixture&);
  };
  // Chain damage overwrites one 32-bit entry of the FAT or mini FAT, found at 4 * sector number
  // from its start. In the first row the entry of the fourth data sector is pointed back at the
  // first, so a reader that follows the chain without a bound would never stop.
  const Case cases[] = {
      {"regular chain loops onto itself", 5000,
       [](qvtest::CompoundFixture& f) { f.Put32(f.fat_offset + 4 * (f.first_data_sector + 3), f.first_data_sector); }},
      {"regular chain leaves the file", 5000,
       [](qvtest::CompoundFixture& f) { f.Put32(f.fat_offset + 4 * (f.first_data_sector + 1), 100000); }},
      {"regular chain ends early", 5000,
       [](qvtest::CompoundFixture& f) { f.Put32(f.fat_offset + 4 * (f.first_data_sector + 1), qvtest::kEndOfChain); }},
      {"regular size past the end of the file", 5000,
       [](qvtest::CompoundFixture& f) { f.Put32(f.Entry(1) + 120, 0x7FFFFFF0u); }},
      {"mini chain loops", 700, [](qvtest::CompoundFixture& f) { f.Put32(f.minifat_offset + 4 * 5, 0); }},
      {"mini chain leaves the mini stream", 700,
       [](qvtest::CompoundFixture& f) { f.Put32(f.minifat_offset + 4 * 2, 5000); }},
      {"mini size past the mini stream", 700, [](qvtest::CompoundFixture& f) { f.Put32(f.Entry(1) + 120, 4000); }},
      {"mini stream chain loops", 2000,
       [](qvtest::CompoundFixture& f) { f.Put32(f.fat_offset + 4 * (f.first_data_sector + 3), f.first_data_sector); }},
      {"directory chain loops", 700, [](qvtest::CompoundFixture& f) { f.Put32(f.fat_offset + 4 * 1, 1); }},
      {"directory sector outside the file", 700, [](qvtest::CompoundFixture& f) { f.Put32(0x30, 90000); }},
      {"directory siblings loop", 700, [](qvtest::CompoundFixture& f) { f.Put32(f.Entry(1) + 68, 1); }},
      {"storage whose child is the root", 700,
       [](qvtest::CompoundFixture& f) {
         // Entry 1, until now the stream, is turned into a storage with entry 0, the root, as its
         // child, so a walk down the tree would come back to its start.
         f.bytes[f.Entry(1) + 66] = 1;
         f.Put32(f.Entry(1) + 76, 0);
       }},
      {"FAT sector outside the file", 700, [](qvtest::CompoundFixture& f) { f.Put32(0x4C, 77777); }},
      {"huge FAT sector count", 700, [](qvtest::CompoundFixture& f) { f.Put32(0x2C, 0x40000000u); }},
      {"sector shift out of range", 700, [](qvtest::CompoundFixture& f) { f.bytes[0x1E] = 40; }},
      {"file cut inside the stream", 5000, [](qvtest::CompoundFixture& f) { f.bytes.resize(f.bytes.size() - 3000); }},
      {"file cut inside the header", 700, [](qvtest::CompoundFixture& f) { f.bytes.resize(300); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> content = Pattern(c.size, 3);
    // A new fixture is built for each case, so damage does not add up.
    qvtest::CompoundFixture f = qvtest::BuildCompound("Contents", content);
    c.damage(f);
    IStorage* stg = nullptr;
    HRESULT hr = qv::ole::OpenStorageOnMemory(f.bytes.data(), f.bytes.size(), &stg);
    // The open may succeed when the damage touches the stream alone. hr then takes the result of
    // OpenStream, so the last check accepts a refusal at either step and fails for a file that
    // passes both.
    if (SUCCEEDED(hr)) {
      IStream* s = nullptr;
      hr = stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s);
      if (SUCCEEDED(hr)) {
        // What a damaged file may still give is never the whole stream.
        std::vector<uint8_t> got = ReadAll(s);
        EXPECT_NE(got, content) << c.what;
        s->Release();
      }
      stg->Release();
    } else {
      EXPECT_EQ(stg, nullptr) << c.what;
    }
    EXPECT_TRUE(FAILED(hr)) << c.what;
  }
}

TEST(MemoryStreamTest, FaultsShortWritesShortReadsAndFailingSeeks) {
  qv::ole::MemoryStream* m = qv::ole::MemoryStream::Create("abcdef", 6);
  ASSERT_NE(m, nullptr);
  ULONG n = 99;
  char buf[8] = {};
  // The limit is a budget across calls: of 4 bytes the first read takes 3, the next gets 1 and the
  // third 0, each with S_OK, so a caller has to look at the count.
  m->SetReadLimit(4);
  EXPECT_EQ(m->Read(buf, 3, &n), S_OK);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(m->Read(buf, 3, &n), S_OK);
  EXPECT_EQ(n, 1u) << "the read limit counts all reads";
  EXPECT_EQ(m->Read(buf, 3, &n), S_OK);
  EXPECT_EQ(n, 0u);
  // -1 lifts the limit. The position is 4 after the reads, so two bytes remain of the 8 asked for.
  m->SetReadLimit(-1);
  EXPECT_EQ(m->Read(buf, 8, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "ef");

  m->SetWriteLimit(5);
  ASSERT_EQ(m->Seek(Li(0), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(m->Write("1234", 4, &n), S_OK);
  // Of the 5 bytes allowed 4 are used, so this call stores just the digit 5, reports one byte and
  // fails. The f of the first content stays behind it.
  EXPECT_EQ(m->Write("5678", 4, &n), STG_E_MEDIUMFULL);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(std::string(m->Bytes().begin(), m->Bytes().end()), "12345f");
  // The log keeps the sizes asked for, 4 and 4, and not the single byte that the second call
  // stored.
  EXPECT_EQ(m->WriteCalls(), (std::vector<ULONG>{4, 4}));

  ULARGE_INTEGER pos;
  // The position is 5 after the partial write, so -2 gives 3 and -4 would then give -1. The
  // refused seek and the failing one both leave it at 3.
  EXPECT_EQ(m->Seek(Li(-2), STREAM_SEEK_CUR, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 3u);
  EXPECT_EQ(m->Seek(Li(-4), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
  m->SetFailSeeks(true);
  EXPECT_EQ(m->Seek(Li(0), STREAM_SEEK_SET, &pos), STG_E_SEEKERROR);
  EXPECT_EQ(m->Position(), 3u);
  IStream* clone = nullptr;
  ASSERT_EQ(m->Clone(&clone), S_OK);
  STATSTG st;
  ASSERT_EQ(clone->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 6u);
  clone->Release();
  m->Release();
}

}  // namespace
