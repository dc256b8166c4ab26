// The demo's save panels as the player renders them (its System.dat and "SaveMenu.ani"): at the longest
// summary a demo save holds (the third message, cut to the header's 127 bytes) the story date, the
// time of saving, the summary and the slot number lie side by side without one touching another, all
// on the panel; the slot numbers, the auto slots' too, read on one line inside it; an empty slot's
// notice is whole on it; and the save chip, which the player puts at a fixed place beside a focused
// panel, covers no panel's number, date or time, and shows the longest summary whole above its time
// of saving.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/draw/memory_surface.h"
#include "engine/draw/surface.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/data/button_table.h"
#include "game/data/game_data.h"
#include "game/data/save_file.h"
#include "menu/save_info.h"
#include "menu/save_menu.h"
#include "platform/codepage.h"
#include "scene/core/scene.h"
#include "scene/text/message_window.h"
#include "tests/e2e/in_process/demo/demo_run.h"
#include "tests/support/test_support.h"
#include "tools/pictures/pictures.h"

namespace {

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right and bottom exclusive
    bool Empty() const { return right < 0; }
    bool Meets(const Box& o) const {
        return !Empty() && !o.Empty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

std::string Describe(const Box& b) {
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") - (" + std::to_string(b.right) +
           ", " + std::to_string(b.bottom) + ")";
}

// The pixels of a panel picture that hold ink (the picture is cleared to transparency first).
Box InkBoxOf(CSurface* picture) {
    Box b;
    if (!picture) return b;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x) {
            if (picture->GetPixel(x, y) == 0) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 1);
            b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
}

// The third message of the story in the game's code page, as a save at it sums it up: the text cut to
// 127 bytes without splitting a character.
std::string LongestSummary() {
    std::istringstream script(testsupport::ReadFile(testsupport::SourcePath("demo/scripts/Start.s")));
    std::string line, text;
    bool seen = false;
    while (std::getline(script, line) && text.empty()) {
        if (line.rfind("block 2", 0) == 0) seen = true;
        if (!seen || line.rfind("call 164 ", 0) != 0) continue;
        const size_t end = line.rfind('"');
        const size_t start = line.rfind('"', end - 1);
        text = platform::FromUtf8(line.substr(start + 1, end - start - 1));
    }
    size_t cut = 0;
    while (cut < text.size()) {
        const size_t next = cut + (static_cast<unsigned char>(text[cut]) >= 0x80 ? 2 : 1);
        if (next > 127) break;
        cut = next;
    }
    return text.substr(0, cut);
}

// The chip's own texts below its rule (the title stands above it): the summary, however many lines it
// wraps to, ends above the time of saving, which stands whole inside the chip's box. The time is the
// yellow ink, the summary (the guide's colour) the other.
void ExpectTheSummaryAboveTheDate(const CSaveInfo* chip) {
    ASSERT_NE(chip->info, nullptr);
    CSurface* info = chip->info;
    Box summary, date;
    for (int y = 32; y < info->GetHeight(); ++y)
        for (int x = 0; x < info->GetWidth(); ++x) {
            const uint32_t p = info->GetPixel(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, blue = p & 0xFF;
            if ((p >> 24) == 0 || r + g + blue == 0) continue;
            Box& b = 2 * blue < r && 2 * blue < g ? date : summary;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 1);
            b.bottom = std::max(b.bottom, y + 1);
        }
    ASSERT_FALSE(summary.Empty());
    ASSERT_FALSE(date.Empty());
    EXPECT_LE(summary.bottom, date.top)
        << "the summary " << Describe(summary) << " runs into the time of saving " << Describe(date);
    EXPECT_LE(date.bottom, info->GetHeight() - 8) << "the time of saving leaves the chip " << Describe(date);
}

// The demo at its title: the menu's panels are made at start-up, before the story begins.
class DemoSavePanelTest : public demo::DemoRun {
protected:
    void SetUp() override { StartAtTitle(); }
};

TEST_F(DemoSavePanelTest, TheFieldsStandApartAtTheLongestSummaryAndTheChipBesideThem) {
    CSaveMenu* panel = dynamic_cast<CSaveMenu*>(g_buttonObjects[CSaveMenu::FIRST_ID]);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Slot(), 0);
    const int width = panel->panelWidth, height = panel->panelHeight;
    ASSERT_GT(width, 0);

