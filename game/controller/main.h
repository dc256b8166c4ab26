#pragma once
// CMain: the one game controller, reached through g_main. It brings every engine service up in a fixed
// order (Initialize), runs one game update per frame, dispatches the script's commands, and at the end
// writes the game's files and takes everything down again in a fixed order (Finalize).
//
// The controller's code is split by concern: main_startup.cpp (start-up and shutdown), main_frame.cpp
// (the update of one frame), main_dispatch.cpp and command_table.cpp (the script's commands),
// script_runner.cpp (the script runner and its waits), main_state.cpp (scripts, read marks and the game
// state), main_save.cpp (save files), main_load.cpp (loading a save). Scene objects reach it only
// through CController (scene/core/controller.h), which it implements; InstallController wires it in.

#include <cstdint>
#include <vector>

#include "engine/util/base.h"
#include "game/script/waits.h"
#include "scene/core/controller.h"
#include "scene/core/scene.h"
#include "scene/core/screen_effects.h"

class CList;
class CObject;
class CReadMarks;
class CScript;
class CSurface;
class CMouseCursor;
class CModeIcon;
class CPack;
class CInput;
class CMainWindow;
struct GameState;
struct ReadMarkNode;
struct SaveHeader;
struct ScriptArgs;

class CMain : public CBase, public CCommon, public CController {
public:
    CMain() = default;
    ~CMain() override;  // runs Finalize
    CMain(const CMain&) = delete;
    CMain& operator=(const CMain&) = delete;

    // Start-up and shutdown (main_startup.cpp).
    int Initialize();
    void Finalize();
    int MountArchives();
    int InitInput();
    int InitSound();
    int InitDraw();
    int CreateManagers();
    int LoadSystemAnimes();
    int LoadSystemSounds();
    int FindCdDrive(char* root, const char* label);
    // The notice shown after a good start of the accelerated drawing, unless dismissed for good.
    void ShowNotice();

    // One frame (main_frame.cpp).
    void Update();
    void Draw();
    void Present();
    // The frame loop's drawing step: composes and presents the frame, unless it would show the same
    // pixels as the frame last composed (then only what Draw does besides drawing happens). Returns
    // whether it composed.
    bool DrawFrame();
    void UpdateScript();
    // The hot keys of the update: 0 when the boss screen is up and the rest of the update stands still.
    int UpdateHotKeys();
    // F3: the frame into the first free "Screen%03d.bmp" (1 .. 999); 0 when none is free or it failed.
    int SaveScreenshot(char* name, int nameSize);
    void UpdateMouseActivity();
    void UpdateActionKeys();
    void UpdateSkipFlag();
    void UpdateSceneEffects();

    // The script's commands (main_dispatch.cpp): the entry the script machine calls.
    int Dispatch(int id, const ScriptArgs* args);

