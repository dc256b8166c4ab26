#pragma once
// The demo game run headless in the player's own frame, with the edition the test links: frames with
// or without a click, the run up to a fully shown message, the text's pixels. Shared by the tests of
// both editions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/anime/anime.h"
#include "engine/anime/anime_manager.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/memory_surface.h"
#include "engine/draw/surface.h"
#include "engine/input/input.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/main_window.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "menu/config_menu.h"
#include "menu/control_bar.h"
#include "menu/extra_mode.h"
#include "menu/gallery_cells.h"
#include "menu/help_chip.h"
#include "menu/slider.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/text/char.h"
#include "scene/text/message_window.h"
#include "scene/text/select.h"
#include "scene/text/string.h"
#include "tests/e2e/in_process/demo/demo_game.h"
#include "tools/pictures/pictures.h"

namespace demo {

// The demo's message window and the speaker's name plate (demo/game.json, demo/build.sh): the window
// ends above the control bar, which a new game pins along the bottom 50 pixels of the screen.
const int kLeft = 40, kTop = 395, kRight = 760, kBottom = 545;
const int kNameLeft = 40, kNameTop = 353, kNameRight = 220, kNameBottom = 389;
// The settings' buttons that assign the decide, cancel and third keys, then the same pad buttons.
const int kFirstKeyButton = 123, kKeyButtons = 6;

// The pixels a text draws inside a box and outside it.
struct Ink {
    int inside = 0, outside = 0;
};

// The question a confirmation picture ("CheckWindow01.png" ..) carries, as the pixels that differ
// from the bare panel it is drawn on (demo/build.sh: a 300 x 140 panel, the line's cell from y 30,
// 22 high): inside the line's band, in the band under the check box (entry 51 of game.json), which
// says what the box does, outside both, and over the window's buttons (entries 49 to 51, 40-pixel
// cells).
struct QuestionInk {
    bool loaded = false;
    int inBand = 0, underBox = 0, outside = 0, overButtons = 0;
    int brightest = 0;          // the largest sum of channels among the text's pixels
    std::vector<uint32_t> ink;  // the text's pixels, row by row (0 where the panel shows)
};

inline QuestionInk QuestionInkOf(CPack* pack, const char* name) {
    QuestionInk q;
    CSurface* picture = g_surfaceManager->LoadFromPack(pack, name, SK_TEXTURE);
    if (!picture) return q;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    q.loaded = w == 300 && h == 140;
    for (int y = 0; q.loaded && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t panel = 0;
            pictures::PicturePixel("panel", x, y, w, h, &panel);
            const uint32_t p = picture->GetPixel(x, y);
            if (p == panel) {
                q.ink.push_back(0);
                continue;
            }
            q.ink.push_back(p);
            const ButtonEntry* box = GetButton(BUTTON_CHECK_DONT_ASK);
            const bool belowBox =
                box && y >= box->y + 41 && y < h - 2 && std::abs(x - (box->x + 20)) < 60 && x < w - 2;
            ++(y >= 26 && y < 56 ? q.inBand : belowBox ? q.underBox : q.outside);
            for (int id = BUTTON_CHECK_YES; id <= BUTTON_CHECK_DONT_ASK; ++id) {
                const ButtonEntry* b = GetButton(id);
                if (b && x >= b->x && x < b->x + 40 && y >= b->y && y < b->y + 40) ++q.overButtons;
            }
            q.brightest = std::max(q.brightest, int((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)));
        }
    g_surfaceManager->Release(picture);
    return q;
}

// The words and marks of the settings' pages ("ConfigMenu01.png" .. "ConfigMenu04.png", 750 x 240
// panels, demo/captions.txt), as the pixels that differ from the bare panel, measured against the
// controls of Button.dat and the labels of ConfigString.dat that the player places on each page.
struct SettingsPage {
    bool loaded = false;
    std::vector<uint32_t> ink;  // the page's own pixels, row by row (0 where the panel shows)
    int at(int x, int y) const {
        return x >= 0 && x < 750 && y >= 0 && y < 240 && ink[static_cast<size_t>(y * 750 + x)] ? 1 : 0;
    }
    int In(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += at(x, y);
        return n;
    }
};

inline SettingsPage SettingsPageOf(CPack* pack, int page) {
    SettingsPage out;
    char name[32];
    std::snprintf(name, sizeof name, "ConfigMenu%02d.png", page + 1);
    CSurface* picture = g_surfaceManager->LoadFromPack(pack, name, SK_TEXTURE);
    if (!picture) return out;
    out.loaded = picture->GetWidth() == 750 && picture->GetHeight() == 240;
    for (int y = 0; out.loaded && y < 240; ++y)
        for (int x = 0; x < 750; ++x) {
            uint32_t panel = 0;
            pictures::PicturePixel("panel", x, y, 750, 240, &panel);
            const uint32_t p = picture->GetPixel(x, y);
            out.ink.push_back(p == panel ? 0 : p);
        }
    g_surfaceManager->Release(picture);
    return out;
}

// The settings' controls of a page (0..3), where their cells lie on its picture: Button.dat's places,
// which the settings convert to offsets from the first page's top at start-up, less the pages above.
struct SettingsControl {
    int id = 0;
    Rect cell{};
    bool slider = false, radio = false;
    int track = 0;  // a slider's track length
};

inline std::vector<SettingsControl> SettingsControlsOf(int page) {
    static const int first[CConfigMenu::PAGES] = {52, 93, 115, 123},
                     last[CConfigMenu::PAGES] = {92, 114, 122, 146};
    std::vector<SettingsControl> out;
    CConfigMenu* menu = dynamic_cast<CConfigMenu*>(g_configMenu);
    if (!menu) return out;
    const int above = menu->PageHeight(page);
    for (int id = first[page]; id <= last[page]; ++id) {
        const ButtonEntry* e = GetButton(id);
        if (!e || !e->ani[0]) continue;
        CAnime* anime = g_animeManager->Get(g_systemPack, e->ani, SK_TEXTURE);
        if (!anime) continue;
        SettingsControl c;
        c.id = id;
        anime->GetCellRect(&c.cell, e->x, e->y - above, e->cellNormal < 0 ? 0 : e->cellNormal, 0);
        g_animeManager->Release(anime);
        c.slider = e->kind == BTN_CONFIGSLIDER;
        c.radio = std::string(e->ani) == "RadioButton.ani";
        c.track = c.slider ? e->cellHover : 0;
        out.push_back(c);
    }
    return out;
}

// Every page of the pack's settings pictures says what it holds and what each control is: a heading
// at its top; on each row of controls a caption left of the row's first control; a word beside each
// radio button; a sunken track under each slider with a word at either end; and nothing drawn under a
// button or where a label (the font's name, a key's) is put, and every label on a row with a control.
// The pages' words, for comparing editions.
inline std::vector<SettingsPage> ExpectSettingsPagesLabelled(CPack* pack) {
    std::vector<SettingsPage> pages;
    CConfigMenu* menu = dynamic_cast<CConfigMenu*>(g_configMenu);
    EXPECT_NE(menu, nullptr);
    if (!menu) return pages;
    for (int page = 0; page < CConfigMenu::PAGES; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        pages.push_back(SettingsPageOf(pack, page));
        const SettingsPage& p = pages.back();
        EXPECT_TRUE(p.loaded);
        if (!p.loaded) continue;
        EXPECT_GT(p.In(14, 8, 300, 34), 100) << "the page's heading";
        const std::vector<SettingsControl> controls = SettingsControlsOf(page);
        EXPECT_FALSE(controls.empty());
        for (const SettingsControl& c : controls) {
            SCOPED_TRACE("control " + std::to_string(c.id));
            const int middle = (c.cell.top + c.cell.bottom) / 2;
            int rowLeft = c.cell.left;
            for (const SettingsControl& other : controls)
                if (std::abs((other.cell.top + other.cell.bottom) / 2 - middle) <= 6)
                    rowLeft = std::min(rowLeft, other.cell.left);
            EXPECT_GT(p.In(24, middle - 10, rowLeft - 8, middle + 10), 80) << "a caption names the row";
            if (c.slider) {
                const int end = c.cell.left + (c.cell.right - c.cell.left) / 2 + c.track;
                EXPECT_GT(p.In(c.cell.left, middle - 1, end, middle + 2), c.track) << "the track";
                EXPECT_GT(p.In(c.cell.left - 10, c.cell.bottom, c.cell.left + 30, c.cell.bottom + 16), 15)
                    << "the word at the track's start";
                EXPECT_GT(p.In(end - 20, c.cell.bottom, end + 20, c.cell.bottom + 16), 15)
                    << "the word at the track's end";
                continue;
            }
            EXPECT_EQ(p.In(c.cell.left, c.cell.top, c.cell.right, c.cell.bottom), 0)
                << "words under the button";
            if (c.radio) {
                EXPECT_GT(p.In(c.cell.right + 4, middle - 10, c.cell.right + 64, middle + 10), 40)
                    << "the choice's word";
            }
        }
        for (int i = 0; i < g_system.configStringCount; ++i) {
            const int y = g_configStringTable[i].centreY - menu->PageHeight(page);
            if (y < 0 || y >= menu->PageHeight(page + 1) - menu->PageHeight(page)) continue;
            const int x = g_configStringTable[i].centreX;
            EXPECT_EQ(p.In(x - 24, y - 8, x + 24, y + 8), 0) << "words where label " << i << " is put";
            // A label shows a setting that a control of its row changes: none stands alone.
            bool controlled = false;
            for (const SettingsControl& c : controls)
                controlled = controlled || std::abs((c.cell.top + c.cell.bottom) / 2 - y) <= 14;
            EXPECT_TRUE(controlled) << "label " << i << " stands on a row without a control";
        }
    }
    return pages;
}

// One message of a run, fully shown: its text and where its glyphs and its speaker's name are drawn.
struct ShownMessage {
    std::string source;
    Ink text;          // against the message window
    Ink name;          // against the name plate; none for a message without a speaker
    int underBar = 0;  // pixels of the text or the name inside the control bar, when it is up
    bool barShown = false;
};

class DemoRun : public DemoGame {
protected:
    void Frame(bool click = false, int trigger = 0) {
        g_mouseLeft = click ? MOUSE_PRESSED : 0;
        g_trigger = trigger;
        g_main->Update();
        g_main->Draw();
        g_mouseLeft = 0;
        g_trigger = 0;
    }
    // Frames until the current message text is fully shown (at most limit); false when none is.
    bool RunToRevealed(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            CString* text = static_cast<CString*>(g_messageText);
            if (text && text->IsRevealDone() && text->Chars().back()->IsShown()) return true;
        }
        return false;
    }
    // From the start to the second message, fully shown with every glyph at its full level: false
    // when a message does not come. first is the first message's text.
    bool RunToSecondMessage(CObject** first) {
        if (!RunToRevealed(3000)) return false;
        *first = g_messageText;
        Frame(true);  // the click ends the fully shown first message; the second begins
        if (!RunToRevealed(600) || g_messageText == *first) return false;
        for (int i = 0; i < 30; ++i)
            Frame();  // the name plate goes; every glyph has its full level
        return true;
    }
    // The pixels the current message text adds to the frame, inside the message window and outside
    // it: the frame as it is, against the same frame once the text is hidden.
    void TextPixels(int* inside, int* outside) {
        const std::vector<uint32_t> withText = Pixels();
        g_messageText->Hide();
        for (int i = 0; i < 10; ++i)
            Frame();
        const std::vector<uint32_t> without = Pixels();
        const int width = g_frameSurface->GetWidth();
        *inside = *outside = 0;
        for (size_t i = 0; i < withText.size(); ++i) {
            if (withText[i] == without[i]) continue;
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            ++*(x >= kLeft && x < kRight && y >= kTop && y < kBottom ? inside : outside);
        }
    }
    // What the text object draws by itself on an empty frame of the screen's size: the pixels it
    // changes inside the box (left, top, right, bottom) and outside it.
    static Ink InkOf(CObject* text, int left, int top, int right, int bottom) {
        Ink ink;
        if (!text) return ink;
        const uint32_t empty = 0xFF00FF;  // a colour no glyph is drawn in
        CMemorySurface frame;
        if (!frame.Create(g_frameSurface->GetWidth(), g_frameSurface->GetHeight(), 0)) return ink;
        frame.FillRect(0, 0, frame.GetWidth(), frame.GetHeight(), empty, DM_COPY, 0);
        text->Draw(&frame);
        for (int y = 0; y < frame.GetHeight(); ++y)
            for (int x = 0; x < frame.GetWidth(); ++x) {
                if ((frame.GetPixel(x, y) & 0xFFFFFFu) == empty) continue;
                ++(x >= left && x < right && y >= top && y < bottom ? ink.inside : ink.outside);
            }
        return ink;
    }
    // The whole demo from its start to its end: every message fully shown with every glyph at its
    // full level, then clicked away; the choice answered with its first option and the star chosen.
    // At most limit frames.
    std::vector<ShownMessage> EveryMessage(int limit) {
        std::vector<ShownMessage> shown;
        CObject* last = nullptr;
        bool started = false;
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (g_messageWindow) started = true;
            if (started && !g_messageWindow && !g_messageText) break;  // the window has closed: the end
            CSelectMenuManager* menu = dynamic_cast<CSelectMenuManager*>(g_selectMenu);
            if (menu && menu->state == 1) {
                Frame(false, INPUT_DOWN);  // nothing hovered yet: the first option
                Frame(false, INPUT_DECIDE);
                continue;
            }
            if (g_selectButtons) {
                g_mouseX = 400;  // on the star
                g_mouseY = 84;
                Frame();
                Frame(true);
                continue;
            }
            CString* text = static_cast<CString*>(g_messageText);
            if (!text) last = nullptr;  // a later text may take the address of a deleted one
            if (!text || text == last || !text->IsRevealDone() || !text->Chars().back()->IsShown()) continue;
            for (int j = 0; j < 30; ++j)
                Frame();  // every glyph has its full level
            ShownMessage message;
            message.source = text->Source();
            message.text = InkOf(g_messageText, kLeft, kTop, kRight, kBottom);
            message.name = InkOf(g_nameText, kNameLeft, kNameTop, kNameRight, kNameBottom);
            // The control bar as it is on the frame (a new game pins it): where its picture lies.
            if (g_controlBar && g_controlBar->image && g_controlBar->y < g_frameSurface->GetHeight()) {
                const int left = g_controlBar->x, top = g_controlBar->y;
                const int right = left + g_controlBar->image->GetWidth();
                const int bottom = top + g_controlBar->image->GetHeight();
                message.barShown = true;
                message.underBar = InkOf(g_messageText, left, top, right, bottom).inside +
                                   InkOf(g_nameText, left, top, right, bottom).inside;
            }
            shown.push_back(message);
            last = text;
            Frame(true);  // the click ends the message
        }
        return shown;
    }
    // Every message of a whole run lies inside the message window and its speaker's name inside the
    // name plate, and neither reaches under the control bar, which is up all the while (pinned): the
    // six messages a run with the first option shows (demo/scripts/Start.s).
    void ExpectEveryMessageInsideItsWindow() {
        const std::vector<ShownMessage> shown = EveryMessage(20000);
        EXPECT_EQ(shown.size(), 6u);
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE("message " + std::to_string(i + 1) + ": " + platform::ToUtf8(shown[i].source));
            EXPECT_GT(shown[i].text.inside, 500);
            EXPECT_EQ(shown[i].text.outside, 0);
            EXPECT_EQ(shown[i].name.outside, 0);
            EXPECT_TRUE(shown[i].barShown) << "a new game pins the control bar";
            EXPECT_EQ(shown[i].underBar, 0) << "the text is drawn under the control bar";
        }
        EXPECT_GT(shown[0].name.inside, 100);  // the first message has the guide's name
    }
    // One frame as the input poll feeds it: the pointer's button, a key pressed at this frame and one
    // held from an earlier one, and the decide and arrow inputs they make; when the previous frame
    // asked the poll to drop the input, the keys are only held, the button and the inputs lost.
    void PolledFrame(uint8_t left = 0, int key = -1, int held = -1) {
        const bool drop = g_ignoreInput != 0;
        g_ignoreInput = 0;
        std::memset(g_keyPressed, 0, sizeof g_keyPressed);
        std::memset(g_keyDown, 0, sizeof g_keyDown);
        g_mouseLeft = drop ? 0 : left;
        for (int k : {key, held})
            if (k >= 0) g_keyDown[k] = 0x80;
        if (key >= 0 && !drop) g_keyPressed[key] = 0x80;
        g_trigger = g_hold = 0;
        for (const auto& k : {std::make_pair(DIK_RETURN, INPUT_DECIDE),
                              std::make_pair(DIK_RIGHT, INPUT_RIGHT), std::make_pair(DIK_LEFT, INPUT_LEFT)}) {
            if (drop) break;
            if (g_keyPressed[k.first]) g_trigger |= k.second;
            if (g_keyDown[k.first]) g_hold |= k.second;
        }
        g_main->Update();
        g_main->Draw();
        g_mouseLeft = 0;
        g_trigger = g_hold = 0;
        std::memset(g_keyPressed, 0, sizeof g_keyPressed);
        std::memset(g_keyDown, 0, sizeof g_keyDown);
    }
    // The settings opened by F7 once the first message is shown, their strip scrolled by the wheel
    // down to scroll.
    void OpenSettingsScrolledTo(int scroll) {
        ASSERT_TRUE(RunToRevealed(3000));
        PolledFrame(0, DIK_F7);
        for (int i = 0; i < 60 && g_mode != GMODE_CONFIG; ++i)
            PolledFrame();
        ASSERT_EQ(g_mode, GMODE_CONFIG);
        for (int i = 0; i < 100 && g_config.configScroll < scroll; ++i) {
            g_wheelRaw = -120;
            PolledFrame();
            g_wheelRaw = 0;
            PolledFrame();
        }
        ASSERT_EQ(g_config.configScroll, scroll) << "the strip scrolled down to " << scroll;
        for (int i = 0; i < 30; ++i)
            PolledFrame();
    }
    // The settings scrolled to their end, where the last page (the keys and the pad) fills the strip's
    // lower half.
    void OpenSettingsAtTheirEnd() {
        CConfigMenu* menu = dynamic_cast<CConfigMenu*>(g_configMenu);
        ASSERT_NE(menu, nullptr);
        OpenSettingsScrolledTo(menu->TotalHeight() -
                               (g_system.screenHeight - g_system.barSize - CConfigMenu::STRIP));
    }
    // Each key and pad button's prompt, asked by a click on its button and cancelled by Esc: the
    // prompt's two lines (what to press, how to cancel) each stand whole on one line inside the box's
    // picture, and the box covers none of the buttons nor the labels of the keys and pad buttons, nor
    // any other control in view; the button's help chip covers none of the page's words.
    void ExpectKeyPromptsFit() {
        ASSERT_NO_FATAL_FAILURE(OpenSettingsAtTheirEnd());
        CConfigMenu* menu = dynamic_cast<CConfigMenu*>(g_configMenu);
        std::vector<Rect> keep;
        for (int id = kFirstKeyButton; id < kFirstKeyButton + kKeyButtons; ++id) {
            CObject* button = g_buttonObjects[id];
            ASSERT_NE(button, nullptr) << id;
            ASSERT_NE(button->anime, nullptr) << id;
            Rect r{};
            button->anime->GetCellRect(&r, button->GetX(), button->GetY(), GetButton(id)->cellNormal, 0);
            keep.push_back(r);
        }
        for (int i = CConfigMenu::FIRST_KEY_LABEL; i < CConfigMenu::FIRST_COLOUR_LABEL; ++i) {
            CObject* label = menu->labels[i];
            ASSERT_NE(label, nullptr);
            ASSERT_NE(label->image, nullptr);
            const int x = menu->GetX() + label->x, y = menu->GetY() + label->y;
            keep.push_back(Rect{x, y, x + label->image->GetWidth(), y + label->image->GetHeight()});
        }
        // The other controls in view (the volume page's sliders above the keys, the whole track that
        // their knobs run along): the box is drawn a little see-through, and a knob would show through.
        const int viewTop = CConfigMenu::TOP, viewBottom = g_system.screenHeight - g_system.barSize -
                                                           CConfigMenu::STRIP + CConfigMenu::TOP;
        int inView = 0;
        for (int id = 52; id < kFirstKeyButton; ++id) {
            CObject* control = g_buttonObjects[id];
            if (!control || !GetButton(id)) continue;
            Rect r{};
            if (CSlider* slider = dynamic_cast<CSlider*>(control))
                r = Rect{slider->GetX() - 8, slider->GetY() - 12, slider->GetX() + slider->width + 8,
                         slider->GetY() + 12};
            else if (control->anime)
                control->anime->GetCellRect(&r, control->GetX(), control->GetY(), GetButton(id)->cellNormal,
                                            0);
            else
                continue;
            if (r.bottom <= viewTop || r.top >= viewBottom) continue;
            keep.push_back(r);
            ++inView;
        }
        EXPECT_GT(inView, 0) << "the page above the keys shows its controls";
        const SettingsPage keysPage = SettingsPageOf(g_systemPack, CConfigMenu::PAGES - 1);
        ASSERT_TRUE(keysPage.loaded);
        const int pageX = menu->GetX(), pageY = menu->GetY() + menu->PageHeight(CConfigMenu::PAGES - 1);
        for (int id = kFirstKeyButton; id < kFirstKeyButton + kKeyButtons; ++id) {
            SCOPED_TRACE("button " + std::to_string(id));
            const Rect& cell = keep[static_cast<size_t>(id - kFirstKeyButton)];
            g_mouseX = (cell.left + cell.right) / 2;
            g_mouseY = (cell.top + cell.bottom) / 2;
            PolledFrame();
            // The pointer on the key cap names it in a chip, which covers no word of the page (the
            // columns' headings above the caps).
            const CHelpChip* chip = dynamic_cast<CHelpChip*>(g_popup);
            ASSERT_NE(chip, nullptr) << "the key cap names itself";
            EXPECT_EQ(
                keysPage.In(chip->left - pageX, chip->top - pageY, chip->right - pageX, chip->bottom - pageY),
                0)
                << "the chip (" << chip->left << ", " << chip->top << ") - (" << chip->right << ", "
                << chip->bottom << ") covers words of the page";
            PolledFrame(MOUSE_PRESSED);
            for (int i = 0; i < 30; ++i)
                PolledFrame();
            CMessageBox* box = dynamic_cast<CMessageBox*>(g_messageBox);
            ASSERT_NE(box, nullptr) << "the click asks for the key";
            ASSERT_NE(box->image, nullptr) << "the prompt has its picture";
            ASSERT_NE(box->text, nullptr);
            const Rect area{box->x, box->y, box->x + box->image->GetWidth(),
                            box->y + box->image->GetHeight()};
            std::set<int> lines;
            for (const CChar* c : box->text->Chars())
                if (c->sprite && c->sprite->GetWidth() > 0) lines.insert(c->y);
            EXPECT_EQ(lines.size(), 2u) << "a line of the prompt is broken";
            const Ink ink = InkOf(box->text, area.left, area.top, area.right, area.bottom);
            EXPECT_GT(ink.inside, 500);
            EXPECT_EQ(ink.outside, 0) << "the prompt reaches out of its box";
            for (const Rect& r : keep)
                EXPECT_TRUE(r.right <= area.left || r.left >= area.right || r.bottom <= area.top ||
                            r.top >= area.bottom)
                    << "the prompt covers (" << r.left << ", " << r.top << ") - (" << r.right << ", "
                    << r.bottom << ")";
            PolledFrame(0, DIK_ESCAPE);
            for (int i = 0; i < 60 && (g_main->keyAssign != 0 || g_messageBox); ++i)
                PolledFrame();
            ASSERT_EQ(g_main->keyAssign, 0) << "Esc cancels the prompt";
            ASSERT_EQ(g_mode, GMODE_CONFIG) << "and leaves the settings open";
        }
    }
    // The music gallery (the extra mode opened first when it is not), both tracks heard, nothing
    // focused: each of its rows lies whole left of the scroll bar's column, its rim shown on the
    // frame, and names its track, a line of glyphs across the row's middle. The rows' pixels that
    // differ from the bare row, for comparing editions.
    std::vector<std::vector<uint32_t>> ExpectMusicRowsWholeAndTitled() {
        std::vector<std::vector<uint32_t>> titles;
        g_bgmHeard[0] = g_bgmHeard[1] = 1;
        auto interactive = [] {
            const CExtraMode* mode = static_cast<CExtraMode*>(g_extraMode);
            return mode && mode->state == CExtraMode::INTERACTIVE;
        };
        if (!g_extraMode) {
            g_main->CmdCgGallery();
            for (int i = 0; i < 200 && !interactive(); ++i)
                Frame();
        }
        ExtraSwitchGallery(GMODE_MUSIC_GALLERY);
        for (int i = 0; i < 200 && !interactive(); ++i)
            Frame();
        EXPECT_TRUE(interactive());
        EXPECT_EQ(g_mode, GMODE_MUSIC_GALLERY);
        for (int i = 0; i < 30; ++i)
            Frame();  // every row at its full level
        const CExtraMode* mode = static_cast<CExtraMode*>(g_extraMode);
        if (!mode) return titles;
        const std::vector<uint32_t> frame = Pixels();
        const int screen = g_frameSurface->GetWidth(), column = screen - g_system.barSize;
        auto gap = [](uint32_t a, uint32_t b) {
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
            return most;
        };
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            const CBGMThumbnail* row = mode->musicRows[i];
            if (!row || !row->image) {
                ADD_FAILURE() << "the row has no picture";
                continue;
            }
            EXPECT_EQ(row->heard, 1);
            const int w = row->image->GetWidth(), h = row->image->GetHeight();
            EXPECT_LE(row->x + w, column) << "the row runs under the scroll bar's column";
            uint32_t rim = 0;
            pictures::PicturePixel("panel", w - 1, h / 2, w, h, &rim);
            const size_t right = static_cast<size_t>((row->y + h / 2) * screen + row->x + w - 1);
            EXPECT_LE(gap(frame[right], rim & 0xFFFFFF), 2) << "the row's right rim on the frame";
            // The title: the pixels that differ from the bare row, across its middle.
            std::vector<uint32_t> ink;
            int first = w, last = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t bare = 0;
                    pictures::PicturePixel("panel", x, y, w, h, &bare);
                    const uint32_t shown = frame[static_cast<size_t>((row->y + y) * screen + row->x + x)];
                    const bool differs = gap(shown, bare & 0xFFFFFF) > 24;
                    ink.push_back(differs ? shown : 0);
                    if (!differs) continue;
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            EXPECT_GT(last - first, 4 * 18) << "no title of several glyphs on the row";
            EXPECT_LT(std::abs((first + last) / 2 - w / 2), 12) << "the title is not at the row's middle";
            titles.push_back(ink);
        }
        if (titles.size() == 2) {
            EXPECT_NE(titles[0], titles[1]) << "the two tracks' rows look alike";
        }
        return titles;
    }
    // The frame's colours, read in one lock (the accelerated back-end reads its target back once).
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        CSurface* frame = g_frameSurface;
        if (!frame->Lock() || !frame->GetPixels()) return out;
        const int stride = frame->GetBufferWidth();
        for (int y = 0; y < frame->GetHeight(); ++y)
            for (int x = 0; x < frame->GetWidth(); ++x)
                out.push_back(frame->GetPixels()[y * stride + x] & 0xFFFFFFu);
        frame->Unlock();
        return out;
    }
};

}  // namespace demo
