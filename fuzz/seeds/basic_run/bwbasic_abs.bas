10 rem ABS.BAS -- Test ABS() function
20 X = -1.23456789
30 ABSX = ABS( X )
40 print "The absolute value of "; X; " is"; ABSX
50 print "Is that correct?"
