// Start-up and shutdown of the game controller, in their fixed orders.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <set>
#include <string>

#include "engine/anime/anime_manager.h"
#include "engine/anime/rotation.h"
#include "engine/anime/surface_manager.h"
#include "engine/draw/draw.h"
#include "engine/draw/surface.h"
#include "engine/file/pack.h"
#include "engine/input/input.h"
#include "engine/sound/dsound.h"
#include "engine/sound/wave.h"
#include "engine/sound/wave_manager.h"
#include "engine/util/list.h"
#include "game/controller/command_table.h"
#include "game/controller/frame_loop.h"
#include "game/controller/main.h"
#include "game/controller/main_mode.h"
#include "game/controller/main_window.h"
#include "game/controller/notice_dialog.h"
#include "game/controller/script.h"
#include "game/data/config.h"
#include "game/data/edition.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "menu/auto_mode_bar.h"
#include "menu/config_menu.h"
#include "menu/control_bar.h"
#include "menu/extra_mode_bar.h"
#include "menu/save_bar.h"
#include "menu/sound_bar.h"
#include "menu/system_bar.h"
#include "menu/tab_bar.h"
#include "platform/cdrom.h"
#include "platform/file.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/object_manager.h"
#include "scene/text/message_window.h"
#include "scene/visual/mouse_cursor.h"

CMain* g_main = nullptr;
CMainWindow* g_mainWindow = nullptr;
CList* g_backlogList = nullptr;
CInput* g_input = nullptr;
void InstallController(CMain* main) {
    g_main = main;
    g_controller = main;
    if (main) {
        InstallRunnerProbes();
        InstallTextVoice();
        InstallGalleryHost(main);
    } else {
        InstallGalleryHost(nullptr);
        UninstallWaitProbes();
        UninstallTextVoice();
    }
}

void ResetControllerGlobals() {
    ResetFramePacing();
    ResetFrameReporter();
    SetCommandObserver(nullptr);
    ResetIndexReports();
    ResetEndlessWaitReport();
    std::memset(g_commandStrings, 0, sizeof g_commandStrings);
    DropPendingLoad();
    ResetScriptErrorLines();
    g_checkWindow = g_backlogManager = g_configMenu = g_eventSheet = nullptr;
    g_checkAnswer = 0;
    g_windowActive = 1;
    g_wheelRaw = 0;
    SetStepRecorder(nullptr);
    SetSaveMessageRecorder(nullptr);
}

const char* const g_systemAnimeNames[SYSANIME_COUNT] = {
    "SaveMenu.ani",         "SaveMenuNo.ani",    "ScrollBar.ani",   "CheckButton.ani", "RadioButton.ani",
    "ConfigMenuButton.ani", "MessageWindow.ani", "NameWindow.ani",  "NewIcon.ani",     "TitleBar.ani",
    "Slider.ani",           "BackLog.ani",       "MessageIcon.ani", "HelpChip.ani",    "DayWindow.ani",
};

