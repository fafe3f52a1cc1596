' Shapes drawn through the command library's script functions: lines, a
' rectangle, a polygon, a closed outline given point by point (closing it
' asks the host to refresh), circles, an arc and two texts; then the view
' is zoomed in and out again (the host logs the commands its view gets)
' and redrawn.
' Run with: qvhost --basic shapes.bas [shapes.png]
Sub Main()
  Dim i As Long, g As Long
  For i = 0 To 4
    QVWLineSingle 2, 2 + i, 0, 14, 2 + i * 2, 0
  Next i
  QVWLineRectangle 18, 2, 0, 30, 10, 0
  QVWLinePolygon 34, 6, 0, 38, 6, 0, 6
  g = QVWLineMultiline(42, 2, 0)
  QVWGraphicXYZAdd g, 50, 2, 0
  QVWGraphicXYZAdd g, 46, 10, 0
  QVWGraphicClose g
  QVWCircleCenterAndPoint 8, 18, 0, 12, 18, 0
  QVWCircleDoublePoint 16, 18, 0, 22, 18, 0
  QVWArcCenterAndPoint 30, 18, 0, 35, 18, 0, 0, 3.14159265358979
  QVWText 2, 25, 0, "Shapes", 3, 0
  QVWText 22, 25, 0, "caf" & Chr(233), 2, 0
  QVWViewZoomIn
  QVWViewZoomOut
  QVWViewRedraw
  MsgBox "Shapes drawn in view 1 of " & QVWViewCount()
End Sub
