#!/usr/bin/env bash
# Builds the demo game with the project's tools: demo/build.sh BUILD OUT
#   BUILD  the build folder holding tools/pactool, tools/scriptasm, tools/gamedata, tools/anitool,
#          tools/picturetool, tools/soundtool, tools/retext, tools/movietool and the player
#   OUT    the game folder to write (made when missing)
set -euo pipefail
demo=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: demo/build.sh BUILD OUT}" && pwd)
out=${2:?usage: demo/build.sh BUILD OUT}
tools=$build/tools
for tool in pactool scriptasm gamedata anitool picturetool soundtool retext movietool; do
  if [ ! -x "$tools/$tool" ]; then
    echo "demo: $tools/$tool is not built" >&2
    exit 1
  fi
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$out/.work
rm -rf "$work"

mkdir -p "$work/config" "$work/script" "$work/System" "$work/Visual" "$work/Stand"

# The confirmation window's six pictures, one a question (a file of demo/questions.txt's kind, in a
# language, into a folder): a panel with its question in one line above the window's buttons, which
# sit from y 80 down (entries 49 to 51 of game.json), and under the check box at the right (x 220 to
# 260) what it does, in small words.
questions() {
  local box="" captions
  captions=$(mktemp "$work/questions.XXXXXX")
  while IFS=$'\t' read -r name text; do
    case $name in
      '' | '#'*) continue ;;
      font) printf 'font\t%s\n' "$text" ;;
      box) box=$text ;;
      *)
        printf 'picture\t%s\tpanel\t300\t140\n' "$name"
        printf 'centre\t22\tFFF0C8\t150\t30\t%s\n' "$text"
        printf 'centre\t12\tA8C0F0\t240\t123\t%s\n' "$box"
        ;;
    esac
  done <"$1" >"$captions"
  "$tools/picturetool" captions "$captions" "$2" "$3"
}

