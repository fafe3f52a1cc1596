' Arranging graphics through the command library's selection functions:
' boxes and lines drawn, then selected by a query of the query library,
' aligned left, moved, rotated, grouped (with the rectangle that the align
' returned as the group's frame), made into a block that is inserted, and
' the insertion and the group exploded again.  Each "step" box shows the
' drawing after that step; every step but the query is one undo record.
' Run with: qvhost --basic arrange.bas [arrange.png]
Sub Main()
  Dim frame As Long, group As Long, insertion As Long, name As String
  QVWLineRectangle 4, 4, 0, 14, 8, 0
  QVWLineRectangle 10, 10, 0, 16, 16, 0
  QVWLineRectangle 7, 18, 0, 19, 21, 0
  QVWLineSingle 12, 23, 0, 24, 25, 0
  QVWText 2, 28, 0, "arranged", 2, 0
  MsgBox "step drawn"
  QVWSelectByQuery "kind polyline"
  MsgBox "step select " & QVWSelectionCount()
  frame = QVWAlignLeft()
  MsgBox "step align"
  QVWSelectionMove 2, -2, 0
  MsgBox "step move " & QVWSelectionCount()
  QVWSelectByQuery "kind polyline"
  QVWSelectionRotate "z", 0.1, 4, 2, 0
  MsgBox "step rotate"
  QVWSelectByQuery "kind polyline"
  name = "arranged"
  QVWGroupCreate name
  group = QVWSelectionAt(0)
  QVWGraphicAppend group, frame
  MsgBox "step group"
  QVWBlockCreate name
  insertion = QVWBlockInsert(name, 40, 16, 0)
  MsgBox "step block"
  QVWSelectByQuery "kind insert"
  QVWExplode
  MsgBox "step explode insertion"
  QVWExplode
  MsgBox "step explode group " & QVWSelectionCount()
End Sub
