10 rem test if then followed by line number
20 if 5 = 5 then 80
30 print "The statement failed"
40 stop
80 print "The program succeeded"
90 end
