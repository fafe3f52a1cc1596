sub main()
x = 1 / 0
end sub
