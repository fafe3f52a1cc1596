// The views section (each view's camera, name and world extents) and the
// links section (subject id as the name, associate id as the datum).
#include <cmath>
#include <cstring>

#include "table_sections.h"

namespace qvw {

namespace {

// Writes and reads two table bodies of the same shape: a count, then that many entries of tagged
// items. The writers take the count from the table and pad with empty entries if the iteration
// yields fewer, because the readers expect exactly the announced number. A view is read into a new
// viewport that its extents item completes, then stored under its name; a link is a fixed pair of
// name and value. Bad input returns the section's own error code, and a negative ProgressStep
// result stops any of the loops.
constexpr uint8_t kViews = kSectionViews;
constexpr uint8_t kLinks = kSectionLinks;
constexpr int32_t kViewsError = SectionReadError(kSectionViews);
constexpr int32_t kLinksError = SectionReadError(kSectionLinks);
// Both z bounds have to be this close to zero, not just to each other: a box lying at z = 5 is
// still written as 3D.
constexpr double kFlatZ = 1e-7;
constexpr int kCameraValues = 9;

// Nothing in the real list records which width was used, so reading needs the same setting as
// writing.
bool FullPrecision(const NativeFileContext& c) { return (c.settings & kSettingFullPrecision) != 0; }

void WriteReal(NativeFileContext& c, double v) {
  if (FullPrecision(c))
    c.archive->WriteDouble(v);
  else
    c.archive->WriteFloat(static_cast<float>(v));
}
double ReadReal(NativeFileContext& c) {
  return FullPrecision(c) ? c.archive->ReadDouble() : static_cast<double>(c.archive->ReadFloat());
}

// Tag 3: the camera of a view, or false for a bad item.
bool ReadCamera(NativeFileContext& c, Viewport* viewport) {
  NativeArchive& a = *c.archive;
  if (a.ReadItemType() != kTypeShort) return false;
  int16_t projection = a.ReadShort();
  if (a.ReadItemType() != kTypeRealList) return false;
  uint8_t n = a.ReadByte();
  double v[kCameraValues] = {};
  Camera* camera = CameraNewEx();
  if (!camera) return false;
  // Loads the new camera's own values first, so a short list changes only what it holds: with n =
  // 6 the position and the point come from the file and the up vector stays as created.
  v[0] = CameraGetPositionX(camera), v[1] = CameraGetPositionY(camera), v[2] = CameraGetPositionZ(camera);
  v[3] = CameraGetPointX(camera), v[4] = CameraGetPointY(camera), v[5] = CameraGetPointZ(camera);
  v[6] = CameraGetUpX(camera), v[7] = CameraGetUpY(camera), v[8] = CameraGetUpZ(camera);
  // Values past the ninth are read and discarded, which keeps the stream at the next item.
  for (int i = 0; i < n; ++i) {
    double x = ReadReal(c);
    if (i < kCameraValues) v[i] = x;
  }
  // Until ViewportSetCamera the camera belongs to this function, so each failure exit has to
  // dispose of it.
  if (!a.IsGood()) {
    CameraDispose(&camera);
    return false;
  }
  VertexRecord* eye = VertexNewEx(v[0], v[1], v[2]);
  VertexRecord* target = VertexNewEx(v[3], v[4], v[5]);
  VertexRecord* up = VertexNewEx(v[6], v[7], v[8]);
  bool made = eye && target && up;
  if (made) CameraSetParameters(camera, eye, target, up);
  VertexDispose(&eye);
  VertexDispose(&target);
  VertexDispose(&up);
  if (!made) {
    CameraDispose(&camera);
    return false;
  }
  CameraSetProjection(camera, projection);
  // The viewport takes the camera and matrix over without freeing theirs.
  Camera* old_camera = ViewportGetCamera(viewport);
  // The old camera was fetched beforehand; after this call the viewport no longer leads to it. The
  // matrix below is swapped in the same order.
  ViewportSetCamera(viewport, camera);
  CameraDispose(&old_camera);
  if (Matrix* m = CameraGetMatrix(camera)) {
    Matrix* old = ViewportGetMatrix(viewport);
    ViewportSetMatrix(viewport, m);
    MatrixDispose(&old);
  }
  return true;
}

}  // namespace

int32_t WriteViewsSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* views = ViewGetHandle(c.drawing);
  // With this setting on and no symbol form, views are written without their camera item.
  const bool file30 = (c.settings & kSettingFile30) && !IsSymbolForm(c.settings);
  int32_t count = views ? TableCount(views) : 0;
  a.WriteLong(count);
  ProgressBegin(c, SavingString(kViews), count, kTableThreshold);
  // Returns only after the count of 0 is written, which the reader needs even when there is no
  // table.
  if (!views) return 0;
  int32_t position = 0;
  uintptr_t it = 0;
  // The position test keeps a table that yields more entries than it counted from exceeding the
  // announced number.
  for (uint16_t id = TableEntryFirst(views, &it); id != 0 && position < count; id = TableEntryNext(views, &it)) {
    auto* viewport = reinterpret_cast<Viewport*>(TableEntryGetData(views, id));
    Camera* camera = viewport ? ViewportGetCamera(viewport) : nullptr;
    if (!file30 && camera) {
      a.WriteItemTag(kViews, 3);
      a.WriteItemType(kTypeShort);
      a.WriteShort(CameraGetProjection(camera));
      a.WriteItemType(kTypeRealList);
      a.WriteByte(kCameraValues);
      for (double v : {CameraGetPositionX(camera), CameraGetPositionY(camera), CameraGetPositionZ(camera),
                       CameraGetPointX(camera), CameraGetPointY(camera), CameraGetPointZ(camera),
                       CameraGetUpX(camera), CameraGetUpY(camera), CameraGetUpZ(camera)})
        WriteReal(c, v);
    }
    char name[128] = {};
    TableEntryGetName(views, id, name, sizeof name);
    a.WriteItemTag(kViews, 1);
    a.WriteItemType(kTypeString);
    a.WriteString(name);
    float box[6] = {};
    // Without a viewport the box stays zero, which counts as flat and writes four zeros.
    if (viewport) ExtentsGetBounds(ViewportGetExtents(viewport), box);
    const bool flat = std::fabs(box[4]) <= kFlatZ && std::fabs(box[5]) <= kFlatZ;
    a.WriteItemTag(kViews, 2);
    a.WriteItemType(flat ? kTypeExtents2D : kTypeExtents3D);
    // The values come in pairs per axis, z last, so stopping after four drops only z.
    for (int i = 0; i < (flat ? 4 : 6); ++i) a.WriteFloat(box[i]);
    int32_t r = ProgressStep(c, ++position, kTableThreshold);
    if (r < 0) return r;
  }
  // A table that listed fewer views than it counted still reads back.
  for (; position < count; ++position) {
    a.WriteItemTag(kViews, 1);
    a.WriteItemType(kTypeString);
    a.WriteString("");
    a.WriteItemTag(kViews, 2);
    a.WriteItemType(kTypeExtents2D);
    for (int i = 0; i < 4; ++i) a.WriteFloat(0);
  }
  return 0;
}

