// Region fills (META_PAINTREGION, META_FILLREGION): a region object's scans
// are traced into closed outlines by builders, one per run of overlapping
// intervals down the scans, each with a column per interval it carries.
// Builders and columns are made as intervals claim them (a builder has at
// most as many columns as the widest scan has intervals), and overlaps are found through sorted
// indexes, so a wide region costs about its own size.
#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "wmf_reader.h"

namespace wmf {

namespace {

struct Interval {
  int16_t l, r;
  int32_t lo() const { return std::min(l, r); }
  int32_t hi() const { return std::max(l, r); }
};

// An interval and a column (cl, cr) overlap when they touch.
bool Overlap(const Interval& i, int32_t cl, int32_t cr) { return i.hi() >= cl && cr >= i.lo(); }

struct Scan {
  int16_t top, bottom;
  std::vector<Interval> intervals;
};

struct Column {
  bool active = false;
  int16_t l = -32000, r = 32000;
};

struct Point {
  int16_t x, y;
};

struct Builder {
  bool in_use = false;
  std::vector<Point> points;
  std::vector<Column> columns;
};

// Columns (cl, cr) sorted by cl with a tree of the largest cr, to list the
// columns that overlap an interval: cl <= its high end and cr >= its low end.
class ColumnIndex {
 public:
  struct Entry {
    int32_t cl, cr;
    int32_t builder, column;
  };
  void Build(std::vector<Entry> entries) {
    entries_ = std::move(entries);
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.cl < b.cl; });
    size_ = 1;
    while (size_ < entries_.size()) size_ *= 2;
    tree_.assign(2 * size_, INT32_MIN);
    for (size_t i = 0; i < entries_.size(); ++i) tree_[size_ + i] = entries_[i].cr;
    for (size_t i = size_ - 1; i >= 1; --i) tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);
  }
  // Calls `found` for every column overlapping the interval.
  template <class F>
  void Overlapping(const Interval& iv, F&& found) const {
    if (entries_.empty()) return;
    const int32_t hi = iv.hi();
    const size_t end = static_cast<size_t>(
        std::upper_bound(entries_.begin(), entries_.end(), hi, [](int32_t v, const Entry& e) { return v < e.cl; }) -
        entries_.begin());
    Walk(1, 0, size_, end, iv.lo(), found);
  }
  // True when some column overlaps the interval.
  bool Any(const Interval& iv) const {
    bool any = false;
    Overlapping(iv, [&](const Entry&) { any = true; return false; });
    return any;
  }

 private:
  // Visits the leaves below `node` (covering [from, to)) that lie before
  // `end` and have cr >= lo; stops when `found` answers false.
  template <class F>
  bool Walk(size_t node, size_t from, size_t to, size_t end, int32_t lo, F& found) const {
    if (from >= end || tree_[node] < lo) return true;
    if (to - from == 1) return found(entries_[from]) != false;
    const size_t mid = (from + to) / 2;
    return Walk(2 * node, from, mid, end, lo, found) && Walk(2 * node + 1, mid, to, end, lo, found);
  }
  std::vector<Entry> entries_;
  std::vector<int32_t> tree_;
  size_t size_ = 1;
};

// The intervals of one scan sorted by their low end, with the running
// largest high end: does a column overlap any of them.
class IntervalIndex {
 public:
  explicit IntervalIndex(const std::vector<Interval>& intervals) {
    for (const Interval& i : intervals) lo_.emplace_back(i.lo(), i.hi());
    std::sort(lo_.begin(), lo_.end());
    int32_t most = INT32_MIN;
    for (auto& [lo, hi] : lo_) most = std::max(most, hi), hi = most;
  }
  bool Any(int32_t cl, int32_t cr) const {
    auto it = std::upper_bound(lo_.begin(), lo_.end(), std::make_pair(cr, INT32_MAX));
    return it != lo_.begin() && std::prev(it)->second >= cl;
  }

 private:
  std::vector<std::pair<int32_t, int32_t>> lo_;
};

// The prefix maximum over 16-bit keys, for columns started in this scan.
class StartedColumns {
 public:
  StartedColumns() : tree_(65537, INT32_MIN) {}
  void Add(int32_t cl, int32_t cr) {
    for (size_t i = static_cast<size_t>(cl + 32769); i < tree_.size(); i += i & (~i + 1)) {
      if (tree_[i] == INT32_MIN) touched_.push_back(i);
      tree_[i] = std::max(tree_[i], cr);
    }
  }
  // True when a column with cl <= hi has cr >= lo.
  bool Any(int32_t lo, int32_t hi) const {
    int32_t most = INT32_MIN;
    for (size_t i = static_cast<size_t>(hi + 32769); i > 0; i -= i & (~i + 1)) most = std::max(most, tree_[i]);
    return most >= lo;
  }
  void Clear() {
    for (size_t i : touched_) tree_[i] = INT32_MIN;
    touched_.clear();
  }

