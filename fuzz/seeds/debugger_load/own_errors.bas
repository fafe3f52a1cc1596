Sub Main()
  Dim i As Integer
  i = 32767
  Print 1 / 3; 1E+300 * 10
  i = i + 1
End Sub
