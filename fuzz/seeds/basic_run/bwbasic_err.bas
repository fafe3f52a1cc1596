10 dim n(5)
20 print n(7)
30 end
