10 DIM n(5) 
20 FOR i = 0 to 5 
30 LET n(i) = i + 2 
40 PRINT "The value at position ";i;" is ";n(i) 
50 NEXT i 
60 END 