    // Script pictures, emitters and preloads (main_object.cpp).
    void CmdCreateImageObject(int slot, const char* file, int x, int y, int flags);
    void CmdCreateAnimeObject(int slot, const char* file, int row, int x, int y, int flags);
    void CmdCreateRectObject(int slot, int left, int top, int right, int bottom, int red, int green, int blue,
                             int flags);
    void CmdDeleteObject(int slot);
    void CmdObjectMove(int slot, int timeEase, int x, int y, int wait);
    void CmdObjectVelocity(int slot, int time, int vx, int vy, int wait);
    void CmdObjectOrbit(int slot, int time, int radius, int angle, int wait);
    void CmdObjectZoom(int slot, int timeEase, int percentX, int percentY, int wait);
    void CmdObjectZoomPulse(int slot, int period, int percentX, int percentY);
    void CmdObjectRotate(int slot, int timeEase, int degrees, int wait);
    void CmdObjectSpin(int slot, int time, int speed, int wait);
    void CmdObjectShake(int slot, int time, int amplitude, int mode, int wait);
    void CmdObjectWave(int slot, int time, int amplitude, int frequency, int speed, int wait);
    void CmdObjectFade(int slot, int time, int blend, int percent, int mode);
    void CmdObjectAlphaPulse(int slot, int period, int percentA, int percentB);
    void CmdObjectCameraFollow(int slot, int a, int b, int c, int d);
    void CmdObjectMusicSync(int slot, int a, int b, int c, int d);
    void CmdObjectTile(int slot, int across, int down);
    void CmdObjectButton(int slot, int selectable, int enabled, int pixelHitTest, int snapshot);
    void CmdObjectFlags(int slot, int flags);
    void CmdWaitObject(int slot);
    void CmdWaitObjectMove(int slot);
    void CmdWaitObjectZoom(int slot);
    void CmdWaitObjectRotate(int slot);
    void CmdWaitObjectShake(int slot);
    void CmdWaitObjectFade(int slot);
    void CmdPauseObjects(int paused);
    int CmdGetObjectX(int slot);
    int CmdGetObjectY(int slot);
    void CmdCreateObjectSet(int slot, const char* file, int rowFirst, int rowLast, int flags);
    void CmdDeleteObjectSet(int slot);
    void CmdObjectSetInterval(int slot, int min, int max);
    void CmdObjectSetBounds(int slot, int left, int top, int right, int bottom);
    void CmdObjectSetSpawnArea(int slot, int left, int top, int right, int bottom);
    void CmdObjectSetRotationRange(int slot, int min, int max);
    void CmdObjectSetZoomRange(int slot, int xMin, int xMax, int yMin, int yMax);
    void CmdObjectSetVelocityRange(int slot, int time, int speedMin, int speedMax, int directionMin,
                                   int directionMax, int wait);
    void CmdObjectSetSpinRange(int slot, int time, int min, int max, int wait);
    void CmdObjectSetFade(int slot, int time, int blend, int percent, int wait);
    void CmdPreloadImage(int slot, const char* file);
    void CmdPreloadAnime(int slot, const char* file);
    void CmdPreloadVisual(int slot, int record);
    void CmdPreloadStand(int slot, int record);
    void CmdPreloadSound(int slot, const char* file);
    void CmdDeletePreload(int slot);

    // The script runner (script_runner.cpp): re-entering a script, the fast-forward, the event handler
    // of choices made of script objects, and the jump, call and return commands.
    int SkipCommand() override;
    void SkipToUnread();
    int RunScriptEvent(int event, int id) override;
    int IsTextRead() override;
    void CmdJumpFile(const char* file, int entry);
    void CmdJumpEvent(int event);
    void CmdJumpLabel(int entry);
    void CmdCallFile(const char* file, int entry, int a0, int a1, int a2, int a3, int a4, int a5, int a6,
                     int a7);
    void CmdCallLabel(int entry, int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7);
    void CmdReturn();
    // Before the script changes files: its read flags go into its read marks, and "Save\Script.dat" is
    // written once at the end of the frame (FlushReadMarks), however often the script changes files.
    void NoteReadMarks();
    void FlushReadMarks();

