' Points read from a text file and drawn: points.txt (an "x y" pair a
' line, read from the working folder) becomes one polyline on a new layer
' "Points", the layer is coloured blue, and the drawing is saved under a
' new name, points-saved.qvw, in the working folder.
' Run with: qvhost --basic points.bas [points.png] (beside points.txt)
Sub Main()
  Dim f As Long, x As String, y As String, g As Long, n As Long
  Dim layer As Long, d As Long
  f = QVWOpenInput("points.txt")
  If f = 0 Or f = -1 Then
    MsgBox "No points: " & QVWErrorText()
    Exit Sub
  End If
  layer = QVWLayerCreate("Points", 1, 0, 0, 0, 0)
  d = QVWDrawingActive()
  QVWUndoRecordStart d, "Points"
  n = 0
  Do While QVWReadInputToken(f, x) = 0
    If QVWReadInputToken(f, y) <> 0 Then Exit Do
    If n = 0 Then
      g = QVWLineMultiline(Val(x), Val(y), 0)
      QVWUndoRecordAddGraphic d, g
    Else
      QVWGraphicXYZAdd g, Val(x), Val(y), 0
    End If
    n = n + 1
  Loop
  QVWCloseInput f
  If QVWGraphicPropertySetInt(g, "Layer", layer) <> 0 Then MsgBox "Layer not set: " & QVWErrorText()
  QVWLayerPropertySetLong layer, "Color", &HFF0000
  QVWUndoRecordEnd d
  QVWViewRedraw
  If QVWDrawingSaveAs("points-saved.qvw", 0) <> 0 Then
    MsgBox "Not saved: " & QVWErrorText()
  Else
    Dim name As String
    QVWDrawingName name
    MsgBox n & " points on layer " & layer & " saved as " & name
  End If
End Sub
