Declare Function Length Lib "libc.so.6" Alias "strlen" (ByVal s As String) As Long
Declare Sub Nothing Lib "NoSuchLibrary.dll" (ByRef v As Integer, ByRef t As String)

Sub Main()
  Print Length("abc")
  Dim v As Integer, t As String
  Nothing v, t
End Sub
