; The events that the extra mode's event gallery shows again, one entry per event of Event.dat: the
; night comes up from black and the guide tells the star's talk; then the event gallery opens again,
; its focus on the event just seen, and once the player closes it the title comes back.
entry 0
block 0
call 17
call 99 1, 0, 0, 0, 0
call 102 50, 0
call 162 0
call 164 0, -1, "案内役", "星は夜空で道しるべになります。"
block 1
call 163
call 18
call 8
call 180 "Title.bin", 0
end
