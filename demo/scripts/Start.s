; The story of the demo game, begun from the title's new game: the pictures below, then the message
; window opens, the guide says three things (a click goes on after each), asks a choice of two
; (auto-saved) and answers it, lets the player pick the star with the pointer, the window closes and a
; short movie plays (a click ends it early); then the scene fades to black and the title comes back.
.equ ANSWER 50
.equ EVENT 60
entry 0
block 0
; The story proper begins: from here the player can hide the window, start auto mode and open the menus.
call 17
; The game's own pointer shows while the mouse is in use.
call 15
; The music starts (track A, looping from its fifth note) and a chime sounds once.
call 193 0, 100, 0
call 186 "Se01", 100, 0
; The pictures: the dawn comes up from black, the guide walks in from the right to the centre, the
; night cross-fades in through the radial mask, and the scene ripples in once. Once the night is in,
; its tune takes track A from the theme and fades in (looping whole), and its row of the music gallery
; unlocks. (The night's picture and its cross-fade stand together: a command between them could let a
; frame show the night before its transition.)
call 99 0, 0, 0, 0, 0
call 102 100, 0
call 155 0, 21, 2, 50, 0
call 99 1, 0, 0, 0, 0
call 139 150, 0, 0
call 140 100, 0
call 195 1, 1000, 100, 0, 0
; The night's scene can be replayed in the extra mode from now on.
call 176 0, 1
; Script pictures: a star fades in, glides across and spins, a two-cell spark pulses its zoom and
; circles, a blue panel breathes its alpha and turns, and an emitter lets sparks fall over the whole
; width, fading in already full.
call 47 10, "Star.bmp", 80, 420, 0
call 61 10, 0, 2, 0, 0
call 61 10, 100, 2, 100, 0
call 52 10, 500, 640, 120, 0
call 58 10, 0, 300, 0
call 48 11, "Spark.ani", 0, 400, 300, 0
call 56 11, 50, 200, 200
call 54 11, 0, 200, 0
call 49 12, 560, 360, 720, 480, 40, 120, 255, 0
call 61 12, 0, 2, 100, 0
call 62 12, 100, 100, 25
call 57 12, 300, 45, 0
call 78 0, "Spark.ani", 0, 1, 0
call 82 0, 0, -20, 800, -10
call 91 0, 0, 100, 250, 80, 100, 0
call 80 0, 4, 10
call 93 0, 100, 2, 100, 0
; They play while the star glides, then all of them go before the messages.
call 69 10
call 51 -1
call 79 -1
; (end of the script pictures)
call 162 0
; The first message speaks with the guide's voice ("@v").
call 164 0, -1, "案内役", "@vguide01ようこそ。これは Zeral のデモです。クリックすると次へ進みます。"
block 1
call 164 0, -1, "", "文字は一つずつ現れます。@n改行のあとに、@r漢字@かんじ@の上に小さな読み仮名が付きます。"
; The next message's click wait writes the newest auto-save ("Save\Save100.dat").
call 39
block 2
call 164 0, -1, "案内役", "三つ目の文は長いので、メッセージウィンドウの幅で自動的に折り返されます。句読点や閉じ括弧は、行の頭に来ないように前の行へ寄せられます。"
; The choice of two: the answer goes into variable ANSWER (choiceResultVar of game.json) and
; decides the next message. The choice is auto-saved as it opens.
call 94 0, "星の話を聞く"
call 94 1, "月の話を聞く"
; The choice's command stands first in its block, as the one of the pictures does: a save made at
; the choice (its auto-save) comes back to the command and passes over it, waiting for the answer.
block 3
call 95
block 4
call 169 ANSWER
skip_if_zero 1
call 164 0, -1, "案内役", "月は夜の道を照らしてくれます。"
skip 2
label 1
; The star's talk is the demo's one event: met as it begins, and once heard it can be seen again in
; the extra mode's event gallery.
call 22 0
call 164 0, -1, "案内役", "星は夜空で道しるべになります。"
call 178 0, 1
label 2
; One picture that reacts to the pointer: the star is a button of the choice among pictures; the
; handler (entry 7) grows it while the pointer is on it.
block 5
call 47 20, "Star.bmp", 376, 60, 2
call 66 20, 1, 1, 0, 0
call 164 0, -1, "案内役", "星にポインターを重ねると大きくなります。星をクリックしてください。"
; The choice's command stands first in its block: the game comes back to it after the handler.
block 6
call 96 7, 0
block 7
call 51 20
call 164 0, -1, "案内役", "星を選びました。デモはこれで終わりです。"
block 8
call 163
; The closing movie, at the music volume; the script waits for its end or a click.
call 12 "Ending.mpg", 100, 0
; The demo is over: out of the story (the bars go down), the last scene fades to black, the guide
; leaves and the title comes back from its beginning.
block 9
call 18
call 103 100, 0
call 156 -1, 0, 0, 1
call 180 "Title.bin", 0
end
; The handler of the star's events: EVENT is 0 when the pointer comes onto it, 1 when it leaves, 2
; when it is chosen.
entry 7
call 169 EVENT
skip_if_zero 3
call 55 20, 10, 100, 100, 0
end
label 3
call 55 20, 10, 130, 130, 0
end
