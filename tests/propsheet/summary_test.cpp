// The summary-information exports of the property sheet library: a new
// set's creation time, the fields, the thumbnail stored, removed and
// refused, load and save results, GetFileSummaryInfo's failures; and the
// thumbnail drawing: both metafile picture layouts, the aspect fit, the
// palette record never played, refused formats, DIBs with core and info
// headers, the white bitmap, and damaged pictures drawing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "platform/gdi/gdi_test_util.h"
#include "ole/storage.h"
#include "propsheet/summary.h"
#include "support/test_env.h"
#include "win/memory.h"

namespace {

using namespace qv::ole;

// Owns one set handle for the length of a test, so an ASSERT that returns early still frees it.
// The address is passed because the exports may replace or clear the handle in place. Do not copy
// a Set: both copies would hold the same handle and each would free it.
struct Set {
  SummaryInfoHandle p = nullptr;
  ~Set() { FreeSummaryInfo(&p); }
};

std::string Text(SummaryInfoHandle set, uint32_t id) {
  std::string t;
  return GetSummaryString(set, id, &t) ? t : "<none>";
}

TEST(SummaryExportsTest, NewSetHoldsItsCreationTimeOnly) {
  EXPECT_EQ(CreateSummaryInfo(nullptr), E_FAIL);
  Set set;
  set.p = NewSummaryInfo();
  // The old set gets a title so that the count below means something: had CreateSummaryInfo kept
  // it and only added the creation time, there would be two properties, not one.
  SetSummaryString(set.p, kSummaryTitle, "old");
  ASSERT_EQ(CreateSummaryInfo(&set.p), 0);
  ASSERT_NE(set.p, nullptr);
  EXPECT_EQ(SummaryPropertyCount(set.p), 1u) << "the set held before is freed, the new one stamped";
  // Saved and loaded again, it keeps the moment: this year and month.
  IStorage* stg = nullptr;
  ASSERT_EQ(NewMemoryStorage(&stg), S_OK);
  EXPECT_EQ(SaveSummaryInfo(stg, set.p), S_OK);
  Set back;
  back.p = NewSummaryInfo();
  EXPECT_EQ(LoadSummaryInfo(stg, back.p), S_OK);
  stg->Release();
  EXPECT_EQ(SummaryPropertyCount(back.p), 1u);
  FILETIME ft{};
  ASSERT_TRUE(GetSummaryFileTime(back.p, kSummaryCreated, &ft));
  // The two halves of a FILETIME make one count of 100-nanosecond ticks since 1601. The shift
  // binds tighter than the bitwise or, so the high half is moved up before the low half is merged
  // in.
  const int64_t ticks = static_cast<int64_t>(uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime);
  // Ten million ticks make a second, and 11644473600 seconds lie between the start of 1601 and the
  // start of 1970, which turns the ticks into a time_t.
  const std::time_t at = static_cast<std::time_t>(ticks / 10000000 - 11644473600);
  const std::time_t now = std::time(nullptr);
  // Five seconds leave room for a slow run, and the lower bound rejects a stamp in the future. A
  // local time stored as if it were UTC would miss this window by hours in most time zones.
  EXPECT_LE(now - at, 5);
  EXPECT_GE(now - at, 0);
  struct tm stamp {}, today {};
  localtime_r(&at, &stamp);
  TimeStamp(&today);
  EXPECT_EQ(stamp.tm_year, today.tm_year);
  EXPECT_EQ(stamp.tm_mon, today.tm_mon);
}

TEST(SummaryExportsTest, FieldsAndDates) {
  Set set;
  set.p = NewSummaryInfo();
  SetSummaryString(set.p, kSummaryKeywords, "old keywords");
  // The texts go in as title, subject, author, keywords, comments, application and revision. The
  // empty fourth one is what removes the keywords stored just before.
  EXPECT_EQ(SetSummaryInfoFields1(set.p, "Title", "Subject", "Author", "", "Comments", "App", "7"), 0);
  EXPECT_EQ(Text(set.p, kSummaryTitle), "Title");
  EXPECT_EQ(Text(set.p, kSummarySubject), "Subject");
  EXPECT_EQ(Text(set.p, kSummaryAuthor), "Author");
  // There is no argument for the last author; the author's text fills both properties.
  EXPECT_EQ(Text(set.p, kSummaryLastAuthor), "Author");
  EXPECT_FALSE(SummaryHasProperty(set.p, kSummaryKeywords)) << "an empty text removes its property";
  EXPECT_EQ(Text(set.p, kSummaryComments), "Comments");
  EXPECT_EQ(Text(set.p, kSummaryApplication), "App");
  EXPECT_EQ(Text(set.p, kSummaryRevision), "7");
  // Starting at -1 makes sure that the 0 checked below was written by the call.
  int32_t security = -1;
  EXPECT_TRUE(GetSummaryInt32(set.p, kSummarySecurity, &security));
  EXPECT_EQ(security, 0);
  // A null set is passed over without an error: the result is 0, the same as for success, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(SetSummaryInfoFields1(nullptr, "a", "b", "c", "d", "e", "f", "g"), 0);

  // The single-property setters report the other way round from SetSummaryInfoFields1: 1 means
  // stored and 0 means refused.
  EXPECT_EQ(SetSumInfoString(set.p, kSummaryTitle, "New"), 1);
  EXPECT_EQ(SetSumInfoString(nullptr, kSummaryTitle, "New"), 0);
  struct tm t {};
  // The record counts years from 1900 and months from 0, so 99 and 11 stand for 31 December 1999,
  // 23:59:58.
  t.tm_year = 99, t.tm_mon = 11, t.tm_mday = 31, t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 58;
  EXPECT_EQ(SetSumInfoDate(set.p, kSummaryLastSaved, &t), 1);
  FILETIME ft{};
  ASSERT_TRUE(GetSummaryFileTime(set.p, kSummaryLastSaved, &ft));
  struct tm local = t;
  // The -1 lets mktime work out whether daylight saving applied on that date. The zero left by the
  // initialiser would claim standard time and could shift the expected value by an hour.
  local.tm_isdst = -1;
  // This is the reverse of the conversion in the creation time test: local time to seconds since
  // 1970, then to seconds since 1601, then to ticks.
  const int64_t want = (static_cast<int64_t>(std::mktime(&local)) + 11644473600) * 10000000;
  EXPECT_EQ(static_cast<int64_t>(uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime), want)
      << "year + 1900 and month + 1 of the record";
  // Months run from 0 to 11, so 12 is refused. It is not rolled over into January of the next
  // year, as mktime would do.
  t.tm_mon = 12;
  EXPECT_EQ(SetSumInfoDate(set.p, kSummaryLastSaved, &t), 0);
}

TEST(SummaryExportsTest, ThumbnailStoredRemovedAndRefused) {
  Set set;
  set.p = NewSummaryInfo();
  HGLOBAL block = GlobalAlloc(GHND, 16);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  // Each byte is three times its index, so byte 11, the last of the 12 stored below, must read
  // back as 33.
  for (int i = 0; i < 16; ++i) p[i] = static_cast<uint8_t>(i * 3);
  GlobalUnlock(block);
  // Only 12 of the 16 bytes are handed over, and the stored size must follow this argument, not
  // the size of the block. The final 99 leaves no trace in the marker, which reads back as -1.
  EXPECT_EQ(SetSummaryInfoThumbnail(set.p, CF_DIB, block, 12, 99), 0);
  SummaryThumbnail t;
  ASSERT_TRUE(GetSummaryThumbnail(set.p, &t));
  EXPECT_EQ(t.size, 12u);
  EXPECT_EQ(t.marker, -1);
  // The format is stored as four bytes with the lowest first, so CF_DIB, which is 8, shows up in
  // the first byte.
  EXPECT_EQ(t.format[0], CF_DIB);
  EXPECT_EQ(t.data[11], 33);
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "the block is unlocked again";
  EXPECT_EQ(SetSummaryInfoThumbnail(set.p, CF_DIB, block, 17, 0), E_FAIL) << "more bytes than the block holds";
  EXPECT_EQ(SetSummaryInfoThumbnail(set.p, CF_DIB, reinterpret_cast<HGLOBAL>(uintptr_t{0x5A5A0}), 4, 0), E_FAIL)
      << "a handle that does not lock";
  ASSERT_TRUE(GetSummaryThumbnail(set.p, &t));
  EXPECT_EQ(t.size, 12u) << "refusals keep the thumbnail";
  // A null block of size 0 is the way to remove the thumbnail, and it counts as success, unlike
  // the handle above that fails to lock.
  EXPECT_EQ(SetSummaryInfoThumbnail(set.p, CF_DIB, nullptr, 0, 0), 0);
  EXPECT_FALSE(SummaryHasProperty(set.p, kSummaryThumbnail));
  // With the thumbnail gone, a string is put under its id. The next call must refuse to replace
  // it, although its block and size are valid.
  SetSummaryString(set.p, kSummaryThumbnail, "text");
  EXPECT_EQ(SetSummaryInfoThumbnail(set.p, CF_METAFILEPICT, block, 12, 0), E_FAIL) << "a property of another type";
  EXPECT_EQ(SetSummaryInfoThumbnail(nullptr, CF_DIB, block, 12, 0), E_FAIL);
  // The block still belongs to the caller after a successful store, so the test frees it itself.
  GlobalFree(block);
}

TEST(SummaryExportsTest, LoadAndSaveResultsArePassedBack) {
  Set set;
  ASSERT_EQ(CreateSummaryInfo(&set.p), 0);
  IStorage* stg = nullptr;
  ASSERT_EQ(NewMemoryStorage(&stg), S_OK);
  // This has to run before the first save, while the storage still lacks a summary stream.
  EXPECT_EQ(LoadSummaryInfo(stg, set.p), STG_E_FILENOTFOUND) << "no summary stream yet";
  EXPECT_EQ(LoadSummaryInfo(stg, nullptr), E_FAIL);
  EXPECT_EQ(SaveSummaryInfo(stg, nullptr), E_FAIL);
  EXPECT_EQ(SaveSummaryInfo(stg, set.p), S_OK);
  EXPECT_EQ(SaveSummaryInfo(stg, set.p), S_OK) << "an existing stream is replaced";
  // A summary stream that holds no property set.
  IStream* s = nullptr;
  ASSERT_EQ(stg->CreateStream(kSummaryInformationStream, STGM_CREATE | STGM_WRITE, 0, 0, &s), S_OK);
  // The 36 bytes are the text without its terminating zero.
  s->Write("not a property set stream, just text", 36, nullptr);
  s->Release();
  EXPECT_EQ(LoadSummaryInfo(stg, set.p), E_FAIL);
  // The one property is the creation time from CreateSummaryInfo. A failed load must not clear the
  // set it was given.
  EXPECT_EQ(SummaryPropertyCount(set.p), 1u) << "the set is unchanged";
  std::vector<uint8_t> bytes;
  // The storage is turned into bytes while it is still open, so that the same content can be
  // opened again for reading only.
  ASSERT_EQ(StorageToBytes(stg, &bytes), S_OK);
  stg->Release();
  // A storage opened for reading refuses the save with its own result.
  ASSERT_EQ(OpenStorageOnMemory(bytes.data(), bytes.size(), &stg), S_OK);
  EXPECT_EQ(SaveSummaryInfo(stg, set.p), STG_E_ACCESSDENIED);
  stg->Release();
}

// Writes a compound file with a small Contents stream and, if asked, a summary stream holding the
// given bytes exactly as they are. Since the bytes are not checked, a test can plant a damaged
// summary. Returns the path of the file.
std::string CompoundFile(const std::string& name, const std::string& summary, bool with_summary) {
  const std::string path = qvtest::TempDir() + "/" + name;
  IStorage* stg = nullptr;
  EXPECT_EQ(CreateStorageFile(path.c_str(), STGM_CREATE | STGM_WRITE, &stg), S_OK);
  IStream* s = nullptr;
  stg->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE, 0, 0, &s);
  s->Write("drawing", 7, nullptr);
  s->Release();
  if (with_summary) {
    stg->CreateStream(kSummaryInformationStream, STGM_CREATE | STGM_WRITE, 0, 0, &s);
    s->Write(summary.data(), static_cast<ULONG>(summary.size()), nullptr);
    s->Release();
  }
  // Releasing the storage closes the file, so callers can open it again by its path.
  stg->Release();
  return path;
}