    // The message layer and its commands (main_message.cpp).
    void ShowMessage(int speaker, int stand, const char* name, const char* text, int style);
    void UpdateMessage();
    void AddBacklog(int speaker, int stand, const char* text) override;
    void ClearBacklog();
    void OpenMessageWindow(int type);
    void OpenNameWindow();
    void OpenDayWindow();
    void CloseMessageText();
    void CloseMessageWindow();
    void CloseNameText();
    void CloseNameWindow();
    void CloseFace();
    void CloseDayWindow();
    void CloseHelpChip();
    // The pop-ups: each closes the one shown and opens its own into g_popup. RefreshSaveInfo shows the
    // focused save panel's chip again after its slot has changed.
    void ShowHelpChip(int x, int y, const char* text);
    CObject* ShowEventInfo(int x, int y, int event, int above);
    void ShowSaveInfo(int x, int y, int slot);
    void RefreshSaveInfo();
    void ShowInfoMessage(const char* text, int isError);
    void CloseInfoMessage();
    void ShowMessageLayer();
    void HideMessageLayer();
    void CmdOpenMessageWindow(int type);
    void CmdCloseMessageWindow();
    void CmdMessage(int speaker, int stand, const char* name, const char* text);
    void CmdAppendMessage(const char* text);
    void CmdClearMessage();
    void CmdWaitClick();
    void CmdSetChoiceText(int index, const char* text);
    void CmdChoiceMenu();
    void CmdChoiceButtons(int label, int cancel);
    void CmdShowEventInfo(int x, int y, int event);
    void CmdMessageBox(const char* text);
    void CmdInfoMessage(const char* text, int error);
    // The game variables (main_flow.cpp).
    void CmdSetVar(int var, int value);
    int CmdGetVar(int var);
    // The game-flow commands (main_game_flow.cpp): new game, the menus, the galleries and exit, timed
    // waits, the story's switches, the event, date and save title, the persistent flags and queries.
    void CmdNewGame();
    void CmdSaveMenu();
    void CmdLoadMenu();
    void CmdConfigMenu();
    void CmdEventSheet(int group);
    void CmdCgGallery();
    void CmdMusicGallery();
    void CmdReplayGallery();
    void CmdEventGallery();
    void CmdExit(int showPicture);
    int CmdRandom(int range);
    void CmdWait(int time, int clickMode);
    void CmdSetEvent(int event);
    int CmdGetEventGroupValue(int group, int index);
    int CmdGetEventValue(int event);
    int CmdGetEventCharacter(int event, int index);
    void CmdSetDate(int month, int day);
    void CmdShowDayWindow();
    void CmdHideDayWindow();
    void CmdSetSaveTitle(const char* title);
    void CmdEndHeadless();
    void CmdClickJumpOff();
    void CmdClickJumpOn(int label);
    void CmdAllowSkip();
    void CmdForbidSkip();
    int FindStandRecord(int key, int last);
    void CmdClockToVars(int year, int month, int day, int hour, int minute, int second);
    void CmdDebugMessage(const char* format, int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8);
    int IsReplayMode();
    int IsEventMode();
    void CmdShowFaces();
    void CmdHideFaces();
    void CmdSetFlag(int flag, int value);
    int CmdGetFlag(int flag);
    void CmdSetCgFlag(int picture, int value);
    int CmdGetCgFlag(int picture);
    void CmdSetBgmFlag(int music, int value);
    int CmdGetBgmFlag(int music);
    void CmdSetReplayFlag(int scene, int value);
    int CmdGetReplayFlag(int scene);
    void CmdSetEventFlag(int event, int value);
    int CmdGetEventFlag(int event);
    // The extra mode on one of its galleries (GMODE_CG_GALLERY ... GMODE_EVENT_GALLERY) into
    // g_extraMode; the runner's SWAIT_EXTRA_MODE ends once it is gone (main_extra_mode.cpp).
    void OpenExtraMode(int gallery);
    // The sound, music and system-voice commands (main_sound.cpp).
    void CmdSystemSound(int sound);
    void CmdSystemVoice(int voice);
    void CmdPlaySeOnce(const char* name, int volume, int wait);
    void CmdPlaySe(int channel, const char* name, int volume, int once);
    void CmdPlaySeFade(int channel, const char* name, int fadeTime, int volume, int startVolume, int once);
    void CmdStopSe(int channel, int fadeTime, int wait);
    void CmdSeVolume(int channel, int time, int volume);
    void CmdKillSe(int channel);
    void CmdWaitSe(int channel);
    void CmdPlayBgm(int music, int level, int fromLoopPoint);
    void CmdPlayBgm2(int music, int level, int fromLoopPoint);
    void CmdPlayBgmEx(int music, int fadeTime, int level, int startLevel, int fromLoopPoint);
    void CmdPlayBgm2Ex(int music, int fadeTime, int level, int startLevel, int fromLoopPoint);
    void CmdStopBgm(int fadeTime, int wait);
    void CmdStopBgm2(int fadeTime, int wait);
    void CmdBgmVolume(int time, int level);
    void CmdBgm2Volume(int time, int level);
    void CmdBgmOff();
    void CmdBgm2Off();
    void CmdReplayBgm();
    void CmdReplayBgm2();
    void CmdWaitBgm(int position, int absolute);