namespace {

void (*g_stepRecorder)(const char* name) = nullptr;

// The full-screen setting while the start's notice holds it off (-1 otherwise).
int g_noticeFullScreen = -1;

// The display went away and the program ends at once: the files the shutdown would write are written
// now, from what the game holds (the window's position is the display's, and stays as it was).
void WriteKeptFilesOnDisplayLoss() {
    if (g_noticeFullScreen >= 0) g_config.fullScreen = g_noticeFullScreen;
    SaveConfig();
    if (g_main) g_main->SaveReadMarks();
}

// One row of the mount table: the archive name, or an update archive of the edition (update >= 0).
struct ArchiveMount {
    CPack** pack;
    int update;
    const char* name;
    int folderAllowed;
    int required;
};

#define ZERAL_UPDATES(pack)                                                         \
    {pack, 0, nullptr, 0, 0}, {pack, 1, nullptr, 0, 0}, {pack, 2, nullptr, 0, 0}, { \
        pack, 3, nullptr, 0, 0                                                      \
    }

const ArchiveMount kMountTable[] = {
    ZERAL_UPDATES(&g_voicePack),         {&g_voicePack, -1, "Voice", 0, 0},
    ZERAL_UPDATES(&g_standPack),         {&g_standPack, -1, "Stand", 0, 1},
    ZERAL_UPDATES(&g_facePack),          {&g_facePack, -1, "Face", 0, 1},
    ZERAL_UPDATES(&g_thumbnailPack),     {&g_thumbnailPack, -1, "Thumbnail", 0, 0},
    ZERAL_UPDATES(&g_systemPack),        {&g_systemPack, -1, "System", 0, 1},
    {&g_systemPack, -1, "Script", 0, 1}, {&g_systemPack, -1, "Bgm", 0, 0},
    {&g_systemPack, -1, "Visual", 0, 1}, {&g_systemPack, -1, "Movie", 1, 0},
    {&g_systemPack, -1, "Se", 0, 0},     {&g_systemPack, -1, "Config", 0, 1},
    {nullptr, -1, nullptr, 0, 0},
};
static_assert(sizeof kMountTable / sizeof kMountTable[0] == 32, "31 rows and the end record");

#undef ZERAL_UPDATES

enum ArchiveFound { ARCHIVE_ABSENT, ARCHIVE_MOUNTED, ARCHIVE_DAMAGED };

// A file that is there but does not read as an archive (cut short, damaged) is named, so the player
// knows which one to restore; the question that follows only says one is missing. An update archive
// joins every group, and is named once however many tried it: damaged holds the names said.
ArchiveFound AddArchive(CPack* pack, const char* root, const char* name, std::set<std::string>& damaged) {
    char path[512];
    if (std::snprintf(path, sizeof path, "%s%s.pac", root, name) >= static_cast<int>(sizeof path))
        return ARCHIVE_ABSENT;
    if (pack->AddArchive(path)) return ARCHIVE_MOUNTED;
    if (!platform::FileExists(platform::HostPath(path))) return ARCHIVE_ABSENT;
    if (damaged.insert(path).second)
        std::fprintf(stderr, "archives: \"%s\" is damaged and is not mounted\n", path);
    return ARCHIVE_DAMAGED;
}

void ReportMissingArchive(const ArchiveMount& row, const char* name) {
    const std::string where = std::string("\"") + name + ".pac\"" +
                              (row.folderAllowed ? std::string(" (nor a folder \"") + name + "\")" : "");
    if (row.required)
        std::fprintf(stderr, "archives: %s is not found; the game cannot start without it\n", where.c_str());
    else
        std::fprintf(stderr, "archives: %s is not found; the game goes on without what it holds\n",
                     where.c_str());
}

int AddDirectory(CPack* pack, const char* root, const char* name) {
    char path[512];
    if (std::snprintf(path, sizeof path, "%s%s", root, name) >= static_cast<int>(sizeof path)) return 0;
    return pack->AddDirectory(path);
}

void DeletePack(CPack*& pack) {
    delete pack;
    pack = nullptr;
}

// A failure text of the edition with the member name in place of its "%s".
std::string WithMember(int textId, const char* member) {
    std::string text = GetEdition().Text(textId);
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, member);
    return text;
}

void ClearBacklogRecords() {
    if (!g_backlogList) return;
    while (g_backlogList->GetCount() > 0) {
        // RemoveCurrent answers the record after the removed one, so the first is taken before.
        BacklogRecord* first = static_cast<BacklogRecord*>(g_backlogList->GetFirst());
        g_backlogList->RemoveCurrent();
        delete first;
    }
}

}  // namespace

void TraceStep(const char* name) {
    if (g_stepRecorder) g_stepRecorder(name);
    const char* trace = std::getenv("ZERAL_TRACE");
    if (trace && *trace) std::fprintf(stderr, "step: %s\n", name);
}

void SetStepRecorder(void (*recorder)(const char* name)) {
    g_stepRecorder = recorder;
}

CMain::~CMain() {
    Finalize();
}

