; The first script of the demo game, run once at start-up: the pictures below, then the message window
; opens, the guide says three things (a click goes on after each), and the window closes. Commands
; that the player does not carry out yet report themselves on stderr, once each.
entry 0
block 0
; The pictures: the dawn comes up from black, the guide walks in from the right to the centre, the
; night cross-fades in through the radial mask, and the scene ripples in once.
call 99 0, 0, 0, 0, 0
call 102 100, 0
call 155 0, 21, 2, 50, 0
call 99 1, 0, 0, 0, 0
call 139 150, 0, 0
call 140 100, 0
call 162 0
call 164 0, -1, "案内役", "ようこそ。これは Zeral のデモです。クリックすると次へ進みます。"
block 1
call 164 0, -1, "", "文字は一つずつ現れます。@n改行のあとに、@r漢字@かんじ@の上に小さな読み仮名が付きます。"
block 2
call 164 0, -1, "案内役", "三つ目の文は長いので、メッセージウィンドウの幅で自動的に折り返されます。句読点や閉じ括弧は、行の頭に来ないように前の行へ寄せられます。ウィンドウを閉じるか、シグナルを送ると終わります。"
block 3
call 163
end
