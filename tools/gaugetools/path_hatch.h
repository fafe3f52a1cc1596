// CPathHatchDragger: the boundary path built from typed vertices and picked
// graphics (cut where they cross), and the hatch committed on it.  It is
// also the base of the distance, angle and area tools, which replace the
// finishing step.
#pragma once

#include <functional>
#include <vector>

#include "graphic_dragger.h"
#include "path_geometry.h"

namespace qv::tools {

class CPathHatchDragger : public CGraphicDragger {
 public:
  CPathHatchDragger();
  ~CPathHatchDragger() override;

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t drag(VertexRecord* point, int32_t flags) override;
  int32_t cancancel() override;
  int32_t cancel() override;
  int32_t onenter() override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  VertexRecord* getORTHOOrigin() override;
  int32_t getpromptID() override;
  int32_t getHelpID() override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  void draw() override;
  void erase() override;
  const TreeDescriptor* GetDefaultTreeDescriptor() override;
  GraphicRecord* GetLocalTree(DrawingRecord* drawing) override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;

  // Added operations, in slot order.
  virtual void ClearPath();
  virtual int32_t MakeRubberLine();
  virtual int32_t IsPathClosed();
  virtual int32_t FinishPath();
  virtual int32_t AfterFinish(int32_t flag);

  // Read by the tests.
  const std::vector<GraphicRecord*>& pieces() const { return pieces_; }
  const std::vector<GraphicRecord*>& twins() const { return twins_; }
  int32_t by_entity() const { return by_entity_; }
  int32_t last_piece_mode() const { return last_mode_; }
  GraphicRecord* rubber_line() const { return rubber_; }
  // The path's start and end, false when it has none.
  bool PathStart(PathPoint* out);
  bool PathEnd(PathPoint* out);
  int32_t TotalVertices();

 protected:
  // Draws the path container (mode 0 draws, 3 invalidates).
  void DrawPath(int32_t mode);
  void DrawRubber();
  void ApplyPathPen(GraphicRecord* g);
  // Whether the last piece carries "Segment".
  bool LastIsSegment();
  // The pick of step 3 into picked_ / picked_point_; false when nothing usable is hit.
  bool PickGraphic(const PathPoint& p);
  // Appends a piece and its twin (the piece itself when twin is null: a copy is made).
  bool AppendPiece(GraphicRecord* piece, GraphicRecord* twin, const PathPoint* free_end);
  bool AppendSegmentLine(const PathPoint& from, const PathPoint& to);
  bool AddTypedVertex(const PathPoint& p);
  bool CutPieceAt(size_t index, const PathPoint& p);
  // The picked graphic cut between two of its points.
  bool CutBetween(GraphicRecord* g, const PathPoint& from, const PathPoint& to);
  bool TurnLonePiece(const PathPoint& towards);
  bool JoinByLine(GraphicRecord* picked, const PathPoint& clicked);
  bool NearestIntersection(GraphicRecord* twin, GraphicRecord* picked, const PathPoint& clicked, PathPoint* out);
  bool StepBack();
  int32_t CloseItem();
  // Beep, finish and restart when the path is closed; the after-finish answer.
  int32_t CheckClosed(int32_t honour_after);
  void Refuse();

  VertexRecord* current_ = nullptr;
  GraphicRecord* trace_ = nullptr;
  VertexRecord* candidate_ = nullptr;
  double best_ = 1e38;
  int32_t found_ = 0;
  int32_t last_mode_ = 0;
  int32_t by_entity_ = 0;
  GraphicRecord* rubber_ = nullptr;
  GraphicRecord* picked_ = nullptr;
  VertexRecord* picked_point_ = nullptr;
  GraphicRecord* picked_hit_ = nullptr;  // the top-level graphic of the last pick
  int32_t path_empty_ = 1;
  int32_t finished_ = 0;
  double last_length_ = 0;
  int32_t message_id_ = 28975;
  int32_t menu_walk_ = 0;
  std::vector<GraphicRecord*> pieces_;
  std::vector<GraphicRecord*> twins_;
};

// The flags of every vertex the path writes: the defaults, the segment to
// the vertex drawn.
constexpr uint32_t kPathVertexFlags = VERTEX_FLAGS_DEFAULT | 0x1;

// Reads a vertex graphic's vertices, writes them back, and an arc's sweep.
PathPoints ReadPathPoints(GraphicRecord* g);
bool WritePathPoints(GraphicRecord* g, const PathPoints& pts);
bool WritePathPoints(GraphicRecord* g, const PathPoint* first, size_t count);
// A copy of a piece's geometry and styles (a new vertex graphic or arc).
GraphicRecord* ClonePiece(GraphicRecord* g);
// The two ends of a piece; false for a piece without ends.
bool PieceEnds(GraphicRecord* g, PathPoint* first, PathPoint* last);
// The distance in x and y from the point to the piece, -1 when it has none.
double DistanceToPiece(GraphicRecord* g, const PathPoint& p);
// Every crossing of two pieces (polylines by their segments, circular arcs
// with segments), reported to the callback.
void ForEachCrossing(GraphicRecord* a, GraphicRecord* b, const std::function<void(const PathPoint&)>& report);

}  // namespace qv::tools