int32_t ReadViewsSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* views = ViewGetHandle(c.drawing);
  int32_t count = a.ReadLong();
  if (!a.IsGood() || count < 0) return kViewsError;
  ProgressBegin(c, LoadingString(kViews), count, kTableThreshold);
  for (int32_t i = 0; i < count; ++i) {
    Viewport* viewport = ViewportNewEx();
    if (!viewport) return kResultNoScratchVertex;
    char name[128] = {};
    bool ok = true;
    // Name and camera may come in either order, but the extents item ends the view; anything after
    // it is taken as part of the next one. A view with no name item keeps an empty name.
    for (bool done = false; ok && !done;) {
      uint8_t tag = a.ReadItemTag(kViews);
      if (!a.IsGood()) {
        ok = false;
        break;
      }
      switch (tag) {
        case 1:
          ok = a.ReadItemType() == kTypeString;
          if (ok) a.ReadString(name, sizeof name);
          break;
        case 2: {
          uint8_t type = a.ReadItemType();
          if (type != kTypeExtents2D && type != kTypeExtents3D) {
            ok = false;
            // Leaves only the switch; the cleared ok is what ends the loop.
            break;
          }
          float b[6] = {};
          for (int k = 0; k < (type == kTypeExtents2D ? 4 : 6); ++k) b[k] = a.ReadFloat();
          Extents* e = ExtentsNewEx();
          if (!e) {
            ok = false;
            break;
          }
          ExtentsSetDirty(e, 0);
          // Reorders the per-axis pairs into one corner, values 0, 2, 4, and the other, values 1,
          // 3, 5. For 2D extents both z values remain 0.
          ExtentsSet(e, b[0], b[2], b[4], b[1], b[3], b[5]);
          ExtentsCopyFrom(ViewportGetExtents(viewport), e);
          ExtentsDispose(&e);
          done = true;
          break;
        }
        case 3:
          ok = ReadCamera(c, viewport);
          break;
        default:
          ok = false;
          break;
      }
      // Also catches extents that were cut short: done is already set then, but the cleared ok
      // still rejects the view.
      if (!a.IsGood()) ok = false;
    }
    if (!ok) {
      ViewportDispose(&viewport);
      return kViewsError;
    }
    ViewportSetModelSpace(viewport, 1);
    ViewportSetPaperSpace(viewport, 0);
    // Without a table the view is still parsed in full and then dropped, so the following views
    // can be read.
    if (views) {
      uintptr_t it = 0;
      uint16_t id = TableEntryGetIDFirst(views, &it, name);
      // A name already in the table gets its viewport replaced instead of a second entry.
      if (id != 0)
        ViewSetViewport(c.drawing, id, viewport);
      else
        ViewNew(c.drawing, name, viewport);
    }
    ViewportDispose(&viewport);
    int32_t r = ProgressStep(c, i + 1, kTableThreshold);
    if (r < 0) return r;
  }
  return 0;
}