# The game data.
"$tools/gamedata" build "$demo/game.json" "$work/config"
"$tools/pactool" create "$out/Config.pac" "$work/config"/*

# The scripts.
for source in "$demo"/scripts/*.s; do
  name=$(basename "$source" .s)
  "$tools/scriptasm" asm "$source" "$work/script/$name.bin"
done
"$tools/pactool" create "$out/Script.pac" "$work/script"/*

# The GB2312 edition's own game data, scripts and confirmation pictures: the same sources with that
# edition's texts (demo/gb/texts.txt; a text it does not name is converted as it is), in the update
# archive "Tavrin.pac", which only that edition searches, and before every base archive.
mkdir -p "$work/gb/source" "$work/gb/pack"
"$tools/retext" "$demo/gb/texts.txt" "$demo/game.json" "$work/gb/source/game.json"
"$tools/gamedata" build "$work/gb/source/game.json" "$work/gb/pack"
for source in "$demo"/scripts/*.s; do
  name=$(basename "$source" .s)
  "$tools/retext" "$demo/gb/texts.txt" "$source" "$work/gb/source/$name.s"
  "$tools/scriptasm" asm --gb "$work/gb/source/$name.s" "$work/gb/pack/$name.bin"
done
"$tools/retext" "$demo/gb/texts.txt" "$demo/questions.txt" "$work/gb/source/questions.txt"
questions "$work/gb/source/questions.txt" zh-cn "$work/gb/pack"
"$tools/retext" "$demo/gb/texts.txt" "$demo/captions.txt" "$work/gb/source/captions.txt"
"$tools/picturetool" captions "$work/gb/source/captions.txt" zh-cn "$work/gb/pack"
"$tools/pactool" create "$out/Tavrin.pac" "$work/gb/pack"/*

# The pictures, drawn by formula: two backgrounds, the guide's standing picture (a one-cell animation
# anchored at its bottom centre), the mask of the cross-fade and the curtain's tile.
"$tools/picturetool" picture dawn 800 600 "$work/Visual/Bg01.png"
"$tools/picturetool" picture night 800 600 "$work/Visual/Bg02.png"
"$tools/picturetool" picture guide 240 480 "$work/Stand/Guide.png"
printf 'sheet Guide.png\nsprite 0 0 240 480 120 0\nanime\nframe 0 1\n' >"$work/Guide.txt"
"$tools/anitool" build "$work/Guide.txt" "$work/Stand/Guide.ani"
"$tools/picturetool" mask radial 800 600 "$work/System/FadeFilter01.fil"
"$tools/picturetool" picture curtain 20 20 "$work/System/CurtainFade.bmp"

# The system animations the player loads at start-up that the demo never shows (its settings have no
# check box, its story no date): one sprite each of a shared grid sheet, added to the System folder's
# own members.
cp "$demo"/content/System/* "$work/System/"
"$tools/anitool" sheet "$work/System/SystemAnime.bmp" 1 1 16 16
printf 'sheet SystemAnime.bmp\nsprite 0 0 16 16 0 0\nanime\nframe 0 1\n' >"$work/SystemAnime.txt"
for name in CheckButton DayWindow; do
  "$tools/anitool" build "$work/SystemAnime.txt" "$work/System/$name.ani"
done
# The tab bar, which the menus open without tabs (Button.dat has none of its buttons): its two
# animations (the settings', the save and load menu's) a clear cell.
"$tools/picturetool" picture clear 16 16 "$work/System/TabBar.png"
printf 'sheet TabBar.png\nsprite 0 0 16 16 0 0\nanime\nframe 0 1\nanime\nframe 0 1\n' >"$work/TabBar.txt"
"$tools/anitool" build "$work/TabBar.txt" "$work/System/TabBar.ani"
# The scroll bar of the settings and the save list, as wide as the bar size: animations 0 to 2 the
# track's top cap, middle and bottom cap, 3 to 5 the thumb's (which the bar draws over the track's
# groove), 6 and 7 the highlights of its up and down arrows, the save bar's buttons 12 and 23.
"$tools/picturetool" picture scroll-bar 120 30 "$work/System/ScrollBar.png"
{
  echo 'sheet ScrollBar.png'
  for row in 0 1 2; do printf 'sprite 0 %d 50 10 0 0\n' $((row * 10)); done
  for row in 0 1 2; do printf 'sprite 50 %d 30 10 0 0\n' $((row * 10)); done
  printf 'sprite 80 0 40 30 0 0\nsprite 80 0 40 30 0 0\n'
  for sprite in $(seq 0 7); do printf 'anime\nframe %d 1\n' "$sprite"; done
} >"$work/ScrollBar.txt"
"$tools/anitool" build "$work/ScrollBar.txt" "$work/System/ScrollBar.ani"
# The settings' controls. The radio buttons, 20-pixel cells: 0 chosen, 1 not (Button.dat's normal and
# off cells). The sliders' knob (animation 0), centred on the track's point, and the arrows beside it
# while the keys move it (1 left, 2 right). The small buttons, 32 x 24: 0 the previous font, 1 the next
# one, 2 a key cap (assign a key or a pad button).
"$tools/picturetool" picture radio 40 20 "$work/System/RadioButton.png"
printf 'sheet RadioButton.png\nsprite 0 0 20 20 0 0\nsprite 20 0 20 20 0 0\nanime\nframe 0 1\nanime\nframe 1 1\n' \
  >"$work/RadioButton.txt"
"$tools/anitool" build "$work/RadioButton.txt" "$work/System/RadioButton.ani"
"$tools/picturetool" picture slider 40 24 "$work/System/Slider.png"
{
  printf 'sheet Slider.png\nsprite 0 0 16 24 8 12\nsprite 16 0 12 24 6 12\nsprite 28 0 12 24 6 12\n'
  printf 'anime\nframe 0 1\nanime\nframe 1 1\nanime\nframe 2 1\n'
} >"$work/Slider.txt"
"$tools/anitool" build "$work/Slider.txt" "$work/System/Slider.ani"
"$tools/picturetool" picture config-buttons 96 24 "$work/System/ConfigMenuButton.png"
{
  echo 'sheet ConfigMenuButton.png'
  for cell in 0 1 2; do printf 'sprite %d 0 32 24 0 0\n' $((cell * 32)); done
  for cell in 0 1 2; do printf 'anime\nframe %d 1\n' "$cell"; done
} >"$work/ConfigMenuButton.txt"
"$tools/anitool" build "$work/ConfigMenuButton.txt" "$work/System/ConfigMenuButton.ani"
# The key assignment's prompt (the message box at messageBoxX, messageBoxY of game.json): a panel wide
# enough for the longest prompt's line, above the rows of keys wherever the page is scrolled, and low
# enough to stand on the empty lower part of the volume page above them when the settings are at their
# end, where the player draws it a little see-through.
"$tools/picturetool" picture panel 520 86 "$work/System/MessageBox.png"
# The backlog's animation, bands of one sheet as wide as the screen less the scroll bar: 0 an entry's
# top edge, 1 the tile that darkens the scene behind the entries, 2 the bottom edge, 3 the voice mark.
"$tools/picturetool" picture backlog 750 28 "$work/System/BackLog.png"
{
  printf 'sheet BackLog.png\nsprite 0 0 750 2 0 0\nsprite 0 2 750 8 0 0\nsprite 0 10 750 2 0 0\n'
  printf 'sprite 0 12 16 16 0 0\nanime\nframe 0 1\nanime\nframe 1 1\nanime\nframe 2 1\nanime\nframe 3 1\n'
} >"$work/BackLog.txt"
"$tools/anitool" build "$work/BackLog.txt" "$work/System/BackLog.ani"
# The pictures that carry words (demo/captions.txt): the title's options, the settings' pages and the
# menus' title strips, whose animation has one 35-pixel row of the sheet each (0 the save menu .. 7
# the event chart).
"$tools/picturetool" captions "$demo/captions.txt" ja "$work/System"
{
  echo 'sheet TitleBar.png'
  # (The galleries' rows, 3 to 6, end where the extra mode's tabs begin, at its bar's x of game.json.)
  for row in $(seq 0 7); do
    case $row in 3 | 4 | 5 | 6) width=538 ;; *) width=750 ;; esac
    printf 'sprite 0 %d %d 35 0 0\n' $((row * 35)) "$width"
  done
  for row in $(seq 0 7); do printf 'anime\nframe %d 1\n' "$row"; done
} >"$work/TitleBar.txt"
"$tools/anitool" build "$work/TitleBar.txt" "$work/System/TitleBar.ani"
# The message window's icons, 16-pixel cells of their own sheet: animations 0 and 1 the waiting mark
# (for a new text and for one read before, the same picture, so that a loaded scene looks as it was
# saved) and 2 the pause dot.
"$tools/picturetool" picture message-icons 16 48 "$work/System/MessageIcon.png"
{
  printf 'sheet MessageIcon.png\nsprite 0 0 16 16 0 0\nsprite 0 16 16 16 0 0\nsprite 0 32 16 16 0 0\n'
  printf 'anime\nframe 0 1\nanime\nframe 1 1\nanime\nframe 2 1\n'
} >"$work/MessageIcon.txt"
"$tools/anitool" build "$work/MessageIcon.txt" "$work/System/MessageIcon.ani"
# The save panels: a panel 480 wide (animation 0 a slot, 1 a marked slot, alike), which leaves the
# right of the screen to the save chip of a focused panel, the slot numbers in seven segments
# (animation 0 the manual slots' digits, 1 the auto slots', 2 the auto slots' mark) and the new badge
# (rows 0 and 1, a sparkle). The fields of a panel stand from the left (System.dat): the number, the
# story date, the time of saving and the summary, whose second line falls below the panel. An auto
# slot's label reads "A1" .. "A10" on the manual numbers' line: the player puts its mark above its
# digits, so their anchors move the mark left and down and the digits right and up beside it.
"$tools/picturetool" picture panel 480 46 "$work/System/SaveMenu.png"
printf 'sheet SaveMenu.png\nsprite 0 0 480 46 0 0\nanime\nframe 0 1\nanime\nframe 0 1\n' >"$work/SaveMenu.txt"
"$tools/anitool" build "$work/SaveMenu.txt" "$work/System/SaveMenu.ani"
"$tools/picturetool" picture digits 80 36 "$work/System/SaveMenuNo.png"
{
  echo 'sheet SaveMenuNo.png'
  for cell in $(seq 0 20); do
    case $cell in 1?) anchor="-3 8" ;; 20) anchor="11 -6" ;; *) anchor="0 0" ;; esac
    printf 'sprite %d %d 8 12 %s\n' $((cell % 10 * 8)) $((cell / 10 * 12)) "$anchor"
  done
  for row in 0 1; do
    echo anime
    for digit in $(seq 0 9); do printf 'frame %d 1\n' $((row * 10 + digit)); done
  done
  printf 'anime\nframe 20 1\n'
} >"$work/SaveMenuNo.txt"
"$tools/anitool" build "$work/SaveMenuNo.txt" "$work/System/SaveMenuNo.ani"
"$tools/picturetool" picture spark 24 12 "$work/System/NewIcon.bmp"
printf 'sheet NewIcon.bmp\nsprite 0 0 12 12 0 0\nsprite 12 0 12 12 0 0\nanime\nframe 0 10\nframe 1 10\nanime\nframe 0 10\nframe 1 10\n' \
  >"$work/NewIcon.txt"
"$tools/anitool" build "$work/NewIcon.txt" "$work/System/NewIcon.ani"
# The confirmation window: one picture for each of its six questions, and its yes, no and switch-off
# buttons (40-pixel cells: a ring, a cross, the box empty and ticked).
questions "$demo/questions.txt" ja "$work/System"
"$tools/picturetool" picture check-buttons 160 40 "$work/System/CheckWindowButton.png"
{
  echo 'sheet CheckWindowButton.png'
  for cell in 0 1 2 3; do printf 'sprite %d 0 40 40 0 0\n' $((cell * 40)); done
  for cell in 0 1 2 3; do printf 'anime\nframe %d 1\n' "$cell"; done
} >"$work/CheckWindowButton.txt"
"$tools/anitool" build "$work/CheckWindowButton.txt" "$work/System/CheckWindowButton.ani"
# The script pictures of the first script: a star and a two-cell spark (a sparkle and a smaller one),
# hard-edged, on the black that a BMP makes transparent.
"$tools/picturetool" picture star 48 48 "$work/System/Star.bmp"
"$tools/picturetool" picture spark 24 12 "$work/System/Spark.bmp"
printf 'sheet Spark.bmp\nsprite 0 0 12 12 6 6\nsprite 12 0 12 12 6 6\nanime\nframe 0 8\nframe 1 8\nanime\nframe 1 6\nframe 0 6\n' \
  >"$work/Spark.txt"
"$tools/anitool" build "$work/Spark.txt" "$work/System/Spark.ani"
# The message window and the speaker's name plate: a frame of their own size each.
for frame in "MessageWindow 720 150" "NameWindow 180 36"; do
  set -- $frame
  "$tools/anitool" sheet "$work/System/$1.bmp" 1 1 "$2" "$3"
  printf 'sheet %s.bmp\nsprite 0 0 %s %s 0 0\nanime\nframe 0 1\n' "$1" "$2" "$3" >"$work/$1.txt"
  "$tools/anitool" build "$work/$1.txt" "$work/System/$1.ani"
done
# The frame of the choice items: a left end, a middle tile and a right end cut from one panel, each
# measuring the item (animations 0 to 2) and drawing it (3 to 5).
"$tools/picturetool" picture panel 48 40 "$work/System/SelectMenu.png"
printf 'sheet SelectMenu.png\nsprite 0 0 16 40 0 0\nsprite 16 0 16 40 0 0\nsprite 32 0 16 40 0 0\n' \
  >"$work/SelectMenu.txt"
for sprite in 0 1 2 0 1 2; do printf 'anime\nframe %s 1\n' "$sprite" >>"$work/SelectMenu.txt"; done
"$tools/anitool" build "$work/SelectMenu.txt" "$work/System/SelectMenu.ani"
# The bars of play, of the menus and of the extra mode (a strip as high as the bar size of game.json
# each: the sound bar at the bottom, the gallery tabs at the top), the buttons on them (one 40-pixel
# cell a glyph, the cell numbers of Button.dat in game.json) and the exit picture that slides in as
# the game ends. The bottom bars end where the save bar's column begins, 50 pixels from the right
# edge (the auto-mode bar, whose slider needs a groove, is one of the pictures of demo/captions.txt).
# The control bar, its eleven buttons 44 pixels apart, begins right of the longest status text that
# play shows at the bottom left ("AUTO 10番にはセーブされていません", a box 250 pixels wide).
"$tools/picturetool" picture bar 496 50 "$work/System/ControlBar.png"
"$tools/picturetool" picture bar 168 50 "$work/System/SystemBar.png"
"$tools/picturetool" picture bar 262 50 "$work/System/SoundBar.png"
"$tools/picturetool" picture bar 211 50 "$work/System/ExtraModeBar.png"
"$tools/picturetool" picture bar-buttons 920 40 "$work/System/BarButtons.png"
{
  printf 'sheet BarButtons.png\n'
  for cell in $(seq 0 22); do printf 'sprite %s 0 40 40 0 0\n' $((cell * 40)); done
  for cell in $(seq 0 22); do printf 'anime\nframe %s 1\n' "$cell"; done
} >"$work/BarButtons.txt"
"$tools/anitool" build "$work/BarButtons.txt" "$work/System/BarButtons.ani"
# The save bar: a column as wide as the bar size down the whole right edge, its scroll arrows (40 x 30
# cells: 0 up, 1 down) at its top and in its bottom corner, and its pin (the bar buttons' pin glyphs
# in 30-pixel cells: 0 pinned, 1 not pinned) between the menus' list and the down arrow, above the
# bottom bars' row, so that it is not taken for a button of the bar beside it.
"$tools/picturetool" picture bar-column 50 600 "$work/System/SaveBar.png"
"$tools/picturetool" picture arrow-buttons 80 30 "$work/System/SaveBarArrows.png"
printf 'sheet SaveBarArrows.png\nsprite 0 0 40 30 0 0\nsprite 40 0 40 30 0 0\nanime\nframe 0 1\nanime\nframe 1 1\n' \
  >"$work/SaveBarArrows.txt"
"$tools/anitool" build "$work/SaveBarArrows.txt" "$work/System/SaveBarArrows.ani"
"$tools/picturetool" picture bar-buttons 60 30 "$work/System/SaveBarPin.png"
printf 'sheet SaveBarPin.png\nsprite 0 0 30 30 0 0\nsprite 30 0 30 30 0 0\nanime\nframe 0 1\nanime\nframe 1 1\n' \
  >"$work/SaveBarPin.txt"
"$tools/anitool" build "$work/SaveBarPin.txt" "$work/System/SaveBarPin.ani"
"$tools/picturetool" picture exit 300 120 "$work/System/Exit.png"
# The help chip's frame: a 24-pixel square cut into its nine 8-pixel parts (animations 0 to 8: the
# corners, edges and middle in reading order), which the chips tile round their text; and the picture
# the save chip shows for an empty slot.
"$tools/picturetool" picture chip 24 24 "$work/System/HelpChip.png"
{
  printf 'sheet HelpChip.png\n'
  for part in $(seq 0 8); do printf 'sprite %s %s 8 8 0 0\n' $((part % 3 * 8)) $((part / 3 * 8)); done
  for part in $(seq 0 8); do printf 'anime\nframe %s 1\n' "$part"; done
} >"$work/HelpChip.txt"
"$tools/anitool" build "$work/HelpChip.txt" "$work/System/HelpChip.ani"
"$tools/picturetool" picture panel 133 100 "$work/System/NoData.bmp"
# The picture of the boss screen that F1 brings up: a plain desktop filled by a memo window, as large
# as the screen, its page's first line where the player blinks its caret (x 3, y 41 to 58).
"$tools/picturetool" picture desktop 800 600 "$work/System/Fake.bmp"
# The game's own mouse pointer: two styles (animation rows 0 and 1, a white and a gold arrow), each
# a cell whose top left corner, the arrow's tip, is the pointer's hot spot.
"$tools/picturetool" picture pointer 32 16 "$work/System/Mouse.bmp"
printf 'sheet Mouse.bmp\nsprite 0 0 16 16 0 0\nsprite 16 0 16 16 0 0\nanime\nframe 0 1\nanime\nframe 1 1\n' \
  >"$work/Mouse.txt"
"$tools/anitool" build "$work/Mouse.txt" "$work/System/Mouse.ani"
# The extra mode's galleries: the locked picture of the picture and scene cells, the music and event
# rows (340 wide, so that the right column's rows, from x 400, end before the scroll bar's column at
# 750), the tracks' titles (one row of demo/captions.txt's "ExtraModeBGMTitles.png" a track, drawn
# over its row whole: the row's panel with the title at its middle), the event's title (a sparkle,
# centred on its row) and the event's character icons; the small pictures of the two backgrounds go
# into the thumbnail archive.
"$tools/picturetool" picture panel 144 108 "$work/System/ExtraModeCGThumbnail.png"
"$tools/picturetool" picture panel 340 36 "$work/System/ExtraModeBGMThumbnail.png"
"$tools/picturetool" picture panel 340 36 "$work/System/ExtraModeEventThumbnail.png"
printf 'sheet ExtraModeBGMTitles.png\nsprite 0 0 340 36 170 18\nsprite 0 36 340 36 170 18\nanime\nframe 0 1\nanime\nframe 1 1\n' \
  >"$work/ExtraModeBGMName.txt"
"$tools/anitool" build "$work/ExtraModeBGMName.txt" "$work/System/ExtraModeBGMName.ani"
"$tools/picturetool" picture spark 48 24 "$work/System/ExtraModeTitles.bmp"
printf 'sheet ExtraModeTitles.bmp\nsprite 0 0 24 24 12 12\nsprite 24 0 24 24 12 12\nanime\nframe 0 1\nanime\nframe 1 1\n' \
  >"$work/ExtraModeTitles.txt"
for name in ExtraModeEventName ExtraModeEventIcon; do
  "$tools/anitool" build "$work/ExtraModeTitles.txt" "$work/System/$name.ani"
done
mkdir -p "$work/Thumbnail"
"$tools/picturetool" picture dawn 144 108 "$work/Thumbnail/T_Bg01.png"
"$tools/picturetool" picture night 144 108 "$work/Thumbnail/T_Bg02.png"
"$tools/pactool" create "$out/Thumbnail.pac" "$work/Thumbnail"/*
# The seven system sounds, short tones of their own pitch.
set -- Cursor 1320 Select 1760 Cancel 660 Fail 220 Menu 990 Save 1175 Start 880
while [ $# -gt 0 ]; do
  "$tools/soundtool" tone "$work/System/SystemSE_$1.wav" chime "$2" 120
  shift 2
done
"$tools/pactool" create "$out/System.pac" "$work/System"/*

# The music (a tune of eight notes whose last four loop: BGM.dat's loop point is at note 5, and the
# night's tune of the music gallery, looping whole), a sound
# effect, the voice of the F9 key and the guide's first words (MS-ADPCM), synthesised.
mkdir -p "$work/Bgm" "$work/Se" "$work/Voice"
"$tools/soundtool" tune "$work/Bgm/Bgm01.ogg" 500 523 659 784 659 587 698 880 698
"$tools/soundtool" tune "$work/Bgm/Bgm02.ogg" 400 392 330 262 330 392 440 392 330
"$tools/soundtool" tone "$work/Se/Se01.wav" chime 1568 400
"$tools/soundtool" tune-wav "$work/Voice/Ganbare.wav" 150 392 440 494 523
"$tools/soundtool" voice "$work/Voice/guide01.wav" 180 220 250 230 200 240 190
for name in Bgm Se Voice; do
  "$tools/pactool" create "$out/$name.pac" "$work/$name"/*
done

# The other archives, of the pictures made above; the demo shows no faces, so the Face archive that
# the player needs has no members.
for name in Stand Visual; do
  "$tools/pactool" create "$out/$name.pac" "$work/$name"/*
done
"$tools/pactool" create "$out/Face.pac"
rm -rf "$work"

# The closing movie (MPEG-1 with an MP2 tone, two seconds), a loose file in the "Movie" folder beside
# the program, where the player reads movies.
mkdir -p "$out/Movie"
"$tools/movietool" "$out/Movie/Ending.mpg" 320 240 2

# The player, linked into the folder so that the folder is its program folder. The GB2312 edition
# runs from a folder of its own, "gb", whose archives are links to the game's and whose "Movie"
# folder holds the same movie: so that each edition keeps its own "Save" folder, whose settings and
# saves hold texts in its code page.
if [ -x "$build/game" ]; then
  ln -sfn "$build/game" "$out/game"
fi
# A build again keeps each edition's "Save" folder; the link of the GB2312 edition in the game's own
# folder (of the builds when both editions shared it) goes.
rm -f "$out/game-gb"
if [ -x "$build/game-gb" ]; then
  mkdir -p "$out/gb/Movie"
  for pack in "$out"/*.pac; do
    ln -sfn "../$(basename "$pack")" "$out/gb/$(basename "$pack")"
  done
  cp "$out/Movie/Ending.mpg" "$out/gb/Movie/"
  ln -sfn "$build/game-gb" "$out/gb/game-gb"
fi
echo "demo: the game is in $out"
