REM CHAIN2.BAS
print "This is program CHAIN2.BAS"
print "The value of X is now";X
print "This concludes our CHAIN test."