int CMain::Initialize() {
    // The clock already counts single milliseconds; only the random generator needs its seed.
    TraceStep("timer and random");
    platform::SeedRandom(static_cast<uint32_t>(std::time(nullptr)));

    // The controller's fields hold their defaults from construction.
    TraceStep("defaults");
    g_mode = GMODE_PLAY;
    g_inScenario = 0;

    TraceStep("save folder");
    platform::MakeFolder(platform::HostPath("Save\\"));
    TraceStep("configuration");
    if (!LoadConfig()) SaveConfig();
    platform::SetDisplayLostHandler(WriteKeptFilesOnDisplayLoss);

    // The main window, with the client size of the system record.
    TraceStep("main window");
    g_mainWindow = new CMainWindow;
    if (!g_mainWindow->Create(g_system.appName, g_system.caption, g_system.screenWidth,
                              g_system.screenHeight)) {
        return 0;
    }

    // The saved position waits for the drawing back-end (below): creating its renderer may make
    // the window anew, centred again.

    TraceStep("rotation tables");
    InitRotationTables(g_system.screenWidth, g_system.screenHeight);

    if (!MountArchives()) return 0;
    if (!InitInput()) return 0;
    if (!InitSound()) return 0;
    if (!InitDraw()) return 0;
    if (!CreateManagers()) return 0;

    // The saved position, when the whole window fits on the desktop there.
    TraceStep("window position");
    int desktopWidth = 0, desktopHeight = 0;
    if (!g_config.fullScreen && g_config.windowX >= 0 && g_config.windowY >= 0 &&
        platform::GetDesktopSize(desktopWidth, desktopHeight) &&
        static_cast<int64_t>(g_config.windowX) + g_system.screenWidth < desktopWidth &&
        static_cast<int64_t>(g_config.windowY) + g_system.screenHeight < desktopHeight) {
        g_mainWindow->Move(g_config.windowX, g_config.windowY, 0, 0, 0);
    }

    TraceStep("show window");
    g_mainWindow->Show(SHOW_SHOW);

    // Full screen is entered from the shown window.
    TraceStep("full screen");
    if (g_config.fullScreen) {
        g_config.fullScreen = 0;
        ToggleFullScreen();
    }
    TraceStep("loading picture");
    ShowLoading();

    TraceStep("lists");
    g_backlogList = new CList;
    g_snapshotList = new CList;
    fontNames = new CList;
    readMarks = new CReadMarks;

    if (!LoadSystemAnimes()) return 0;
    if (!LoadSystemSounds()) return 0;

    TraceStep("game state");
    ResetGameState();
    if (!LoadSaveHeaders()) return 0;

    TraceStep("mouse cursor");
    cursor = static_cast<CMouseCursor*>(AddObject(new CMouseCursor, nullptr));
    if (cursor) cursor->SetId(g_config.cursorMode);

    TraceStep("first script");
    script = new CScript;
    if (!LoadScript(g_system.firstScript, g_system.firstEntry)) return 0;
    g_wait = SWAIT_RUN;
    // A save asked for at start-up is loaded in place of the first script.
    LoadAtStart();

    TraceStep("bars");
    // The bars live for the whole run, each in its slot, with their buttons.
    for (CObject* bar :
         std::initializer_list<CObject*>{new CControlBar, new CAutoModeBar, new CSaveBar, new CSystemBar,
                                         new CTabBar, new CExtraModeBar, new CSoundBar})
        AddObject(bar, nullptr);
    TraceStep("save panels");
    CreateSavePanels();
    TraceStep("settings menu");
    // The settings page lives for the whole run; it places its controls on itself once, here.
    g_configMenu = AddObject(new CConfigMenu, nullptr);
    TraceStep("event chart, mode icon");
    // The message icons live for the whole run.
    modeIcon = static_cast<CModeIcon*>(AddObject(new CModeIcon, nullptr));
    CreateEventSheet();

    // The faces are listed when the settings first walk the list: listing them opens every
    // Japanese face installed, which costs more than the rest of the step's neighbours together.
    TraceStep("font list");
    return 1;
}

CList* CMain::FontNames() {
    if (fontNames && !fontsListed) {
        fontsListed = 1;
        ListFonts(fontNames);
    }
    return fontNames;
}

