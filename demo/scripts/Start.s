; The first script of the demo game, run once at start-up: the pictures below, then the message window
; opens, the guide says two lines, and the window closes. Commands that the player does not carry out
; yet report themselves on stderr, once each.
entry 0
block 0
; The music starts (track A, looping from its fifth note) and a chime sounds once.
call 193 0, 100, 0
call 186 "Se01", 100, 0
; The pictures: the dawn comes up from black, the guide walks in from the right to the centre, the
; night cross-fades in through the radial mask, and the scene ripples in once.
call 99 0, 0, 0, 0, 0
call 102 100, 0
call 155 0, 21, 2, 50, 0
call 99 1, 0, 0, 0, 0
call 139 150, 0, 0
call 140 100, 0
call 162 0
call 164 0, -1, "案内役", "ようこそ。これは Zeral のデモです。"
block 1
call 164 0, -1, "案内役", "ウィンドウを閉じるか、シグナルを送ると終わります。"
block 2
call 163
end
