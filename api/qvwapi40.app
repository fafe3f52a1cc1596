' qvwapi40.app: support procedures and constants for scripts of the
' command library, added after every script that QVWBasicRun runs.

' Snap flags of point input (any non-zero value switches snapping on)
Const QVW_SNAP_NONE = 0
Const QVW_SNAP_NEAREST = &H8
Const QVW_SNAP_MIDPOINT = &H20
Const QVW_SNAP_CENTER = &H40
Const QVW_SNAP_QUADRANT = &H80
Const QVW_SNAP_ENTITY = &H100

' The host's zoom commands (sent to the active view's window)
Const QVW_ZOOM_EXTENTS = 38057
Const QVW_ZOOM = 38058
Const QVW_ZOOM_PAGE = 38059
Const QVW_ZOOM_IN = 38106
Const QVW_ZOOM_OUT = 38107

' The failure value of the functions that answer a double
Const QVW_FAILED_DOUBLE = -2147467259

' Point marker graphics and vertex flags
Const QVW_PEN_DOWN = 1

' The message of the last failed script function, or "" when the last
' call succeeded.
Function QVWErrorText() As String
  Dim message As String
  message = ""
  If QVWLastErrorGet(message) <> 0 Then QVWErrorText = message Else QVWErrorText = ""
End Function

' Whether the last script function failed.
Function QVWFailed() As Boolean
  QVWFailed = QVWErrorText() <> ""
End Function