TEST(SummaryExportsTest, GetFileSummaryInfoReleasesBothOnFailure) {
  Set good;
  ASSERT_EQ(CreateSummaryInfo(&good.p), 0);
  SetSummaryInfoFields1(good.p, "Plan", "", "Ann", "", "", "", "");
  std::string bytes;
  ASSERT_TRUE(WriteSummaryInfoBytes(good.p, &bytes));
  const std::string whole = CompoundFile("whole.qvw", bytes, true);
  // Dropping the last 10 bytes leaves a stream that starts like a good one but ends too early, so
  // the load fails after the file has been opened.
  const std::string truncated = CompoundFile("truncated.qvw", bytes.substr(0, bytes.size() - 10), true);
  const std::string without = CompoundFile("without.qvw", "", false);
  const std::string plain = qvtest::WriteFile(qvtest::TempDir() + "/plain.txt", "no compound file");

  IStorage* stg = nullptr;
  // The handle starts out null, so the call makes the set itself. On success both the storage and
  // the set belong to the caller.
  Set set;
  ASSERT_EQ(GetFileSummaryInfo(whole.c_str(), &stg, &set.p), S_OK);
  ASSERT_NE(stg, nullptr);
  EXPECT_EQ(Text(set.p, kSummaryTitle), "Plan");
  EXPECT_EQ(Text(set.p, kSummaryAuthor), "Ann");
  stg->Release();

  struct Case {
    const char* what;
    std::string path;
    HRESULT result;
    // Tells how far the call got. If the file never opened, a set passed in by the caller stays
    // alive; if it opened and the summary then failed, that set is freed and its handle cleared.
    bool loaded;  // opened: storage and set are both released
  } cases[] = {
      {"missing file", whole + ".none", STG_E_FILENOTFOUND, false},
      {"no compound file", plain, STG_E_FILEALREADYEXISTS, false},
      {"no summary stream", without, STG_E_FILENOTFOUND, true},
      {"truncated summary", truncated, E_FAIL, true},
  };
  for (const Case& c : cases) {
    // A pointer that is not null and is never used: the null checked below can only come from the
    // call clearing it on failure.
    stg = reinterpret_cast<IStorage*>(uintptr_t{1});
    Set given;
    given.p = NewSummaryInfo();
    EXPECT_EQ(GetFileSummaryInfo(c.path.c_str(), &stg, &given.p), c.result) << c.what;
    EXPECT_EQ(stg, nullptr) << c.what;
    EXPECT_EQ(given.p == nullptr, c.loaded) << c.what;
    Set none;  // a null set handle: one is made, then freed again
    EXPECT_EQ(GetFileSummaryInfo(c.path.c_str(), &stg, &none.p), c.result) << c.what;
    EXPECT_EQ(none.p, nullptr) << c.what;
  }
  EXPECT_EQ(GetFileSummaryInfo(whole.c_str(), nullptr, &set.p), E_FAIL);
}

