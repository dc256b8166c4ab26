; The scenes that the extra mode replays, one entry per record of ReplayMode.dat: the night comes up
; from black and the guide says one thing; then the scene gallery opens again, its focus on the scene
; just replayed, and once the player closes it the title comes back.
entry 0
block 0
call 17
call 99 1, 0, 0, 0, 0
call 102 50, 0
call 162 0
call 164 0, -1, "案内役", "これは思い出の場面です。ギャラリーから何度でも見られます。"
block 1
call 163
call 18
call 7
call 180 "Title.bin", 0
end