 private:
  std::vector<int32_t> tree_;
  std::vector<size_t> touched_;
};

class RegionTracer {
 public:
  RegionTracer(WmfReader* reader, size_t most) : reader_(reader), most_(most) {}

  void Trace(const std::vector<Scan>& scans) {
    int32_t prev_bottom = scans.front().top;
    for (const Scan& s : scans) {
      if (s.top > prev_bottom) EmitAll();
      Start(s);
      const IntervalIndex index(s.intervals);
      for (int32_t k : std::vector<int32_t>(in_use_.begin(), in_use_.end())) {
        bool overlaps = false;
        for (const Column& c : builders_[static_cast<size_t>(k)].columns)
          if (c.active && index.Any(c.l, c.r)) {
            overlaps = true;
            break;
          }
        if (!overlaps) Emit(k);
      }
      Extend(s);
      prev_bottom = s.bottom;
    }
    EmitAll();
  }

 private:
  // The lowest builder not in use, made when every one is.  (With only as
  // many builders as the widest scan has intervals, an interval starting a
  // new run while the runs that end on its scan still hold theirs would be
  // lost.)
  int32_t FreeBuilder() {
    if (!free_.empty()) return *free_.begin();
    builders_.emplace_back();
    free_.insert(static_cast<int32_t>(builders_.size() - 1));
    return static_cast<int32_t>(builders_.size() - 1);
  }

  std::vector<ColumnIndex::Entry> ActiveColumns() const {
    std::vector<ColumnIndex::Entry> out;
    for (int32_t k : in_use_) {
      const auto& cols = builders_[static_cast<size_t>(k)].columns;
      for (size_t c = 0; c < cols.size(); ++c)
        if (cols[c].active) out.push_back({cols[c].l, cols[c].r, k, static_cast<int32_t>(c)});
    }
    return out;
  }

  void Start(const Scan& s) {
    ColumnIndex before;
    before.Build(ActiveColumns());
    for (const Interval& iv : s.intervals) {
      if (before.Any(iv) || started_.Any(iv.lo(), iv.hi())) continue;
      const int32_t k = FreeBuilder();
      Builder& b = builders_[static_cast<size_t>(k)];
      free_.erase(k);
      in_use_.insert(k);
      b.in_use = true;
      b.points.clear();
      b.columns.assign(1, Column{true, iv.l, iv.r});
      started_.Add(iv.l, iv.r);
    }
    started_.Clear();
  }

  void Extend(const Scan& s) {
    // The column pairs as they were before this scan.
    ColumnIndex copied;
    copied.Build(ActiveColumns());
    struct Late {
      int32_t builder, column;
    };
    std::vector<Late> late;  // columns first made active during this scan
    std::unordered_set<uint64_t> claimed;
    auto key = [](int32_t k, int32_t c) { return (static_cast<uint64_t>(k) << 32) | static_cast<uint32_t>(c); };
    std::vector<std::pair<int32_t, std::pair<int32_t, ColumnIndex::Entry>>> matches;
    for (const Interval& iv : s.intervals) {
      matches.clear();
      auto take = [&](int32_t k, int32_t c, const ColumnIndex::Entry& pair) {
        const Builder& b = builders_[static_cast<size_t>(k)];
        if (!b.in_use || !b.columns[static_cast<size_t>(c)].active) return;
        matches.push_back({k, {c, pair}});
      };
      copied.Overlapping(iv, [&](const ColumnIndex::Entry& e) {
        take(e.builder, e.column, e);
        return true;
      });
      for (const Late& l : late)
        if (Overlap(iv, -32000, 32000)) take(l.builder, l.column, {-32000, 32000, l.builder, l.column});
      if (matches.empty()) continue;
      // Per builder its first matching column, builders in order.
      std::sort(matches.begin(), matches.end(),
                [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second.first < b.second.first; });
      const int32_t a = matches.front().first;
      int32_t column = matches.front().second.first;
      Builder& first = builders_[static_cast<size_t>(a)];
      if (claimed.count(key(a, column))) {
        int32_t free_column = -1;
        for (size_t c = 0; c < first.columns.size(); ++c)
          if (!first.columns[c].active) {
            free_column = static_cast<int32_t>(c);
            break;
          }
        if (free_column < 0 && first.columns.size() < most_) {
          first.columns.emplace_back();
          free_column = static_cast<int32_t>(first.columns.size() - 1);
        }
        // A builder whose columns are all active shares the matched one.
        if (free_column >= 0) {
          column = free_column;
          late.push_back({a, column});
        }
      }
      Insert(first, iv, s);
      first.columns[static_cast<size_t>(column)] = Column{true, iv.l, iv.r};
      claimed.insert(key(a, column));
      int32_t previous = a;
      for (const auto& m : matches) {
        if (m.first == previous) continue;
        previous = m.first;
        Merge(builders_[static_cast<size_t>(a)], builders_[static_cast<size_t>(m.first)], m.second.second.cl,
              m.second.second.cr, s.top);
      }
    }
  }