    // Backgrounds, transitions and screen effects (main_visual.cpp): the background object, the 28
    // transition creators (times in 1/100 s, zooms and tones in percent, angles 65,536 per turn) and the
    // script's commands 99 to 154.
    void ShowVisual(int visualIndex, int mode, int p1, int p2, int p3);
    void KillVisual();
    void KillTransition();
    void FadeInFromBlack(int time, int angle, int zoomX, int zoomY, int centreX, int centreY,
                         int skippable = 1);
    void FadeOutToBlack(int time, int angle, int zoomX, int zoomY, int centreX, int centreY,
                        int skippable = 1);
    void FadeInFromWhite(int time, int angle, int zoomX, int zoomY, int centreX, int centreY,
                         int skippable = 1);
    void FadeOutToWhite(int time, int angle, int zoomX, int zoomY, int centreX, int centreY,
                        int skippable = 1);
    void WhiteAddIn(int time, int angle, int zoomX, int zoomY, int centreX, int centreY, int skippable = 1);
    void WhiteAddOut(int time, int angle, int zoomX, int zoomY, int centreX, int centreY, int skippable = 1);
    void ChangeTone(int time, int brightness, int skippable = 1);
    void CrossFade(int time, int newAngle, int newZoomX, int newZoomY, int newCentreX, int newCentreY,
                   int oldAngle, int oldZoomX, int oldZoomY, int oldCentreX, int oldCentreY,
                   int skippable = 1);
    void MosaicIn(int time, int skippable = 1);
    void MosaicInWhite(int time, int skippable = 1);
    void MosaicOut(int time, int skippable = 1);
    void MosaicOutWhite(int time, int skippable = 1);
    void CurtainIn(int time, int skippable = 1);
    void CurtainOut(int time, int skippable = 1);
    void ScrollIn(int time, int direction, int skippable = 1);
    void ScrollInWhite(int time, int direction, int skippable = 1);
    void ScrollOut(int time, int direction, int skippable = 1);
    void ScrollOutWhite(int time, int direction, int skippable = 1);
    void ScrollCrossFade(int time, int newDirection, int oldDirection, int skippable = 1);
    void FilterIn(int time, int filter, int skippable = 1);
    void FilterInWhite(int time, int filter, int skippable = 1);
    void FilterOut(int time, int filter, int skippable = 1);
    void FilterOutWhite(int time, int filter, int skippable = 1);
    void FilterCrossFade(int time, int filter, int skippable = 1);
    void WaveIn(int time, int skippable = 1);
    void WaveInWhite(int time, int skippable = 1);
    void WaveOut(int time, int skippable = 1);
    void WaveOutWhite(int time, int skippable = 1);
    void CmdShowVisual(int record, int mode, int p2, int p3, int p4);
    void CmdHideVisual();
    void CmdAddVisualString(const char* name, int x, int y);
    void CmdFadeInFromBlack(int time, int noWait);
    void CmdFadeOutToBlack(int time, int noWait);
    void CmdFadeInFromWhite(int time, int noWait);
    void CmdFadeOutToWhite(int time, int noWait);
    void CmdWhiteAddIn(int time, int noWait);
    void CmdWhiteAddOut(int time, int noWait);
    void CmdChangeTone(int time, int brightness, int noWait);
    void CmdCrossFade(int time, int noWait);
    void CmdFadeInFromBlackEx(int time, int zx, int zy, int cx, int cy, int noWait);
    void CmdFadeOutToBlackEx(int time, int zx, int zy, int cx, int cy, int noWait);
    void CmdFadeInFromWhiteEx(int time, int zx, int zy, int cx, int cy, int noWait);
    void CmdFadeOutToWhiteEx(int time, int zx, int zy, int cx, int cy, int noWait);
    void CmdWhiteAddInEx(int time, int zx, int zy, int cx, int cy, int noWait);
    void CmdWhiteAddOutEx(int time, int zx, int zy, int cx, int cy, int noWait);
    void CmdCrossFadeEx(int time, int nzx, int nzy, int ncx, int ncy, int ozx, int ozy, int ocx, int ocy,
                        int noWait);
    void CmdFadeInFromBlackFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait);
    void CmdFadeOutToBlackFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait);
    void CmdFadeInFromWhiteFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait);
    void CmdFadeOutToWhiteFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait);
    void CmdWhiteAddInFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait);
    void CmdWhiteAddOutFull(int time, int angle, int zx, int zy, int cx, int cy, int noWait);
    void CmdCrossFadeFull(int time, int na, int nzx, int nzy, int ncx, int ncy, int oa, int ozx, int ozy,
                          int ocx, int ocy, int noWait);
    void CmdMosaicIn(int time, int noWait);
    void CmdMosaicOut(int time, int noWait);
    void CmdMosaicInWhite(int time, int noWait);
    void CmdMosaicOutWhite(int time, int noWait);
    void CmdScrollIn(int time, int direction, int noWait);
    void CmdScrollOut(int time, int direction, int noWait);
    void CmdScrollInWhite(int time, int direction, int noWait);
    void CmdScrollOutWhite(int time, int direction, int noWait);
    void CmdScrollCrossFade(int time, int newDirection, int oldDirection, int noWait);
    void CmdCurtainIn(int time, int noWait);
    void CmdCurtainOut(int time, int noWait);
    void CmdFilterIn(int time, int filter, int noWait);
    void CmdFilterOut(int time, int filter, int noWait);
    void CmdFilterInWhite(int time, int filter, int noWait);
    void CmdFilterOutWhite(int time, int filter, int noWait);
    void CmdFilterCrossFade(int time, int filter, int noWait);
    void CmdWaveIn(int time, int noWait);
    void CmdWaveOut(int time, int noWait);
    void CmdWaveInWhite(int time, int noWait);
    void CmdWaveOutWhite(int time, int noWait);
    void CmdWaitTransition();
    void CmdQuake(int time, int amplitude, int flags, int wait);
    void CmdScreenWave(int time, int amplitude, int frequency, int speed, int wait);
    void CmdZoom(int timeAndEase, int percentX, int percentY, int centreX, int centreY, int wait);
    void CmdAfterimage(int time, int strength, int wait);
    void CmdPan(int timeAndEase, int x, int y, int wait);
    void CmdWaitQuake();
    void CmdWaitScreenWave();
    void CmdWaitZoom();
    void CmdWaitPan();

    // Standing pictures (main_stand.cpp): the script's commands 155 to 161.
    void CmdShowStand(int record, int slot, int entry, int time, int noWait);
    void CmdRemoveStand(int slot, int exit, int time, int noWait);
    void CmdMoveStand(int from, int to, int time, int noWait);
    void CmdStandHop(int slot, int noWait);
    void CmdStandSink(int slot, int noWait);
    void CmdStandShake(int slot, int noWait);
    void CmdStandOffset(int slot, int timeAndEase, int dx, int dy, int noWait);

    // The interface modes (main_mode.cpp): the mode machine, the button actions that start or end
    // one, and the script's story and auto/skip switches.
    void UpdateMode();
    void ExecuteCommand(int id);
    // The input of an update and the keyboard focus (main_input.cpp). FocusButton takes only an id
    // whose live object exists; FocusId is the focused button's id, -1 when none.
    void HandleInput();
    void FocusButton(int id);
    void ClearFocus() override;
    int FocusId();
    void NavigateVertical(int down);
    void NavigateHorizontal(int direction);
    int ScrollUp();
    int ScrollDown();
    void PageUp();
    void PageDown();
    void ScrollConfigTo(int id);
    void ScrollEventSheetTo(int id);
    void OnRightClick(int id);
    void OnMiddleClick(int id);
    void CmdEnterScenario();
    void CmdLeaveScenario();
    void CmdShowCursor();
    // Command 12: the movie file s0 at volume p1 (percent) from p2 ms; the script waits for its end.
    void CmdMovie(const char* file, int volume, int start);
    void CmdHideCursor();
    void CmdCancelAutoSkip();
    // The save and load menu (main_save_menu.cpp): its panels slide in and out, with the scroll bar
    // and the title strip; RefreshSaveSlots re-renders the panels after a scroll by delta slots.
    void OpenSaveMenu(int load);
    void CloseSaveMenu();
    void RefreshSaveSlots(int delta);
    // The other menu screens: the settings (main_config_menu.cpp) and the event chart
    // (main_event_sheet.cpp). Loading is in main_load.cpp.
    void OpenConfigMenu();
    void CloseConfigMenu();
    void OpenEventSheet(int group);
    void CloseEventSheet();

    // Scripts, read marks and the game state (main_state.cpp).
    int LoadScript(const char* name, int entry);
    int JumpToLabel(int entry);
    void LoadReadMarks();
    void SaveReadMarks();

    // Save files (main_save.cpp). SaveGame writes slot 0..108 durably and then its header in
    // g_saveHeaders; 0 (said, the old file and header kept) when it could not. ConfirmSave is the
    // player's save: SaveGame, then lastSavedSlot and the success text only after a written file.
    // AutoSave writes the newest auto-save (slot 99), moving the history up only once it is on disk.
    int SaveGame(int slot);
    int ConfirmSave(int slot);
    int AutoSave();
    // The header and the file image of a save of the present game in slot.
    int BuildSave(int slot, SaveHeader& header, std::vector<uint8_t>& bytes);
    int LoadSaveHeaders();
    void CmdRequestAutoSave();
    // The status texts of saving and loading: CMain::ShowInfoMessage, and the recorder of tests.
    void ShowSaveMessage(const char* text, int isError);
    // Writes "Save\Config.dat" while the game runs; a file that cannot be written is said on screen as
    // a save that cannot be written is (the log names the file and why). SaveConfig's result.
    int WriteSettings();

    // Loading a save (main_load.cpp). LoadGame: slot 0..108 without a state loads that slot's file, a
    // state loads that block (a snapshot), a slot below 0 rebuilds the scene from the live block. A
    // file or block that does not decode and validate, or whose script or block this game lacks, is
    // refused (0) before anything changes.
    // ClearScene ends every scene element and fades to black over time (script units).
    int LoadGame(int slot, const GameState* state);
    void ClearScene(int time);
    // The second half of a load: every scene element made again from g_gameState.
    void RebuildScene();
    // The choice menu or buttons of a block waiting for a choice, made again.
    void RestoreChoices();
    // Reads and checks the file of slot ahead of its load (kept for LoadGame); 0 when it is missing,
    // damaged or names a script or block this game lacks. ConfirmLoad is the player's load of a slot:
    // refused with a status text while the game goes on, or the scene cleared and GMODE_LOADING set.
    int PrepareLoad(int slot);
    int ConfirmLoad(int slot);
    // The environment's ZERAL_LOAD=N (the file number, 1..109): the save loaded at start-up.
    void LoadAtStart();
    // The interface modes of a load: GMODE_LOADING, GMODE_LOADED and GMODE_BACK_LOAD.
    void UpdateModeLoading();
    void UpdateModeLoaded();
    void UpdateModeBackLoad();
    void UpdateLoadModes();
    // Writes the read marks, then the block's reset (keeping the script's name and label) and the
    // controller's live counterparts: screen effects, music-position wait, auto-save request, extra
    // scene, read-text run-on. Always 1.
    int ResetGameState();
    // Before the live block is saved or copied: savedWait, currentBlock and the backlog from the live
    // game.
    void RefreshGameState();
    // A new snapshot of state (refreshed first when it is the live block); the last three are kept.
    void PushHistory(const GameState* state) override;
    // Choice slot 0..15 taken at the script machine's current block of the running script.
    void SetChoiceFlag(int choice) override;
    int GetChoiceFlag(int choice) override;

    // The scene's door to the controller (the rest of it is above).
    ScreenEffects& Effects() override { return effects; }
    CObject* Focus() override { return focus; }
    int SliderDrag() override { return sliderDrag; }

    CScript* script = nullptr;
    CSurface* bossImage = nullptr;
    CMouseCursor* cursor = nullptr;
    CModeIcon* modeIcon = nullptr;
    CObject* focus = nullptr;
    // The fixed-pitch faces the settings offer; filled by FontNames when first asked for.
    CList* fontNames = nullptr;
    int fontsListed = 0;
    CList* FontNames();
    // The read-mark list of every script met, with the node of the running one (readMarks and
    // currentReadMarks of the controller).
    CReadMarks* readMarks = nullptr;
    ReadMarkNode* currentReadMarks = nullptr;
    int loadSlot = 0;
    int dragPosition = 0, dragPointerY = 0;
    int autoCounter = 0, timerFrames = 0, timerClickMode = 0;
    int waitStand = 0;
    int waitObjectKind = 0, waitObject = 0;
    int waitBgmPosition = 0;
    // The screen effects' fields (quake, wave, zoom, afterimage and pan).
    ScreenEffects effects = {};
    int actionBits = 0;
    int saveMenuLoad = 0;
    int scrollDrag = 0, sliderDrag = 0;
    int configChanged = 0;
    int returnMode = GMODE_PLAY;
    int keyAssign = 0;
    int messageLineCount = 0;
    int bossCounter = 0;
    int bossScreen = 0;  // the boss screen is up (bossImage is null when "Fake.bmp" could not be read)
    int autoSaveRequest = 0;
    int dispatchLock = 0;
    int frameDrawn = 1;
    int clickSkip = 0;
    int readMarksChanged = 0;  // read marks noted since "Save\Script.dat" was last written