int CMain::MountArchives() {
    TraceStep("archives");
    g_systemPack = new CPack;
    g_standPack = new CPack;
    g_facePack = new CPack;
    g_voicePack = new CPack;
    g_thumbnailPack = new CPack;
    for (CPack* pack : {g_systemPack, g_standPack, g_facePack, g_voicePack, g_thumbnailPack})
        pack->Init();

    const Edition& edition = GetEdition();
    char cdRoot[128] = "";
    std::set<std::string> damaged;
    for (const ArchiveMount* row = kMountTable; row->pack; ++row) {
        CPack* pack = *row->pack;
        const char* name = row->update >= 0 ? edition.updateArchives[row->update] : row->name;
        ArchiveFound found = AddArchive(pack, "", name, damaged);
        if (found == ARCHIVE_MOUNTED) continue;
        // A damaged archive has been named as such: it is not said to be missing as well.
        bool named = found == ARCHIVE_DAMAGED;
        for (;;) {
            if (row->folderAllowed && AddDirectory(pack, "", name)) break;
            // Every missing archive searches the drives again while none was found.
            if (!cdRoot[0]) FindCdDrive(cdRoot, g_system.cdLabel);
            if (cdRoot[0]) {
                const ArchiveFound onDisc = AddArchive(pack, cdRoot, name, damaged);
                if (onDisc == ARCHIVE_MOUNTED) break;
                if (onDisc == ARCHIVE_DAMAGED) named = true;
                if (row->folderAllowed && AddDirectory(pack, cdRoot, name)) break;
            }
            // The question names no archive, and a missing optional one only silences its part of the
            // game: the log says which one is missing, once. The update archives are missing as a rule.
            if (row->update < 0 && !named) ReportMissingArchive(*row, name);
            named = true;
            if (!row->required) break;
            int answer = g_mainWindow->MessageBox(g_system.missingArchiveText, g_system.caption,
                                                  platform::BOX_ICON_WARNING | platform::BOX_OKCANCEL);
            if (answer != platform::ANSWER_OK) return 0;
            if (AddArchive(pack, "", name, damaged) == ARCHIVE_MOUNTED) break;
            cdRoot[0] = '\0';
        }
    }
    return 1;
}

int CMain::FindCdDrive(char* root, const char* label) {
    return platform::FindCdRoot(label, root, 128);
}

int CMain::InitInput() {
    TraceStep("input");
    // The four direction bits repeat, the function bits do not.
    static const int kRepeat[32] = {1, 1, 1, 1};
    g_input = new CInput;
    int joystick = g_config.firstController ? 0 : 1;
    if (!g_input->Init(g_mainWindow->GetWindow(), kRepeat, g_config.keyMap, joystick, g_config.padMap)) {
        g_mainWindow->MessageBox(GetEdition().Text(TEXT_INPUT_FAILED), nullptr, platform::BOX_ICON_ERROR);
        return 0;
    }
    return 1;
}

int CMain::InitSound() {
    TraceStep("sound");
    g_dsound = new CDSound;
    // Without a device the game runs silent; only a device that cannot be set up stops it.
    if (!g_dsound->Init(g_mainWindow->GetWindow(), g_config.soundInBackground)) {
        g_mainWindow->MessageBox(GetEdition().Text(TEXT_SOUND_FAILED), nullptr, platform::BOX_ICON_ERROR);
        return 0;
    }
    return 1;
}

int CMain::LoadSystemAnimes() {
    TraceStep("system animations");
    for (int i = 0; i < SYSANIME_COUNT; ++i) {
        const char* name = g_systemAnimeNames[i];
        g_systemAnimes[i] = g_animeManager ? g_animeManager->Get(g_systemPack, name, SK_TEXTURE) : nullptr;
        if (!g_systemAnimes[i]) {
            // Over the game's window, which exists by now, as every box of the player once it does.
            const std::string text = WithMember(TEXT_ANIME_FAILED, name);
            if (g_mainWindow)
                g_mainWindow->MessageBox(text.c_str(), nullptr, platform::BOX_OK);
            else
                platform::ShowMessageBox(nullptr, text.c_str(), nullptr, platform::BOX_OK);
            return 0;
        }
    }
    return 1;
}

int CMain::LoadSystemSounds() {
    TraceStep("system sounds");
    for (int i = 0; i < SYSTEM_SOUND_COUNT; ++i) {
        const char* name = g_systemSoundNames[i];
        g_systemSounds[i] = g_waveManager ? g_waveManager->Get(g_systemPack, name, nullptr) : nullptr;
        if (!g_systemSounds[i]) {
            g_mainWindow->MessageBox(WithMember(TEXT_WAVE_FAILED, name).c_str(), nullptr, platform::BOX_OK);
            return 0;
        }
    }
    g_systemVoiceWave = new CWave;
    g_waveManager->SetVolume(g_config.seVolume * 4);
    for (CWave* sound : g_systemSounds)
        sound->SetVolume(g_config.systemSoundVolume * 4);
    return 1;
}