// ---- drawing ----

// A white memory DC with the box of its inked pixels.
class Canvas : public gditest::MemoryDc {
 public:
  Canvas(int w, int h) : MemoryDc(w, h), w_(w), h_(h) {}
  std::vector<uint32_t> Pixels() const { return qv::gdi::CopyPixels(dc()); }
  // The box of the pixels that are not white (left, top, right, bottom),
  // all -1 when there are none.
  RECT Inked() const {
    // The box starts inside out, with left and top at the far edges and right and bottom at -1, so
    // the first inked pixel sets all four sides.
    const std::vector<uint32_t> px = Pixels();
    RECT r{w_, h_, -1, -1};
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (px[static_cast<size_t>(y * w_ + x)] != 0xFFFFFF) {
          // Right and bottom lie one past the last inked pixel, as in any RECT: a single pixel at
          // (3, 4) gives {3, 4, 4, 5}.
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    // Right is still -1 only if no pixel was inked, since an inked one makes it at least 1. The
    // tests then read left == -1 as "nothing drawn".
    if (r.right < 0) r = RECT{-1, -1, -1, -1};
    return r;
  }

 private:
  int w_, h_;
};

// The bits of a metafile whose picture fills its window of w by h with
// black and has a red square in its top left quarter.
std::vector<uint8_t> FilledMetafile(int w, int h, bool realise_palette = false) {
  // A null name keeps the metafile in memory instead of writing it to disk.
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // The window extent is recorded with the picture, so the player can scale these units to
  // whatever rectangle it is given.
  SetWindowExtEx(dc, w, h, nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, 0, 0, w, h);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  Rectangle(dc, 0, 0, w / 2, h / 2);
  // The red brush must be out of the DC before it is deleted.
  SelectObject(dc, old);
  DeleteObject(red);
  HMETAFILE mf = CloseMetaFile(dc);
  // The first call, without a buffer, only asks for the size; the second fills the vector.
  std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
  DeleteMetaFile(mf);
  if (realise_palette) {
    // A palette realisation record before the end record.
    const uint8_t record[6] = {3, 0, 0, 0, 0x35, 0};
    // The end record is three words, the last 6 bytes, so the new record goes just before it.
    // After the end record it would never be reached.
    bits.insert(bits.end() - 6, record, record + 6);
    // The header holds the length of the whole metafile in 16-bit words, as a 32-bit value at byte
    // 6. It has to grow with the added record, or the end record would lie past the stated total.
    const uint32_t total = static_cast<uint32_t>(bits.size() / 2);
    std::memcpy(bits.data() + 6, &total, 4);
  }
  return bits;
}

// A metafile picture: its head of four 16-bit or four 32-bit words
// (map mode, width, height, no handle), then the bits.
template <typename Word>
std::vector<uint8_t> PictureOf(const std::vector<uint8_t>& bits, Word w, Word h) {
  const Word head[4] = {MM_ANISOTROPIC, w, h, 0};
  std::vector<uint8_t> p(sizeof head);
  std::memcpy(p.data(), head, sizeof head);
  p.insert(p.end(), bits.begin(), bits.end());
  return p;
}
// The argument types pick the head: int16_t gives one of 8 bytes and int32_t one of 16, so the
// metafile bits start at byte 8 or byte 16.
std::vector<uint8_t> Picture16(const std::vector<uint8_t>& bits, int16_t w, int16_t h) { return PictureOf(bits, w, h); }
std::vector<uint8_t> Picture32(const std::vector<uint8_t>& bits, int32_t w, int32_t h) { return PictureOf(bits, w, h); }

// Clipboard data as the set stores it: the picture after the marker and format.
struct Stored {
  // Backs the pointers in t, so a Stored must outlive every use of t. A copy's t would still point
  // into the bytes of the first one.
  std::vector<uint8_t> bytes;
  SummaryThumbnail t;
  Stored(uint32_t format, const std::vector<uint8_t>& picture, int32_t marker = -1) {
    bytes.resize(4 + picture.size());
    std::memcpy(bytes.data(), &format, 4);
    std::memcpy(bytes.data() + 4, picture.data(), picture.size());
    // The size covers the picture alone, without the four format bytes in front of it.
    t.size = static_cast<uint32_t>(picture.size());
    t.marker = marker;
    t.format = bytes.data();
    t.data = bytes.data() + 4;
  }
};

TEST(ThumbnailTest, BothPictureLayoutsDrawTheSame) {
  const std::vector<uint8_t> bits = FilledMetafile(200, 100);
  const std::vector<uint8_t> narrow = Picture16(bits, 200, 100), wide = Picture32(bits, 200, 100);
  Canvas a(120, 90), b(120, 90);
  const RECT r{10, 5, 110, 85};
  EXPECT_EQ(DrawMetaFilePict(narrow.data(), a.dc(), &r, 1), 1);
  EXPECT_EQ(DrawMetaFilePict(wide.data(), b.dc(), &r, 1), 1);
  EXPECT_EQ(a.Pixels(), b.Pixels());
  // Two blank canvases would also be equal, so this shows that something was drawn. The 2:1
  // picture takes the full width of the 100 by 80 rectangle and so begins at its left edge, 10.
  EXPECT_EQ(a.Inked().left, 10);
  Stored s16(CF_METAFILEPICT, narrow), s32(CF_METAFILEPICT, wide);
  Canvas c(120, 90), d(120, 90);
  EXPECT_EQ(DrawThumbnail(&s16.t, c.dc(), &r), 1);
  EXPECT_EQ(DrawThumbnail(&s32.t, d.dc(), &r), 1);
  EXPECT_EQ(c.Pixels(), a.Pixels());
  EXPECT_EQ(d.Pixels(), a.Pixels());
}

TEST(ThumbnailTest, AspectFitBothWays) {
  struct Case {
    int w, h;
    RECT rect;
    // Where the fitted picture must land. In the last case the rectangle is 61 by 39: full width
    // gives a height of 61 * 100 / 200 = 30 after rounding down, 9 rows are left over, 4 of them
    // go above, and the picture runs from 1 + 4 = 5 to 35.
    RECT inked;
  } cases[] = {
      // 2:1 into a square: full width, half the height, centred vertically.
      {200, 100, {0, 0, 80, 80}, {0, 20, 80, 60}},
      // 1:2 into a square: full height, half the width, centred across.
      {100, 200, {0, 0, 80, 80}, {20, 0, 60, 80}},
      // Odd leftovers halve toward the top left.
      {200, 100, {3, 1, 64, 40}, {3, 5, 64, 35}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> p = Picture16(FilledMetafile(c.w, c.h), static_cast<int16_t>(c.w),
                                             static_cast<int16_t>(c.h));
    Canvas canvas(90, 90);
    ASSERT_EQ(DrawMetaFilePict(p.data(), canvas.dc(), &c.rect, 1), 1);
    const RECT got = canvas.Inked();
    EXPECT_EQ(got.left, c.inked.left) << c.w << "x" << c.h;
    EXPECT_EQ(got.top, c.inked.top) << c.w << "x" << c.h;
    EXPECT_EQ(got.right, c.inked.right) << c.w << "x" << c.h;
    EXPECT_EQ(got.bottom, c.inked.bottom) << c.w << "x" << c.h;
    // The same picture with the last argument 0 fills the rectangle, whatever its own proportions.
    Canvas stretched(90, 90);
    ASSERT_EQ(DrawMetaFilePict(p.data(), stretched.dc(), &c.rect, 0), 1);
    const RECT all = stretched.Inked();
    EXPECT_EQ(all.left, c.rect.left);
    EXPECT_EQ(all.bottom, c.rect.bottom) << "without the fit the whole rectangle";
  }
}

TEST(ThumbnailTest, ThePaletteRecordIsNeverPlayed) {
  const std::vector<uint8_t> p = Picture16(FilledMetafile(40, 40, true), 40, 40);
  HDC dc = qv::gdi::CreateRecordingDC(50, 50);
  const RECT r{0, 0, 50, 50};
  EXPECT_EQ(DrawMetaFilePict(p.data(), dc, &r, 1), 1);
  const auto& calls = qv::gdi::RecordedCalls(dc);
  // The Rectangle call proves that the metafile was played at all; without it, the missing palette
  // call would prove nothing.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Rectangle", 0) == 0; }));
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c == "RealizePalette"; }));
  // The metafile holds the record all the same; played plainly it realises.
  qv::gdi::ClearRecordedCalls(dc);
  // The 8 bytes skipped are the 16-bit picture head; the metafile itself starts after it.
  HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(p.size() - 8), p.data() + 8);
  PlayMetaFile(dc, mf);
  DeleteMetaFile(mf);
  // The list is held by reference, so after the clearing it shows the calls of the plain playback.
  // It must not be read once the DC is deleted.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c == "RealizePalette"; }));
  DeleteDC(dc);
}

