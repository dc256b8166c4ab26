// The Shift-JIS edition (game): its own texts, key names and fixed characters, one string for each row of
// edition_list.inc. This file is UTF-8 and is compiled with -fexec-charset=CP932 (or rewritten by
// tools/edition/edition_bytes for other compilers), so every literal below is stored in the edition's
// code page.
#include "game/data/edition.h"

namespace {

// Each row carries its TEXT_ id beside the string. Rows with %d or %s are formats: LoadTable
// passes TEXT_TABLE_OPEN_FAILED to snprintf with one string argument, so that row must keep
// exactly one %s; for BGM.dat it yields "設定ファイルBGM.datが開けません". In code page 932 a character's
// second byte can equal an ASCII one (表 is 95 5C, ending in a backslash), so code scanning these
// texts must step by character, not by byte.
constexpr EditionText kTextStrings[] = {
    {TEXT_GAMEDATA_FAILED, "設定ファイルの読み込みに失敗しました。"},
    {TEXT_TABLE_OPEN_FAILED, "設定ファイル%sが開けません"},
    {TEXT_BUTTON_TABLE_FAILED, "ボタン情報テーブルの初期化に失敗しました"},
    {TEXT_INPUT_FAILED, "入力デバイスの初期化に失敗しました"},
    {TEXT_DRAW_FAILED, "描画エンジンの初期化に失敗しました"},
    {TEXT_SOUND_FAILED, "DirectSoundの初期化に失敗しました"},
    {TEXT_ANIME_FAILED, "アニメ(%s)の初期化に失敗しました"},
    {TEXT_WAVE_FAILED, "WAVE(%s)の初期化に失敗しました"},
    {TEXT_CONFIRM_QUIT, "ゲームを終了しますか？"},
    {TEXT_SCREENSHOT_SAVED, "に保存しました"},
    {TEXT_SAVED_SLOT, "%d番にセーブしました"},
    {TEXT_LOADED_SLOT, "%d番をロードしました"},
    {TEXT_LOADED_AUTO, "AUTO %d番をロードしました"},
    {TEXT_BACK_TO_CHOICE, "一つ前の選択肢に戻りました"},
    {TEXT_SKIP_STOPPED, "強制的に停止しました"},
    {TEXT_SKIP_UNREAD, "未読文で停止しました"},
    {TEXT_SKIP_REACHED, "次の選択肢まで進みました"},
    {TEXT_AUTOSAVED, "オートセーブしました"},
    {TEXT_SAVE_FAILED, "%d番にセーブできませんでした"},
    {TEXT_AUTOSAVE_FAILED, "オートセーブできませんでした"},
    {TEXT_SLOT_EMPTY, "%d番にはセーブされていません"},
    {TEXT_AUTO_SLOT_EMPTY, "AUTO %d番にはセーブされていません"},
    {TEXT_LOAD_FAILED, "%d番をロードできませんでした"},
    {TEXT_AUTO_LOAD_FAILED, "AUTO %d番をロードできませんでした"},
    {TEXT_NO_SCROLL, "これ以上スクロールできません"},
    {TEXT_NO_EARLIER_CHOICE, "これ以上戻れません"},
    {TEXT_AUTOSAVE_ONLY, "オートセーブ専用です"},
    {TEXT_NEEDS_CLEAR, "クリアしないと使用できません"},
    {TEXT_NO_BACKLOG, "バックログが存在しません"},
    {TEXT_NO_VOICE, "ボイスがありません"},
    {TEXT_NOT_IN_REPLAY, "回想モードでは使用できません"},
    {TEXT_UNREAD_NO_SKIP, "未読文はスキップできません"},
    {TEXT_NOT_AT_CHOICE, "選択肢では使用できません"},
    {TEXT_NOT_IN_EVENT, "ｲﾍﾞﾝﾄﾓｰﾄﾞでは使用できません"},
    {TEXT_ASSIGN_KEY_A, "Ａボタンに割り当てるキーを押してください@n（右クリック、ＥＳＣキーでキャンセル）"},
    {TEXT_ASSIGN_KEY_B, "Ｂボタンに割り当てるキーを押してください@n（右クリック、ＥＳＣキーでキャンセル）"},
    {TEXT_ASSIGN_KEY_C, "Ｃボタンに割り当てるキーを押してください@n（右クリック、ＥＳＣキーでキャンセル）"},
    {TEXT_ASSIGN_PAD_A, "Ａボタンに割り当てるボタンを押してください@n（右クリック、ＥＳＣキーでキャンセル）"},
    {TEXT_ASSIGN_PAD_B, "Ｂボタンに割り当てるボタンを押してください@n（右クリック、ＥＳＣキーでキャンセル）"},
    {TEXT_ASSIGN_PAD_C, "Ｃボタンに割り当てるボタンを押してください@n（右クリック、ＥＳＣキーでキャンセル）"},
    {TEXT_BACKLOG_SPEAKER, "【%s】@n%s"},
    {TEXT_BACKLOG_CHOICE, "【選択肢】@n"},
    {TEXT_NO_DATA, "<<　ＮＯ　ＤＡＴＡ　>>"},
    {TEXT_SAVE_HINT_MOUSE, "※左クリックでセーブ@n　右クリックでロード"},
    {TEXT_SAVE_HINT_PAD, "※Ａボタンでセーブ@n　Ｂボタンでロード"},
    {TEXT_CG_LOCKED, "一度も見たことがないＣＧです"},
    {TEXT_MUSIC_LOCKED, "一度も聞いたことがない曲です"},
    {TEXT_SCENE_LOCKED, "一度も見たことがないシーンです"},
    {TEXT_MUSIC_PREFIX, "♪"},
    {TEXT_NOTICE_FIRST_LINE, "画面の描画にDirectXを使用する設定で起動します。"},
    {TEXT_NOTICE_ADVICE,
     "ゲーム中に画面が乱れる、極端に動作が重い、不正終了するなどの不具合が起こる場合は、起動設定ツールで描画"
     "モードを「DirectXを使用しない」設定に変更して下さい。"},
    {TEXT_NOTICE_CHECK, "今後このウィンドウを表示しない"},
    {TEXT_NOTICE_OK, "OK"},
    {TEXT_NOTICE_CAPTION, "Dialog"},
    {TEXT_NOTICE_FONT, "ＭＳ Ｐゴシック"},
    {TEXT_BOX_YES, "はい"},
    {TEXT_BOX_NO, "いいえ"},
    {TEXT_CONFIG_SAVE_FAILED, "設定を保存できませんでした"},
};

// The names of the list's keys and its fixed characters, in its order and grouped as it groups them.
// clang-format off
constexpr const char* kKeyNameStrings[] = {
    "１", "２", "３", "４", "５", "６", "７", "８", "９", "０", "－", "＝",
    "ＴＡＢ", "Ｑ", "Ｗ", "Ｅ", "Ｒ", "Ｔ", "Ｙ", "Ｕ", "Ｉ", "Ｏ", "Ｐ", "［", "］",
    "Ａ", "Ｓ", "Ｄ", "Ｆ", "Ｇ", "Ｈ", "Ｊ", "Ｋ", "Ｌ", "；", "：",
    "バックスラッシュ", "Ｚ", "Ｘ", "Ｃ", "Ｖ", "Ｂ", "Ｎ", "Ｍ", "，", "．", "／",
    "＊（テンキー）", "７（テンキー）", "８（テンキー）", "９（テンキー）", "－（テンキー）",
    "４（テンキー）", "５（テンキー）", "６（テンキー）", "＋（テンキー）", "１（テンキー）",
    "２（テンキー）", "３（テンキー）", "０（テンキー）", "．（テンキー）",
    "￥", "＝（テンキー）", "＠", "，（テンキー）", "／（テンキー）",
    "ＨＯＭＥ", "ＥＮＤ", "ＩＮＳＥＲＴ", "ＤＥＬＥＴＥ",
};

// These entries have no ids, so position alone identifies them, and an inserted or swapped string
// shifts the meaning of those after it. The first three are sets of characters, the other twelve a
// single character each. Every character here takes two bytes in the code page, so the eleven
// opening marks of the second string occupy 22 bytes. The entry that looks blank is a full-width
// space, not an empty string.
constexpr const char* kCharStrings[] = {
    "…・：；！？゛゜‐’”）〕］｝〉》」』】、。，．",
    "‘“（〔［｛〈《「『【",
    "、。…",
    "「", "」", "『", "』", "　", "，", "【", "】", "（", "）", "＞", "－",
};
// clang-format on

}  // namespace

#include "game/data/edition_tables.inc"

// Initialised by position, so the values must follow the member order of Edition. The four Update
// names are base names: LoadGameData walks them from the left, trying "Update4.pac" and then the
// folder "Update4" before going on to "Update3". The code page entries must agree with the charset
// the literals are compiled to. GetEdition in another source file returns this object, so it needs
// the declaration from edition.h: a namespace-scope const is otherwise local to its file.
const Edition kEditionSjis = {
    "sjis",
    &platform::kCodePage932,
    "CP932",
    128,
    "ja",
    {"Update4", "Update3", "Update2", "Update"},
    kTexts,
    kChars,
    {"通常イベント", "重要イベント", "強制イベント", "条件付き強制イベント", "キャラルートイベント",
     "エピローグ", "グランドエンディング", "エキストライベント", "バッドエンディング"},
    kKeyNames.entry,
    kKeyNameCount,
    {183, 99, 9, 128},
};
