// Links: associative ties between a subject graphic (the geometry) and an
// associate graphic (a dimension) kept in the drawing's "_Links_" table by
// graphic id.  When a subject is edited, its associates follow.  Every
// export answers 0 or does nothing for a drawing without link table.
#pragma once

#include "modlx/api.h"

MODLX_API TableRecord* MODLX_CALL LinkTableNew(DrawingRecord* drawing);
MODLX_API void MODLX_CALL LinkTableDispose(DrawingRecord* drawing);
// The link's id: an existing one between the two, else a new one; 0 when
// a graphic or the table is missing.
MODLX_API uint16_t MODLX_CALL LinkNew(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate);
MODLX_API int32_t MODLX_CALL LinkDelete(DrawingRecord* drawing, uint16_t link);
MODLX_API void MODLX_CALL LinkUpdateGraphicFlags(DrawingRecord* drawing, GraphicRecord* graphic);
// The first (next) link whose subject and associate match (0 matches
// any); 0 at the end.
MODLX_API uint16_t MODLX_CALL LinkGetFirst(DrawingRecord* drawing, uintptr_t* iterator, GraphicRecord* subject,
                                           GraphicRecord* associate);
MODLX_API uint16_t MODLX_CALL LinkGetNext(DrawingRecord* drawing, uintptr_t* iterator, GraphicRecord* subject,
                                          GraphicRecord* associate);
MODLX_API int32_t MODLX_CALL LinkGetAssociateID(DrawingRecord* drawing, uint16_t link);
MODLX_API int32_t MODLX_CALL LinkGetSubjectID(DrawingRecord* drawing, uint16_t link);
// The root or, depth first in child order, a normal descendant with the id.
MODLX_API GraphicRecord* MODLX_CALL DrawingGetGraphicFromID(DrawingRecord* drawing, int32_t id);
// Links the associate to every suitable graphic with a vertex at the point
// (at each of its attach vertices).
MODLX_API void MODLX_CALL LinkCollectSubjects(DrawingRecord* drawing, GraphicRecord* associate,
                                              const VertexRecord* point);
MODLX_API void MODLX_CALL LinkCollectAllSubjects(DrawingRecord* drawing, GraphicRecord* associate);
// Deletes, with an undo record, each link of the associate whose subject
// no longer holds one of its attach vertices (or is gone); returns 0.
MODLX_API int32_t MODLX_CALL LinkRelinkAssociate(GraphicRecord* associate);
// Moves and redraws the associates of a subject edited from old into new.
MODLX_API void MODLX_CALL LinkUpdateAssociates(DrawingRecord* drawing, GraphicRecord* old_subject,
                                               GraphicRecord* new_subject, int32_t in_place, GraphicRecord* group);
MODLX_API void MODLX_CALL LinkReplaceSubjectsForAssociates(DrawingRecord* drawing, GraphicRecord* graphic);