// A 2 by 2 DIB: bottom row red, green; top row blue, white.
std::vector<uint8_t> Dib(bool core) {
  std::vector<uint8_t> d;
  auto put = [&](const void* p, size_t n) {
    d.insert(d.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  if (core) {
    // A core header has no field for the number of colours, so 4 bits per pixel mean a full table
    // of 16 entries, the last 12 left black.
    const BITMAPCOREHEADER h{12, 2, 2, 1, 4};
    put(&h, sizeof h);
    // Table entries are ordered blue, green, red, so {0, 0, 255} is red.
    const RGBTRIPLE colours[16] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    put(colours, sizeof colours);
  } else {
    BITMAPINFOHEADER h{};
    // Here biClrUsed cuts the table to 4 entries. The whole DIB is 40 + 16 + 8 = 64 bytes, the
    // figure behind the cut sizes in the damage test.
    h.biSize = 40, h.biWidth = 2, h.biHeight = 2, h.biPlanes = 1, h.biBitCount = 4, h.biClrUsed = 4;
    put(&h, sizeof h);
    const RGBQUAD colours[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
    put(colours, sizeof colours);
  }
  // Rows are stored bottom first and padded to 4 bytes, with two pixels to a byte and the left one
  // in the high half: 0x01 is colours 0 and 1, 0x23 is colours 2 and 3.
  const uint8_t rows[8] = {0x01, 0, 0, 0, 0x23, 0, 0, 0};
  put(rows, sizeof rows);
  return d;
}

TEST(ThumbnailTest, DibsWithCoreAndInfoHeaders) {
  for (bool core : {true, false}) {
    SCOPED_TRACE(core ? "core header" : "info header");
    const std::vector<uint8_t> d = Dib(core);
    Canvas canvas(40, 20);
    const RECT r{0, 0, 40, 20};
    // Success is any positive number here, while DrawThumbnail turns it into exactly 1.
    EXPECT_GT(DrawDIB(d.data(), canvas.dc(), &r, 1), 0);
    // Square, so fitted to 20 by 20 in the middle.
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 3), RGB(0, 0, 255));
    // The picture covers x from 10 to 30, so each DIB pixel becomes a 10 by 10 block. The points
    // 12 and 27 fall in the left and right columns, 3 and 17 in the upper and lower rows.
    EXPECT_EQ(GetPixel(canvas.dc(), 27, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 17), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 27, 17), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Inked().left, 10);
    Stored s(CF_DIB, d);
    Canvas again(40, 20);
    EXPECT_EQ(DrawThumbnail(&s.t, again.dc(), &r), 1);
    EXPECT_EQ(again.Pixels(), canvas.Pixels());
    // Right is less than left, so there is no area to draw into.
    const RECT inverted{10, 10, 5, 20};
    EXPECT_EQ(DrawDIB(d.data(), canvas.dc(), &inverted, 1), 0);
    EXPECT_EQ(DrawDIB(nullptr, canvas.dc(), &r, 1), 0);
    EXPECT_EQ(DrawDIB(d.data(), nullptr, &r, 1), 0);
  }
}

