sub main()
  print 1
end sub