private:
    // The steps of the input (main_input.cpp).
    void DragScrollBar();
    void ApplyScrollPosition(int before);
    void DragSlider();
    // A slider's action: the drag by the pointer or by the keys; a press by the pointer moves the knob
    // under it at once.
    void StartSliderDrag();
    // The focused slider's value, changed from before, written to its setting and made heard or seen.
    void ApplySliderValue(int before);
    void AssignKey();
    // The first allowed button under the pointer takes the focus; none there drops it (unless a
    // confirmation window is open).
    void FocusUnderPointer();
    // A choice has opened: play until it is answered, then the reading mode it came from (main_message.cpp).
    void ReadChoiceInPlay();
    int NavigationBlocked();
    // A direction key with no focus in the save menu, the settings or the event chart: the focus goes
    // back to the control the list remembers (in the event chart only while it is on the screen).
    // False outside those three, where each direction has its own way.
    bool FocusRememberedInList();
    void OpenBacklogFromReading();
    void FocusControlBar();
    void FocusSaveBar();
    void FocusConfigControl(int id);
    void StepSavePage(int delta);
    void JumpSavePage(int page, int focusId);
    void PageBy(int sign);
    // The script runner's own steps (script_runner.cpp).
    bool TestWait();
    bool TimerWaitMet();
    void EndChoiceWait();
    void StartExtraScene();
    void SetArgVar(int index, int value);
    void SetCallArgs(const int* values);
    int PushCall(const char* returnScript);
    int m_finalized = 0;
};