// A DIB thumbnail stored in a drawing file is read back and drawn.  With
// QV_WRITE_SEEDS naming a folder the file is also copied there (the seeds
// of fuzz/seeds/summary_file).
TEST(ThumbnailTest, DibThumbnailThroughAFile) {
  // The file starts without a summary, so the save further down has to add the stream to a drawing
  // that already exists.
  const std::string path = CompoundFile("dib_thumbnail.qvw", "", false);
  Set set;
  ASSERT_EQ(CreateSummaryInfo(&set.p), 0);
  SetSummaryInfoFields1(set.p, "DIB", "", "Ann", "", "", "", "");
  const std::vector<uint8_t> d = Dib(false);
  HGLOBAL block = GlobalAlloc(GHND, d.size());
  std::memcpy(GlobalLock(block), d.data(), d.size());
  GlobalUnlock(block);
  ASSERT_EQ(SetSummaryInfoThumbnail(set.p, CF_DIB, block, static_cast<uint32_t>(d.size()), 0), 0);
  // Freeing the block before the save shows that the set keeps its own copy of the bytes.
  GlobalFree(block);
  IStorage* stg = nullptr;
  ASSERT_EQ(OpenStorageFile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &stg), S_OK);
  ASSERT_EQ(SaveSummaryInfo(stg, set.p), S_OK);
  stg->Release();
  Set back;
  ASSERT_EQ(GetFileSummaryInfo(path.c_str(), &stg, &back.p), S_OK);
  SummaryThumbnail t;
  ASSERT_TRUE(GetSummaryThumbnail(back.p, &t));
  Canvas canvas(20, 40);
  const RECT r{0, 0, 20, 40};
  EXPECT_EQ(DrawThumbnail(&t, canvas.dc(), &r), 1);
  // The square picture covers rows 10 to 30 of the 20 by 40 canvas. This point lies in its upper
  // left block, which is blue, and the next in its lower right, which is green.
  EXPECT_EQ(GetPixel(canvas.dc(), 3, 13), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(canvas.dc(), 17, 27), RGB(0, 255, 0));
  EXPECT_EQ(canvas.Inked().top, 10) << "fitted to 20 by 20, centred";
  stg->Release();
  // The copy is made after the storage is released, so the file is closed by the time it is read.
  if (const char* seeds = std::getenv("QV_WRITE_SEEDS"))
    qvtest::WriteFile(std::string(seeds) + "/dib_thumbnail.qvw", qvtest::ReadFile(path));
}