int32_t WriteLinksSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* links = DrawingGetTable(c.drawing, "_Links_");
  int32_t count = links ? TableCount(links) : 0;
  a.WriteLong(count);
  ProgressBegin(c, SavingString(kLinks), count, kTableThreshold);
  int32_t position = 0;
  uintptr_t it = 0;
  // Without a table both count and id are 0, so neither this loop nor the padding loop runs.
  for (uint16_t id = links ? TableEntryFirst(links, &it) : 0; id != 0 && position < count;
       id = TableEntryNext(links, &it)) {
    char name[32] = {};
    TableEntryGetName(links, id, name, sizeof name);
    a.WriteItemTag(kLinks, 1);
    a.WriteItemType(kTypeString);
    a.WriteString(name);
    a.WriteItemTag(kLinks, 2);
    a.WriteItemType(kTypeLong);
    a.WriteLong(static_cast<int32_t>(TableEntryGetData(links, id)));
    int32_t r = ProgressStep(c, ++position, kTableThreshold);
    if (r < 0) return r;
  }
  // Fills up to the announced count with an empty name and value 0, since the reader demands both
  // items for each link.
  for (; position < count; ++position) {
    a.WriteItemTag(kLinks, 1);
    a.WriteItemType(kTypeString);
    a.WriteString("");
    a.WriteItemTag(kLinks, 2);
    a.WriteItemType(kTypeLong);
    a.WriteLong(0);
  }
  return 0;
}

int32_t ReadLinksSection(NativeFileContext& c) {
  NativeArchive& a = *c.archive;
  TableRecord* links = DrawingGetTable(c.drawing, "_Links_");
  int32_t count = a.ReadLong();
  if (!a.IsGood() || count < 0) return kLinksError;
  ProgressBegin(c, LoadingString(kLinks), count, kTableThreshold);
  for (int32_t i = 0; i < count; ++i) {
    char name[32] = {};
    // The order is fixed here, unlike in views: tag 1 has to come first and tag 2 second.
    if (a.ReadItemTag(kLinks) != 1 || a.ReadItemType() != kTypeString) return kLinksError;
    a.ReadString(name, sizeof name);
    if (a.ReadItemTag(kLinks) != 2 || a.ReadItemType() != kTypeLong) return kLinksError;
    int32_t value = a.ReadLong();
    if (!a.IsGood()) return kLinksError;
    // Created at the first link read, so a section with count 0 adds no table.
    if (!links) links = LinkTableNew(c.drawing);
    if (links) {
      uintptr_t it = 0;
      uint16_t id = TableEntryGetIDFirst(links, &it, name);
      // A table with unique names has the value overwritten. Otherwise one name may hold several
      // values, and only an identical pair is skipped: with 5 and 7 stored under a name, reading 7
      // changes nothing and reading 9 adds an entry.
      if (id != 0 && (TableGetFlags(links) & TABLE_UNIQUE_NAMES)) {
        TableEntrySetData(links, id, value);
      } else {
        while (id != 0 && TableEntryGetData(links, id) != value) id = TableEntryGetIDNext(links, &it, name);
        // Zero means that the search ran out of entries with this name, or that there were none.
        if (id == 0) TableEntryNew(links, name, value);
      }
    }
    int32_t r = ProgressStep(c, i + 1, kTableThreshold);
    if (r < 0) return r;
  }
  return 0;
}

}  // namespace qvw