extern CMain* g_main;
extern CMainWindow* g_mainWindow;
extern CList* g_backlogList;
extern CInput* g_input;
extern const char* const g_systemAnimeNames[SYSANIME_COUNT];  // the members of g_systemAnimes in g_systemPack

// Makes main the game's controller: g_main, the scene's door to it (g_controller), and the hooks
// through which the scene's libraries reach one another and the runner's waits read the scene. Start-up
// calls it once; a test calls it for the CMain it builds; null takes it all down again.
void InstallController(CMain* main);

// Puts the controller's own globals back as a fresh process has them: the frame pacing and its
// reporter, no dispatch observer, no not-built command reported, the command strings empty, no load
// pending, no script error written, the mode windows' slots empty, the window active with no wheel, no
// step or save-message recorder. What InstallController wires and what start-up creates (g_main, the
// main window, the input, the backlog list, the thumbnail archive) are left to them.
void ResetControllerGlobals();
// Its parts kept beside their globals: the script errors' count (script_runner.cpp) and the save read
// ahead of a load (main_load.cpp).
void ResetScriptErrorLines();
void DropPendingLoad();
// Forgets that command 13 has said its wait had no end (main_game_flow.cpp).
void ResetEndlessWaitReport();

// The runner's answers to its waits' probes (script_runner.cpp): a script object's or object set's
// tween of a kind still running (main_object.cpp), and a screen effect that a wait names ended:
// SWAIT_QUAKE when the amplitude is 0, SWAIT_SCREEN_WAVE when the wave's counter has reached its
// frames, SWAIT_ZOOM and SWAIT_PAN when their counter equals their total, SWAIT_AFTERIMAGE when its
// frames have run; 1 for any other value.
void InstallRunnerProbes();
int ScriptObjectBusy(CObject* object, int kind);
int ObjectSetBusy(CObject* set, int kind);
int ScreenEffectEnded(const ScreenEffects& fx, int wait);

// Window and full screen: switches the window between the two (the F4 key, start-up and the settings).
void ToggleFullScreen();
// Presents the loading picture ("Loading.bmp" in the bottom right corner of a cleared frame).
void ShowLoading();

// The steps of start-up and shutdown, as they run. A recorder (tests) receives each step's name; with
// the environment variable ZERAL_TRACE set, each step is also written to stderr as "step: NAME".
void TraceStep(const char* name);
void SetStepRecorder(void (*recorder)(const char* name));
// The status texts of saving and loading (success, or a failure with isError 1) go to recorder as well.
void SetSaveMessageRecorder(void (*recorder)(const char* text, int isError));
