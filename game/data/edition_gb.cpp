// The GB2312 edition (game-gb): its own texts, key names and fixed characters, one string for each row of
// edition_list.inc. This file is UTF-8 and is compiled with -fexec-charset=CP936 (or rewritten by
// tools/edition/edition_bytes for other compilers), so every literal below is stored in the edition's
// code page.
#include "game/data/edition.h"

namespace {

constexpr EditionText kTextStrings[] = {
    {TEXT_GAMEDATA_FAILED, "设定文件读入失败。"},
    {TEXT_TABLE_OPEN_FAILED, "设定文件%s无法打开"},
    {TEXT_BUTTON_TABLE_FAILED, "按钮信息桌面初始化失败"},
    {TEXT_INPUT_FAILED, "输入设备初始化失败"},
    {TEXT_DRAW_FAILED, "绘图引擎初始化失败"},
    {TEXT_SOUND_FAILED, "DirectSound初始化失败"},
    {TEXT_ANIME_FAILED, "动画(%s)初始化失败"},
    {TEXT_WAVE_FAILED, "WAVE(%s)初始化失败"},
    {TEXT_CONFIRM_QUIT, "确定要结束游戏吗？"},
    {TEXT_SCREENSHOT_SAVED, "保存完毕"},
    {TEXT_SAVED_SLOT, "%d号存档储存完毕"},
    {TEXT_LOADED_SLOT, "%d号存档读取完毕"},
    {TEXT_LOADED_AUTO, "AUTO %d号存档读取完毕"},
    {TEXT_BACK_TO_CHOICE, "回到前一个选择肢"},
    {TEXT_SKIP_STOPPED, "强制停止"},
    {TEXT_SKIP_UNREAD, "遇到未读文本停止快进"},
    {TEXT_SKIP_REACHED, "快进到下一个选择肢"},
    {TEXT_AUTOSAVED, "自动存档完毕"},
    {TEXT_SAVE_FAILED, "%d号存档储存失败"},
    {TEXT_AUTOSAVE_FAILED, "自动存档失败"},
    {TEXT_SLOT_EMPTY, "%d号没有存档数据"},
    {TEXT_AUTO_SLOT_EMPTY, "AUTO %d号没有存档数据"},
    {TEXT_LOAD_FAILED, "%d号存档读取失败"},
    {TEXT_AUTO_LOAD_FAILED, "AUTO %d号存档读取失败"},
    {TEXT_NO_SCROLL, "无法继续向上（下）滚动"},
    {TEXT_NO_EARLIER_CHOICE, "无法返回"},
    {TEXT_AUTOSAVE_ONLY, "自动存档专用"},
    {TEXT_NEEDS_CLEAR, "没有通关是无法使用的喔～"},
    {TEXT_NO_BACKLOG, "备份记录不存在"},
    {TEXT_NO_VOICE, "没有音声"},
    {TEXT_NOT_IN_REPLAY, "回想模式不能使用"},
    {TEXT_UNREAD_NO_SKIP, "不能快进未读文本"},
    {TEXT_NOT_AT_CHOICE, "选择肢处不能使用"},
    {TEXT_NOT_IN_EVENT, "事件模式中不能使用此功能"},
    {TEXT_ASSIGN_KEY_A, "请按下为功能键Ａ分配的键盘按键@n（鼠标右键或ＥＳＣ键取消）"},
    {TEXT_ASSIGN_KEY_B, "请按下为功能键Ｂ分配的键盘按键@n（鼠标右键或ＥＳＣ键取消）"},
    {TEXT_ASSIGN_KEY_C, "请按下为功能键Ｃ分配的键盘按键@n（鼠标右键或ＥＳＣ键取消）"},
    {TEXT_ASSIGN_PAD_A, "请按下为功能键Ａ分配的手柄按键@n（鼠标右键或ＥＳＣ键取消）"},
    {TEXT_ASSIGN_PAD_B, "请按下为功能键Ｂ分配的手柄按键@n（鼠标右键或ＥＳＣ键取消）"},
    {TEXT_ASSIGN_PAD_C, "请按下为功能键Ｃ分配的手柄按键@n（鼠标右键或ＥＳＣ键取消）"},
    {TEXT_BACKLOG_SPEAKER, "【%s】@n%s"},
    {TEXT_BACKLOG_CHOICE, "【选择肢】@n"},
    {TEXT_NO_DATA, "<<　ＮＯ　ＤＡＴＡ　>>"},
    {TEXT_SAVE_HINT_MOUSE, "※单击滑鼠左键保存@n　单击滑鼠右键读取"},
    {TEXT_SAVE_HINT_PAD, "※Ａ键存档@n　Ｂ键读档"},
    {TEXT_CG_LOCKED, "未曾出现过的ＣＧ"},
    {TEXT_MUSIC_LOCKED, "未曾出现过的曲子"},
    {TEXT_SCENE_LOCKED, "未曾出现过的场景"},
    {TEXT_MUSIC_PREFIX, "∮"},
    {TEXT_NOTICE_FIRST_LINE, "当前游戏将以使用DirectX绘图的方式启动。"},
    {TEXT_NOTICE_ADVICE,
     "※在游戏中如果遇到画面凌乱、动作严重拖慢、　以及程序非正常关闭的情况、请启动动作设定　工具将绘图模式设置"
     "为「不使用DirectX」。"},
    {TEXT_NOTICE_CHECK, "不再显示此窗口"},
    {TEXT_NOTICE_OK, "OK"},
    {TEXT_NOTICE_CAPTION, "Dialog"},
    {TEXT_NOTICE_FONT, "宋体"},
    {TEXT_BOX_YES, "是"},
    {TEXT_BOX_NO, "否"},
    {TEXT_CONFIG_SAVE_FAILED, "设置储存失败"},
};

// The names of the list's keys and its fixed characters, in its order and grouped as it groups them.
// clang-format off
constexpr const char* kKeyNameStrings[] = {
    "１", "２", "３", "４", "５", "６", "７", "８", "９", "０", "－", "＝",
    "ＴＡＢ", "Ｑ", "Ｗ", "Ｅ", "Ｒ", "Ｔ", "Ｙ", "Ｕ", "Ｉ", "Ｏ", "Ｐ", "［", "］",
    "Ａ", "Ｓ", "Ｄ", "Ｆ", "Ｇ", "Ｈ", "Ｊ", "Ｋ", "Ｌ", "；", "：",
    "バックスラッシュ", "Ｚ", "Ｘ", "Ｃ", "Ｖ", "Ｂ", "Ｎ", "Ｍ", "，", "．", "／",
    "＊（数字键）", "７（数字键）", "８（数字键）", "９（数字键）", "－（数字键）", "４（数字键）",
    "５（数字键）", "６（数字键）", "＋（数字键）", "１（数字键）", "２（数字键）", "３（数字键）",
    "０（数字键）", "．（数字键）",
    "￥", "＝（数字键）", "＠", "，（数字键）", "／（数字键）",
    "ＨＯＭＥ", "ＥＮＤ", "ＩＮＳＥＲＴ", "ＤＥＬＥＴＥ",
};

// GB2312 has no katakana middle dot; its own middle dot takes that place in the line-breaking group.
constexpr const char* kCharStrings[] = {
    "…·：；！？゛゜‐’”）〕］｝〉》」』】、。，．",
    "‘“（〔［｛〈《「『【",
    "、。…",
    "「", "」", "『", "』", "　", "，", "【", "】", "（", "）", "＞", "－",
};
// clang-format on

}  // namespace

#include "game/data/edition_tables.inc"

const Edition kEditionGb = {
    "gb",
    &platform::kCodePage936,
    "CP936",
    134,
    "zh-cn",
    {"Tavrin4", "Tavrin3", "Tavrin2", "Tavrin"},
    kTexts,
    kChars,
    {"通常事件", "重要事件", "强制事件", "带条件的强制事件", "角色线事件", "结局", "ＧＯＯＤ　ＥＤＩＮＧ",
     "附加事件", "ＢＡＤ　ＥＤＩＮＧ"},
    kKeyNames.entry,
    kKeyNameCount,
    {183, 99, 9, 134},
};