TEST(ThumbnailTest, RefusedFormatsAndRecordsDrawNothing) {
  const std::vector<uint8_t> picture = Picture16(FilledMetafile(40, 40), 40, 40);
  const RECT r{0, 0, 30, 30};
  // Among these are the text, bitmap and enhanced metafile formats. 0x208 has CF_DIB, 8, in its
  // low byte, yet must not pass for it.
  for (uint32_t format : {0u, 1u, 2u, 14u, 0x208u}) {
    Stored s(format, picture);
    Canvas canvas(30, 30);
    EXPECT_EQ(DrawThumbnail(&s.t, canvas.dc(), &r), 0) << format;
    EXPECT_EQ(canvas.Inked().left, -1) << format;
  }
  // Each of these three spoils one thing in a picture that would otherwise draw: the marker is not
  // -1, the size is 0, or the data pointer is null.
  Stored marker(CF_METAFILEPICT, picture, -2);
  Stored empty(CF_METAFILEPICT, picture);
  empty.t.size = 0;
  Stored no_data(CF_METAFILEPICT, picture);
  no_data.t.data = nullptr;
  Canvas canvas(30, 30);
  EXPECT_EQ(DrawThumbnail(&marker.t, canvas.dc(), &r), 0);
  EXPECT_EQ(DrawThumbnail(&empty.t, canvas.dc(), &r), 0);
  EXPECT_EQ(DrawThumbnail(&no_data.t, canvas.dc(), &r), 0);
  EXPECT_EQ(DrawThumbnail(nullptr, canvas.dc(), &r), 0);
  EXPECT_EQ(canvas.Inked().left, -1);
}

