Option Explicit
Global Total As Long
Const Limit = 10
Dim Names(1 To 3) As String

Sub Main()
  Dim i As Integer, s As String, d As Double
  For i = 1 To Limit Step 2
    Total = Total + i
  Next i
  Names(1) = "one": Names(2) = "two": Names(3) = "three"
  s = Names(2) & "-" & UCase(Left(Names(3), 2))
  d = Sqr(2) * 2 ^ 3 / 3
  If Total > 20 Then
    Print "big"; Total
  ElseIf Total = 0 Then
    Print "none"
  Else
    Print "small", Total
  End If
  Select Case Len(s)
    Case 0: Print "empty"
    Case 1 To 5: Print "short"
    Case Is > 5: Print "long"; s
  End Select
  Do While i > 0
    i = i - 3
    If i < 2 Then Exit Do
  Loop
  Print Str(d); Val("12.5"); Chr(65) & Asc("B"); InStr(s, "-"); Mid(s, 2, 2)
  MsgBox "done " & Twice(21)
End Sub

Function Twice(ByVal n As Long) As Long
  Twice = n * 2
End Function