void CMain::ShowNotice() {
    int fullScreen = g_config.fullScreen;
    g_noticeFullScreen = fullScreen;
    g_config.fullScreen = 0;
    CDirect3DDialog* dialog = new CDirect3DDialog;
    // Over the game's window (still hidden): a window manager keeps it above the game's.
    dialog->Create(NoticeTemplate(), g_mainWindow);
    delete dialog;
    g_config.fullScreen = fullScreen;
    g_noticeFullScreen = -1;
}

void CMain::Finalize() {
    if (m_finalized) return;
    m_finalized = 1;

    // Objects made since the last update join their layers, so that they go with the rest.
    TraceStep("shutdown: pending objects");
    if (g_objectManager) g_objectManager->FlushPending();

    TraceStep("shutdown: window position");
    int x = 0, y = 0;
    if (g_mainWindow && g_mainWindow->GetWindow()->GetPosition(x, y)) {
        g_config.windowX = x;
        g_config.windowY = y;
    }

    TraceStep("shutdown: configuration");
    SaveConfig();
    TraceStep("shutdown: read marks");
    SaveReadMarks();
    // Written: a display that goes away from here on ends the program with nothing more to write.
    platform::SetDisplayLostHandler(nullptr);
    TraceStep("shutdown: backlog");
    ClearBacklogRecords();
    TraceStep("shutdown: snapshots");
    if (g_snapshotList) ClearSnapshots();

    // The main window goes after the drawing back-end (below): the back-end's renderer and texture
    // belong to the window, and the platform frees them with it.

    TraceStep("shutdown: lists");
    if (fontNames) {
        FreeFontNames(fontNames);
        delete fontNames;
        fontNames = nullptr;
    }
    delete readMarks;
    readMarks = nullptr;
    currentReadMarks = nullptr;

    // The system voice, the object manager, the caches, the sound device, the drawing back-end and
    // the input object are deleted between the script and the archives once they exist.
    TraceStep("shutdown: system voice");
    delete g_systemVoiceWave;
    g_systemVoiceWave = nullptr;
    TraceStep("shutdown: script");
    delete script;
    script = nullptr;
    TraceStep("shutdown: object manager");
    delete g_objectManager;
    g_objectManager = nullptr;
    ForgetTextSlots();
    TraceStep("shutdown: sound cache");
    for (CWave*& sound : g_systemSounds) {
        if (g_waveManager) g_waveManager->Release(sound);
        sound = nullptr;
    }
    delete g_waveManager;
    g_waveManager = nullptr;
    TraceStep("shutdown: animation and picture caches");
    for (CAnime*& anime : g_systemAnimes) {
        if (g_animeManager) g_animeManager->Release(anime);
        anime = nullptr;
    }
    delete g_animeManager;
    g_animeManager = nullptr;
    delete g_surfaceManager;
    g_surfaceManager = nullptr;
    TraceStep("shutdown: sound");
    delete g_dsound;
    g_dsound = nullptr;
    TraceStep("shutdown: drawing");
    g_frameSurface = nullptr;
    delete g_draw;
    g_draw = nullptr;
    TraceStep("shutdown: main window");
    if (g_mainWindow) g_mainWindow->Destroy();
    TraceStep("shutdown: input");
    delete g_input;
    g_input = nullptr;
    TraceStep("shutdown: archives");
    DeletePack(g_systemPack);
    DeletePack(g_standPack);
    DeletePack(g_facePack);
    DeletePack(g_voicePack);
    DeletePack(g_thumbnailPack);
    TraceStep("shutdown: backlog and snapshot lists");
    delete g_backlogList;
    g_backlogList = nullptr;
    if (g_snapshotList) FreeSnapshots();
    g_snapshotList = nullptr;
    TraceStep("shutdown: main window object");
    delete g_mainWindow;
    g_mainWindow = nullptr;

    TraceStep("shutdown: rotation tables");
    FreeRotationTables();
    TraceStep("shutdown: game data");
    FreeGameData();
}