  static void Insert(Builder& b, const Interval& iv, const Scan& s) {
    auto& pts = b.points;
    size_t p = 1;
    for (size_t i = 3; i < pts.size(); ++i)
      if (pts[i].y == s.bottom) {
        p = i;
        break;
      }
    if (p == 1) {
      pts.insert(pts.begin(), {Point{iv.l, s.bottom}, Point{iv.l, s.top}});
      pts.push_back(Point{iv.r, s.top});
      pts.push_back(Point{iv.r, s.bottom});
    } else {
      pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(p - 1),
                 {Point{iv.r, s.top}, Point{iv.r, s.bottom}, Point{iv.l, s.bottom}, Point{iv.l, s.top}});
    }
  }

  static void Merge(Builder& a, Builder& k, int32_t cl, int32_t cr, int16_t top) {
    size_t q = 0;
    for (size_t i = 1; i < a.points.size(); ++i) {
      if (a.points[i].y != top) continue;
      const int32_t x = a.points[i].x;
      if (cl < x && cr < x) {
        q = i - 1;
        break;
      }
      if (x < cl && x < cr) q = i;
    }
    const size_t at = a.points.empty() ? 0 : q + 1;
    a.points.insert(a.points.begin() + static_cast<std::ptrdiff_t>(at), k.points.begin(), k.points.end());
    k.points.clear();
    for (Column& c : k.columns) c.active = false;
  }

  void Emit(int32_t k) {
    Builder& b = builders_[static_cast<size_t>(k)];
    std::vector<int16_t> flat;
    flat.reserve(2 * b.points.size());
    for (const Point& p : b.points) flat.push_back(p.x), flat.push_back(p.y);
    reader_->EmitOutline(flat);
    b = Builder{};
    in_use_.erase(k);
    free_.insert(k);
  }

  void EmitAll() {
    while (!in_use_.empty()) Emit(*in_use_.begin());
  }

  WmfReader* reader_;
  size_t most_;
  std::vector<Builder> builders_;
  std::set<int32_t> free_, in_use_;
  StartedColumns started_;
};

}  // namespace

// One traced outline: every point pen-up, closed by its first point.
void WmfReader::EmitOutline(const std::vector<int16_t>& points) {
  CompletePath();
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) return;
  constexpr uint32_t kPenUp = VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN;
  auto append = [&](int16_t x, int16_t y) {
    if (VertexRecord* v = VertexNewEx(X(x), Y(y), 0)) {
      prVertexSetFlags(v, kPenUp);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
  };
  for (size_t i = 0; i + 1 < points.size(); i += 2) append(points[i], points[i + 1]);
  if (points.size() >= 2) append(points[0], points[1]);
  GraphicSetClosed(g, 1);
  AddToHolder(&g);
}

// The region object's scans, each checked against its data: -3 when one
// lies outside; the scans stop before one whose trailing count differs.
int32_t WmfReader::FillRegion(uint16_t region) {
  const Object* o = ObjectOf(region, kCreateRegion);
  if (!o) return 1;
  CompletePath();
  const Bytes d(o->data.data(), o->data.size());
  // The region's own size word holds the low 16 bits of its size.
  if (d.UWord(4) != (o->bytes & 0xFFFFu)) return kLoadError;
  std::vector<Scan> scans;
  size_t most = 0;
  uint64_t at = 22;
  for (uint16_t i = 0; i < d.UWord(5); ++i) {
    if (!d.Has(at, 6)) return kReadError;
    const uint16_t count = d.U16(static_cast<size_t>(at));
    if (!d.Has(at, 2ull * (4 + count))) return kReadError;
    const size_t base = static_cast<size_t>(at);
    if (d.U16(base + 2 * (3 + static_cast<size_t>(count))) != count) break;
    Scan s{d.S16(base + 2), d.S16(base + 4), {}};
    for (size_t j = 0; j + 1 < count; j += 2) s.intervals.push_back({d.S16(base + 6 + 2 * j), d.S16(base + 8 + 2 * j)});
    most = std::max(most, s.intervals.size());
    scans.push_back(std::move(s));
    at += 2ull * (4 + count);
  }
  if (scans.empty() || most == 0) return 1;
  RegionTracer(this, most).Trace(scans);
  return 1;
}

// META_FILLREGION: the region filled with the named brush, the current
// brush given back after it.  A brush index naming no brush draws nothing.
int32_t WmfReader::FillRegionWith(uint16_t region, uint16_t brush) {
  const Object* b = ObjectOf(brush, kCreateBrushIndirect);
  if (!b) return 1;
  const int16_t style = brush_style_;
  const int32_t color = brush_color_;
  int32_t result = SelectBrush(Bytes(b->data.data(), b->data.size()));
  if (result >= 0) result = FillRegion(region);
  brush_style_ = style;
  brush_color_ = color;
  return result;
}

}  // namespace wmf
