; The title of the demo game, where the player starts and where "return to the title" comes back: the
; theme starts, the dawn fades in and a menu of five offers a new game (the story of Start.s), the load menu, the
; settings, the extra mode and quitting. The load menu and the settings come back to the menu when
; they close, the extra mode to the title's beginning; a new game and quitting fade the title out
; first.
.equ ANSWER 50
entry 0
block 0
; Out of the story: no bars come out on the title.
call 18
call 15
; The demo's theme (track A, looping from its fifth note) with a chime, under the dawn (the picture
; the story opens with: the title unlocks no picture of the gallery that the story has not shown).
call 193 0, 100, 0
call 186 "Se01", 100, 0
call 99 0, 0, 0, 0, 0
call 102 60, 0
; The menu, asked again whenever a screen opened from it has closed.
entry 1
call 94 0, "はじめから"
call 94 1, "ロード"
call 94 2, "設定"
call 94 3, "おまけ"
call 94 4, "終了"
; The choice's command stands first in its block, as the story's do.
block 1
call 95
block 2
; The answer (choiceResultVar) stays in register B while each option is compared with it.
call 169 ANSWER
push
pop 1
load 0
eq
not
skip_if_zero 10
load 1
eq
not
skip_if_zero 11
load 2
eq
not
skip_if_zero 12
load 3
eq
not
skip_if_zero 13
; Quit: the title fades out, and the exit picture shows until the game ends.
call 103 50, 0
call 9 1
end
label 10
; A new game: the title fades out and the story begins from a fresh game.
call 103 50, 0
call 0
call 180 "Start.bin", 0
end
label 11
call 2
call 182 1
end
label 12
call 3
call 182 1
end
label 13
; The extra mode opens on its picture gallery. It closes with a fade to black and the music off, so
; the title comes back from its beginning: the theme and the dawn, then the menu.
call 5
call 182 0
end
