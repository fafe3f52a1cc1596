Sub Main()
  Dim a() As Long, m(2, 2) As Double
  ReDim a(5)
  For k = LBound(a) To UBound(a): a(k) = k * k: Next
  ReDim Preserve a(8)
  m(1, 2) = 0.5
  Fill a
  Print a(3); a(8); m(1, 2); UBound(m, 2)
  While n < 3
    n = n + 1
  Wend
  Do
    n = n - 1
  Loop Until n = 0
  Print Fact(7); Not True; 7 \ 2; 7 Mod 4; &H1F Xor 3; CInt(2.5); CLng("42"); CBool(1)
End Sub

Sub Fill(x() As Long)
  x(8) = -1
End Sub

Function Fact(n)
  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function
