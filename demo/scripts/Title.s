; The title of the demo game, where the player starts and where "return to the title" comes back: the
; theme starts, the dawn fades in and a menu of five offers a new game (the story of Start.s), the load
; menu, the settings, the extra mode and quitting. The load menu and the settings come back to the menu
; when they close, the extra mode to the title's beginning; a new game and quitting fade the title out
; first. The menu is a choice among script pictures (one picture an option, demo/captions.txt), which
; writes no auto-save: the title never pushes the story's auto-saves down the history.
.equ ANSWER 50
.equ EVENT 60
.equ PICTURE 61
; The options' script pictures, the first at the top.
.equ NEW_GAME 21
.equ LOAD 22
.equ SETTINGS 23
.equ EXTRA 24
.equ QUIT 25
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
; The menu, asked again whenever a screen opened from it has closed: a column of five options centred
; on the screen, 50 pixels apart, each fading in to a dim level; the one under the pointer (or the
; keys' cursor) is lit by the handler (entry 7).
entry 1
call 47 NEW_GAME, "TitleMenu01.png", 250, 160, 0
call 47 LOAD, "TitleMenu02.png", 250, 210, 0
call 47 SETTINGS, "TitleMenu03.png", 250, 260, 0
call 47 EXTRA, "TitleMenu04.png", 250, 310, 0
call 47 QUIT, "TitleMenu05.png", 250, 360, 0
call 61 NEW_GAME, 0, 2, 0, 0
call 61 LOAD, 0, 2, 0, 0
call 61 SETTINGS, 0, 2, 0, 0
call 61 EXTRA, 0, 2, 0, 0
call 61 QUIT, 0, 2, 0, 0
call 61 NEW_GAME, 300, 2, 65, 0
call 61 LOAD, 300, 2, 65, 0
call 61 SETTINGS, 300, 2, 65, 0
call 61 EXTRA, 300, 2, 65, 0
call 61 QUIT, 300, 2, 65, 0
call 66 NEW_GAME, 1, 1, 0, 0
call 66 LOAD, 1, 1, 0, 0
call 66 SETTINGS, 1, 1, 0, 0
call 66 EXTRA, 1, 1, 0, 0
call 66 QUIT, 1, 1, 0, 0
; The choice's command stands first in its block, as the story's do; no cancel.
block 1
call 96 7, 0
block 2
; The options fade out, and are gone before the screen chosen opens (script pictures rest while a menu
; is open, and would show beside and through its panels). The answer
; (choiceResultVar, the chosen picture) stays in register B while each option is compared with it.
call 61 NEW_GAME, 25, 2, 0, 2
call 61 LOAD, 25, 2, 0, 2
call 61 SETTINGS, 25, 2, 0, 2
call 61 EXTRA, 25, 2, 0, 2
call 61 QUIT, 25, 2, 0, 2
call 13 35, 2
call 169 ANSWER
push
pop 1
load NEW_GAME
eq
not
skip_if_zero 10
load LOAD
eq
not
skip_if_zero 11
load SETTINGS
eq
not
skip_if_zero 12
load EXTRA
eq
not
skip_if_zero 13
; Quit: the title fades out while the exit picture slides in and comes to rest in the corner. The exit
; ends the game once no transition is left, so the fade starts without waiting for it and lasts 120
; frames, as the system bar's quit does: the picture has come to rest after 64.
call 103 200, 1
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
; The handler of the options' events: EVENT is 0 when the pointer (or the keys' cursor) comes onto
; the picture PICTURE, 1 when it leaves; the option lights up while it is under the pointer.
entry 7
call 169 EVENT
push
pop 1
load 0
eq
not
skip_if_zero 20
load 1
eq
not
skip_if_zero 21
end
label 20
call 169 PICTURE
push_arg 0
load 100
push_arg 0
load 2
push_arg 0
load 100
push_arg 0
load 0
push_arg 0
sys 61 5
end
label 21
call 169 PICTURE
push_arg 0
load 100
push_arg 0
load 2
push_arg 0
load 65
push_arg 0
load 0
push_arg 0
sys 61 5
end
