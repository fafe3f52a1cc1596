10 Print "TEST.BAS -- TEST"
20 X=7
30 print "X is ";X