// Pictures from another program's file: each damage draws nothing.
TEST(ThumbnailTest, DamagedPicturesDrawNothing) {
  const std::vector<uint8_t> bits = FilledMetafile(40, 40);
  const std::vector<uint8_t> good = Picture16(bits, 40, 40);
  // Overwrites one 16-bit word in a fresh copy of the good picture, so each case has a single
  // fault. Offsets count from the picture head, which is 8 bytes, so 8 + n is byte n of the
  // metafile header.
  auto changed = [&](size_t at, uint16_t value) {
    std::vector<uint8_t> p = good;
    std::memcpy(p.data() + at, &value, 2);
    return p;
  };
  // The first record after the header (byte 8 + 18) and the metafile's
  // object count (header word 5).
  const size_t first = 8 + 18;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The size claimed for the picture, which may be less than the bytes present. Taking off 6
    // removes the end record, 8 + 18 leaves no records, and 12 leaves only 4 of the 18 header
    // bytes.
    size_t size;  // the record's size
  } cases[] = {
      {"cut short", good, good.size() - 6},
      {"header only", good, 8 + 18},
      {"no room for the header", good, 12},
      {"total past the bytes", changed(8 + 6, 0x7FFF), good.size()},
      {"disk metafile", changed(8, 2), good.size()},
      {"header of 8 words", changed(8 + 2, 8), good.size()},
      {"version 0x200", changed(8 + 4, 0x200), good.size()},
      {"record of two words", changed(first, 2), good.size()},
      {"record past the end", changed(first, 0x4000), good.size()},
      {"no objects in the table", changed(8 + 10, 0), good.size()},
      {"zero width", changed(2, 0), good.size()},
      {"negative height", changed(4, 0xFFF0), good.size()},
  };
  // Counted after the test pictures are built and before the first drawing. Each canvas is gone
  // again when its check returns, so any difference at the end comes from a drawing call that
  // failed to clean up.
  const int64_t objects = qv::gdi::LiveObjectCount();
  auto expect_nothing_drawn = [](uint32_t format, const std::vector<uint8_t>& bytes, size_t size, const char* what) {
    Stored s(format, bytes);
    // Only the stated size shrinks; the bytes behind it stay in memory, so drawing must go by the
    // size it is told.
    s.t.size = static_cast<uint32_t>(size);
    Canvas canvas(30, 30);
    const RECT r{0, 0, 30, 30};
    EXPECT_EQ(DrawThumbnail(&s.t, canvas.dc(), &r), 0) << what;
    EXPECT_EQ(canvas.Inked().left, -1) << what;
  };
  for (const Case& c : cases) expect_nothing_drawn(CF_METAFILEPICT, c.bytes, c.size, c.what);
  // DIBs: a colour table or rows past the bytes, fields out of range.
  const std::vector<uint8_t> dib = Dib(false);
  // Writes 32 bits at a time, so offset 12 covers two fields: 0x00030001 keeps one plane and sets
  // the bit count to 3. At offset 32, 17 colours are one more than 4 bits can index.
  auto dib_changed = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> d = dib;
    std::memcpy(d.data() + at, &value, 4);
    return d;
  };
  struct DibCase {
    const char* what;
    std::vector<uint8_t> bytes;
    // Of the 64 bytes, 40 + 8 leaves room for two of the four colours, and 20 ends halfway through
    // the header.
    size_t size;
  } dibs[] = {
      {"rows cut short", dib, dib.size() - 1},
      {"colour table cut short", dib, 40 + 8},
      {"header cut short", dib, 20},
      {"header size unknown", dib_changed(0, 44), dib.size()},
      {"colours beyond the bit count", dib_changed(32, 17), dib.size()},
      {"huge width", dib_changed(4, 0x10000000), dib.size()},
      {"bit count 3", dib_changed(12, 0x00030001), dib.size()},
  };
  for (const DibCase& c : dibs) expect_nothing_drawn(CF_DIB, c.bytes, c.size, c.what);
  EXPECT_EQ(qv::gdi::LiveObjectCount(), objects) << "no object is left behind";
}

TEST(ThumbnailTest, BitmapFromAPictureOnWhite) {
  EXPECT_EQ(CreateBitmapFromMetaFilePict(nullptr, SIZE{10, 10}), nullptr);
  const std::vector<uint8_t> p = Picture16(FilledMetafile(200, 100), 200, 100);
  // The 2:1 picture fits the 40 by 40 bitmap as 40 by 20, in rows 10 to 30. Its red quarter covers
  // x 0 to 20 and y 10 to 20, which is where the points below are taken from.
  HBITMAP bitmap = CreateBitmapFromMetaFilePict(p.data(), SIZE{40, 40});
  ASSERT_NE(bitmap, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  EXPECT_EQ(GetPixel(mem, 20, 5), RGB(255, 255, 255)) << "white above the fitted picture";
  EXPECT_EQ(GetPixel(mem, 5, 15), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 35, 25), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 20, 35), RGB(255, 255, 255)) << "white below";
  // The bitmap has to leave the DC before it can be deleted, and deleting it is the caller's job.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
}

}  // namespace
