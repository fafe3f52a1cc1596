// Cameras: the eye point, target point, up vector and projection type of a
// view.  Every operation that changes a camera keeps its up vector of unit
// length and perpendicular to the line of sight; when that cannot be done
// the camera falls back to its default: eye (0, 0, 1), target (0, 0, 0),
// up (0, 1, 0) (the projection type is kept).
#pragma once

#include "modlx/api.h"

struct Camera;
struct Matrix;

// A new default camera; null and result code 1 when out of memory.
MODLX_API Camera* MODLX_CALL CameraNewEx();
// Frees the camera (null allowed) and clears the handle.
MODLX_API void MODLX_CALL CameraDispose(Camera** camera);
// A new camera with the same eye, target, up and projection; null for null.
MODLX_API Camera* MODLX_CALL CameraCopyEx(const Camera* camera);
MODLX_API void MODLX_CALL CameraCopyFrom(const Camera* source, Camera* dest);
// The projection word, kept and copied but not interpreted (0 for null).
MODLX_API int16_t MODLX_CALL CameraGetProjection(const Camera* camera);
MODLX_API void MODLX_CALL CameraSetProjection(Camera* camera, int16_t projection);
// Takes the three points, then makes the up vector orthonormal; 1, or 0
// after falling back to the default.
MODLX_API int32_t MODLX_CALL CameraSetParameters(Camera* camera, const VertexRecord* eye,
                                                 const VertexRecord* target,
                                                 const VertexRecord* up);
MODLX_API double MODLX_CALL CameraGetPositionX(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetPositionY(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetPositionZ(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetPointX(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetPointY(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetPointZ(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetUpX(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetUpY(const Camera* camera);
MODLX_API double MODLX_CALL CameraGetUpZ(const Camera* camera);
// A new matrix from world to view coordinates (view z from the eye towards
// the target).
MODLX_API Matrix* MODLX_CALL CameraGetMatrix(const Camera* camera);
// A new camera from a view matrix; null when the matrix is not orthonormal.
MODLX_API Camera* MODLX_CALL CameraFromMatrix(const Matrix* matrix);
// Moves eye and target along the up vector or the right vector.
MODLX_API int32_t MODLX_CALL CameraMoveUp(Camera* camera, double distance);
MODLX_API int32_t MODLX_CALL CameraMoveLeft(Camera* camera, double distance);
// Orbits the eye about the target (about the right vector, about the up
// vector) or rolls the camera about the line of sight; angles in radians.
MODLX_API int32_t MODLX_CALL CameraTurnUp(Camera* camera, double angle);
MODLX_API int32_t MODLX_CALL CameraTurnLeft(Camera* camera, double angle);
MODLX_API int32_t MODLX_CALL CameraRotateLeft(Camera* camera, double angle);