    const std::string summary = LongestSummary();
    ASSERT_GT(summary.size(), 120u);
    SaveHeader& header = g_saveHeaders[0];
    header.saveSpeaker = 0;
    header.gameMonth = 12;
    header.gameDay = 17;
    const int32_t savedAt[6] = {2026, 12, 17, 15, 4, 5};
    std::memcpy(header.savedAt, savedAt, sizeof savedAt);
    std::memcpy(header.summary, summary.c_str(), summary.size() + 1);

    // Each field alone on the panel (the others hidden by a negative x, as a game may hide them).
    const int counter = g_system.slotCounterPos, text = g_system.slotTextPos, date = g_system.slotDatePos;
    auto alone = [&](int* keep) {
        const int kept = *keep;
        g_system.slotCounterPos = g_system.slotTextPos = g_system.slotDatePos = -1;
        *keep = kept;
        panel->RenderSlot(0);
        const Box box = InkBoxOf(panel->image);
        g_system.slotCounterPos = counter;
        g_system.slotTextPos = text;
        g_system.slotDatePos = date;
        return box;
    };
    const struct {
        const char* name;
        Box box;
    } fields[] = {
        // The slot number's digits, drawn beside the panel picture from x 10 to 27.
        {"number", Box{10, 0, 27, height}},
        {"story date", alone(&g_system.slotCounterPos)},
        {"time of saving", alone(&g_system.slotDatePos)},
        {"summary", alone(&g_system.slotTextPos)},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.box.Empty());
        EXPECT_GE(f.box.left, 0);
        EXPECT_LE(f.box.right, width);
        EXPECT_LE(f.box.bottom, height);
    }
    for (size_t i = 0; i < std::size(fields); ++i)
        for (size_t j = i + 1; j < std::size(fields); ++j)
            EXPECT_FALSE(fields[i].box.Meets(fields[j].box))
                << fields[i].name << " " << Describe(fields[i].box) << " meets " << fields[j].name << " "
                << Describe(fields[j].box);
    // The summary runs on to the panel's right end; its second line (the header holds more than one
    // line's worth) is not shown on the panel.
    EXPECT_GT(fields[3].box.right, width - 16);
    EXPECT_LT(fields[3].box.bottom - fields[3].box.top, 2 * g_system.fontPresets[12].glyphHeight);

    // The slot numbers as the panel draws them beside its picture (collapsed, the panel and its
    // number only), each on one line inside the panel clear of its rim, one column of ink a character,
    // left of the story date: the manual slots' "1" and "10", the auto slots' "A1" and "A10".
    {
        CMemorySurface canvas;
        ASSERT_TRUE(canvas.Create(width, height, 0));
        const int keptX = panel->x, keptY = panel->y, keptPage = g_config.savePage;
        ASSERT_EQ(panel->state, CSaveMenu::COLLAPSED);
        panel->x = panel->y = 0;
        const struct { int slot, characters; } labels[] = {{0, 1}, {9, 2}, {99, 2}, {108, 3}};
        for (const auto& label : labels) {
            SCOPED_TRACE("slot " + std::to_string(label.slot + 1));
            g_config.savePage = label.slot;
            panel->Draw(&canvas);
            Box ink;
            std::vector<bool> inked(static_cast<size_t>(width), false);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    uint32_t bare = 0;
                    pictures::PicturePixel("panel", x, y, width, height, &bare);
                    if (((canvas.GetPixel(x, y) ^ bare) & 0xFFFFFF) == 0) continue;
                    inked[static_cast<size_t>(x)] = true;
                    ink.left = std::min(ink.left, x);
                    ink.top = std::min(ink.top, y);
                    ink.right = std::max(ink.right, x + 1);
                    ink.bottom = std::max(ink.bottom, y + 1);
                }
            int columns = 0;
            for (int x = 0; x < width; ++x)
                if (inked[static_cast<size_t>(x)] && (x == 0 || !inked[static_cast<size_t>(x - 1)]))
                    ++columns;
            ASSERT_FALSE(ink.Empty());
            EXPECT_EQ(columns, label.characters) << "the characters stand side by side " << Describe(ink);
            EXPECT_LE(ink.bottom - ink.top, 12) << "on one line " << Describe(ink);
            EXPECT_GE(ink.left, 2) << Describe(ink);
            EXPECT_GE(ink.top, 2) << "clear of the rim " << Describe(ink);
            EXPECT_LE(ink.bottom, height - 2) << "clear of the rim " << Describe(ink);
            EXPECT_LE(ink.right, fields[1].box.left) << "left of the story date " << Describe(ink);
        }
        panel->x = keptX;
        panel->y = keptY;
        g_config.savePage = keptPage;
    }

    // The slot's save chip, made as a focused panel makes it.
    g_main->ShowSaveInfo(604, 300, 0);
    ASSERT_NE(dynamic_cast<CSaveInfo*>(g_popup), nullptr);
    ExpectTheSummaryAboveTheDate(dynamic_cast<CSaveInfo*>(g_popup));
    g_main->CloseHelpChip();

    // An empty slot's notice, whole on the panel: the full width of its 22 bytes.
    header.saveSpeaker = -1;
    panel->RenderSlot(0);
    const Box empty = InkBoxOf(panel->image);
    ASSERT_FALSE(empty.Empty());
    EXPECT_GE(empty.right - empty.left, 22 * g_system.fontPresets[9].glyphWidth / 2 - 8) << Describe(empty);
    EXPECT_LT(empty.right, width) << Describe(empty);

    // The save chip of each focused panel of the open save menu (opened as a script's command opens
    // it), where the player shows it: it lies beside every panel's number, date and time.
    g_main->CmdSaveMenu();
    for (int i = 0; i < 120 && g_mode != GMODE_SAVEMENU; ++i)
        PolledFrame();
    ASSERT_EQ(g_mode, GMODE_SAVEMENU);
    for (int i = 0; i < 60; ++i)
        PolledFrame();  // the panels at rest
    for (int id = CSaveMenu::FIRST_ID; id < CSaveMenu::FIRST_ID + CSaveMenu::PANELS; ++id) {
        SCOPED_TRACE("panel " + std::to_string(id));
        CObject* focused = g_buttonObjects[id];
        ASSERT_NE(focused, nullptr);
        g_mouseX = focused->GetX() + width / 2;
        g_mouseY = focused->GetY() + height / 2;
        for (int i = 0; i < 60 && !(g_main->focus == focused && dynamic_cast<CSaveInfo*>(g_popup)); ++i)
            PolledFrame();
        const CSaveInfo* shown = dynamic_cast<CSaveInfo*>(g_popup);
        ASSERT_NE(shown, nullptr) << "the panel shows its chip";
        const Box chip{shown->left, shown->top, shown->right, shown->bottom};
        for (int other = CSaveMenu::FIRST_ID; other < CSaveMenu::FIRST_ID + CSaveMenu::PANELS; ++other) {
            const int x = g_buttonObjects[other]->GetX(), y = g_buttonObjects[other]->GetY();
            for (size_t f = 0; f < 3; ++f) {
                const Box on{x + fields[f].box.left, y + fields[f].box.top, x + fields[f].box.right,
                             y + fields[f].box.bottom};
                EXPECT_FALSE(chip.Meets(on))
                    << "the chip " << Describe(chip) << " covers the " << fields[f].name << " of panel "
                    << other << " at " << Describe(on);
            }
        }
    }
}

}  // namespace
