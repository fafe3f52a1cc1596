10 i = 0
20 do
30 i = i + 1
40 print "i is";i
50 if i > 12 then exit do
60 loop
70 print "End"
