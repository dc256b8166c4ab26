// The command table and the parsing of its argument texts.

#include "game/controller/command_table.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "game/controller/main.h"

namespace {

// Reads argument i of a call as the handler's parameter type asks: an int is the value, a string is
// the address of the argument's buffer.
template <class T>
struct ArgAs;
template <>
struct ArgAs<int> {
    static int Get(const CommandCall& call, size_t i) { return i < COMMAND_MAX_ARGS ? call.value[i] : 0; }
};
template <>
struct ArgAs<const char*> {
    static const char* Get(const CommandCall& call, size_t i) {
        return i < COMMAND_STRING_BUFFERS && call.text[i] ? call.text[i] : "";
    }
};

// Turns a typed CMain handler into a table entry: its parameters are filled from the call in argument
// order, and a handler that returns nothing returns 0.
template <auto F>
struct Bind;
template <class R, class... A, R (CMain::*F)(A...)>
struct Bind<F> {
    static int Call(CMain& main, const CommandCall& call) {
        return Invoke(main, call, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static int Invoke(CMain& main, const CommandCall& call, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (main.*F)(ArgAs<A>::Get(call, I)...);
            return 0;
        } else {
            return (main.*F)(ArgAs<A>::Get(call, I)...);
        }
    }
};

CommandInfo kCommands[COMMAND_COUNT] = {
    {0, "CMain::CmdNewGame", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {1, "CMain::CmdSaveMenu", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {2, "CMain::CmdLoadMenu", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {3, "CMain::CmdConfigMenu", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {4, "CMain::CmdEventSheet", "p0:egroup", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {5, "CMain::CmdCgGallery", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {6, "CMain::CmdMusicGallery", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {7, "CMain::CmdReplayGallery", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {8, "CMain::CmdEventGallery", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {9, "CMain::CmdExit", "p0", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {10, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {11, "CMain::CmdRandom", "p0", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {12, "CMain::CmdMovie", "s0 p1 p2", FF_IDLE, false, FAMILY_FLOW, CommandNotBuilt},
    {13, "CMain::CmdWait", "p0 p1", FF_IDLE, false, FAMILY_FLOW, CommandNotBuilt},
    {14, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {15, "CMain::CmdShowCursor", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {16, "CMain::CmdHideCursor", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {17, "CMain::CmdEnterScenario", "", FF_ACTS, false, FAMILY_FLOW, Bind<&CMain::CmdEnterScenario>::Call},
    {18, "CMain::CmdLeaveScenario", "", FF_ACTS, false, FAMILY_FLOW, Bind<&CMain::CmdLeaveScenario>::Call},
    {19, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {20, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {21, "CMain::CmdMessageBox", "s0", FF_IDLE, false, FAMILY_MESSAGE, Bind<&CMain::CmdMessageBox>::Call},
    {22, "CMain::CmdSetEvent", "p0:estate", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {23, "CMain::CmdGetEventGroupValue", "p0:egroup p1:eword", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {24, "CMain::CmdGetEventValue", "p0:event", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {25, "CMain::CmdGetEventCharacter", "p0:event p1:echar", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {26, "CMain::CmdSetDate", "p0 p1", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {27, "CMain::CmdShowDayWindow", "", FF_RECORDS, false, FAMILY_FLOW, CommandNotBuilt},
    {28, "CMain::CmdHideDayWindow", "", FF_RECORDS, false, FAMILY_FLOW, CommandNotBuilt},
    {29, "CMain::CmdSystemSound", "p0:sysse", FF_IDLE, false, FAMILY_SOUND,
     Bind<&CMain::CmdSystemSound>::Call},
    {30, "CMain::CmdSystemVoice", "p0", FF_IDLE, false, FAMILY_SOUND, Bind<&CMain::CmdSystemVoice>::Call},
    {31, "CMain::CmdInfoMessage", "s0 p1", FF_ACTS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdInfoMessage>::Call},
    {32, "CMain::CmdSetSaveTitle", "s0", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {33, "CMain::CmdCancelAutoSkip", "", FF_ACTS, false, FAMILY_FLOW, Bind<&CMain::CmdCancelAutoSkip>::Call},
    {34, "CMain::CmdEndHeadless", "", FF_ENDS, false, FAMILY_FLOW, CommandNotBuilt},
    {35, "CMain::CmdClickJumpOff", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {36, "CMain::CmdClickJumpOn", "p0", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {37, "CMain::CmdAllowSkip", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {38, "CMain::CmdForbidSkip", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {39, "CMain::CmdRequestAutoSave", "", FF_IDLE, false, FAMILY_FLOW,
     Bind<&CMain::CmdRequestAutoSave>::Call},
    {40, "CMain::FindStandRecord", "p0 p1", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {41, "CMain::CmdClockToVars", "p0:var* p1:var* p2:var* p3:var* p4:var* p5:var*", FF_ACTS, false,
     FAMILY_FLOW, CommandNotBuilt},
    {42, "CMain::CmdDebugMessage", "s0 p1 p2 p3 p4 p5 p6 p7 p8", FF_ACTS, false, FAMILY_FLOW,
     CommandNotBuilt},
    {43, "CMain::IsReplayMode", "", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {44, "CMain::IsEventMode", "", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {45, "CMain::CmdShowFaces", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {46, "CMain::CmdHideFaces", "", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {47, "CMain::CmdCreateImageObject", "p0:object s1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdCreateImageObject>::Call},
    {48, "CMain::CmdCreateAnimeObject", "p0:object s1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdCreateAnimeObject>::Call},
    {49, "CMain::CmdCreateRectObject", "p0:object p1 p2 p3 p4 p5 p6 p7 p8", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdCreateRectObject>::Call},
    {50, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {51, "CMain::CmdDeleteObject", "p0:object*", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdDeleteObject>::Call},
    {52, "CMain::CmdObjectMove", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectMove>::Call},
    {53, "CMain::CmdObjectVelocity", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectVelocity>::Call},
    {54, "CMain::CmdObjectOrbit", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectOrbit>::Call},
    {55, "CMain::CmdObjectZoom", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectZoom>::Call},
    {56, "CMain::CmdObjectZoomPulse", "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectZoomPulse>::Call},
    {57, "CMain::CmdObjectRotate", "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectRotate>::Call},
    {58, "CMain::CmdObjectSpin", "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSpin>::Call},
    {59, "CMain::CmdObjectShake", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectShake>::Call},
    {60, "CMain::CmdObjectWave", "p0:object p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectWave>::Call},
    {61, "CMain::CmdObjectFade", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectFade>::Call},
    {62, "CMain::CmdObjectAlphaPulse", "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectAlphaPulse>::Call},
    {63, "CMain::CmdObjectCameraFollow", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectCameraFollow>::Call},
    {64, "CMain::CmdObjectMusicSync", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectMusicSync>::Call},
    {65, "CMain::CmdObjectTile", "p0:object p1 p2", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectTile>::Call},
    {66, "CMain::CmdObjectButton", "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectButton>::Call},
    {67, "CMain::CmdObjectFlags", "p0:object p1", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectFlags>::Call},
    {68, "CMain::CmdWaitObject", "p0:object*", FF_IDLE, false, FAMILY_OBJECT,
     Bind<&CMain::CmdWaitObject>::Call},
    {69, "CMain::CmdWaitObjectMove", "p0:object*", FF_IDLE, false, FAMILY_OBJECT,
     Bind<&CMain::CmdWaitObjectMove>::Call},
    {70, "CMain::CmdWaitObjectZoom", "p0:object*", FF_IDLE, false, FAMILY_OBJECT,
     Bind<&CMain::CmdWaitObjectZoom>::Call},
    {71, "CMain::CmdWaitObjectRotate", "p0:object*", FF_IDLE, false, FAMILY_OBJECT,
     Bind<&CMain::CmdWaitObjectRotate>::Call},
    {72, "CMain::CmdWaitObjectShake", "p0:object*", FF_IDLE, false, FAMILY_OBJECT,
     Bind<&CMain::CmdWaitObjectShake>::Call},
    {73, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {74, "CMain::CmdWaitObjectFade", "p0:object*", FF_IDLE, false, FAMILY_OBJECT,
     Bind<&CMain::CmdWaitObjectFade>::Call},
    {75, "CMain::CmdPauseObjects", "p0", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdPauseObjects>::Call},
    {76, "CMain::CmdGetObjectX", "p0:object", FF_RECORDS, true, FAMILY_OBJECT,
     Bind<&CMain::CmdGetObjectX>::Call},
    {77, "CMain::CmdGetObjectY", "p0:object", FF_RECORDS, true, FAMILY_OBJECT,
     Bind<&CMain::CmdGetObjectY>::Call},
    {78, "CMain::CmdCreateObjectSet", "p0:set s1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdCreateObjectSet>::Call},
    {79, "CMain::CmdDeleteObjectSet", "p0:set*", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdDeleteObjectSet>::Call},
    {80, "CMain::CmdObjectSetInterval", "p0:set p1 p2", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetInterval>::Call},
    {81, "CMain::CmdObjectSetBounds", "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetBounds>::Call},
    {82, "CMain::CmdObjectSetSpawnArea", "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetSpawnArea>::Call},
    {83, "CMain::CmdObjectSetRotationRange", "p0:set p1 p2", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetRotationRange>::Call},
    {84, "CMain::CmdPreloadImage", "p0:preload s1", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdPreloadImage>::Call},
    {85, "CMain::CmdPreloadAnime", "p0:preload s1", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdPreloadAnime>::Call},
    {86, "CMain::CmdPreloadVisual", "p0:preload p1:visual", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdPreloadVisual>::Call},
    {87, "CMain::CmdPreloadStand", "p0:preload p1:stand", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdPreloadStand>::Call},
    {88, "CMain::CmdPreloadSound", "p0:preload s1", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdPreloadSound>::Call},
    {89, "CMain::CmdDeletePreload", "p0:preload*", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdDeletePreload>::Call},
    {90, "CMain::CmdObjectSetZoomRange", "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetZoomRange>::Call},
    {91, "CMain::CmdObjectSetVelocityRange", "p0:set p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetVelocityRange>::Call},
    {92, "CMain::CmdObjectSetSpinRange", "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetSpinRange>::Call},
    {93, "CMain::CmdObjectSetFade", "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT,
     Bind<&CMain::CmdObjectSetFade>::Call},
    {94, "CMain::CmdSetChoiceText", "p0:choice s1", FF_ACTS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdSetChoiceText>::Call},
    {95, "CMain::CmdChoiceMenu", "", FF_WAITS, false, FAMILY_MESSAGE, Bind<&CMain::CmdChoiceMenu>::Call},
    {96, "CMain::CmdChoiceButtons", "p0 p1", FF_WAITS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdChoiceButtons>::Call},
    {97, "CMain::CmdShowEventInfo", "p0 p1 p2:event", FF_ACTS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdShowEventInfo>::Call},
    {98, "CMain::CloseHelpChip", "", FF_ACTS, false, FAMILY_MESSAGE, Bind<&CMain::CloseHelpChip>::Call},
    {99, "CMain::CmdShowVisual", "p0:visual* p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdShowVisual>::Call},
    {100, "CMain::CmdHideVisual", "", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdHideVisual>::Call},
    {101, "CMain::CmdAddVisualString", "s0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdAddVisualString>::Call},
    {102, "CMain::CmdFadeInFromBlack", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeInFromBlack>::Call},
    {103, "CMain::CmdFadeOutToBlack", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeOutToBlack>::Call},
    {104, "CMain::CmdFadeInFromWhite", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeInFromWhite>::Call},
    {105, "CMain::CmdFadeOutToWhite", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeOutToWhite>::Call},
    {106, "CMain::CmdWhiteAddIn", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWhiteAddIn>::Call},
    {107, "CMain::CmdWhiteAddOut", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWhiteAddOut>::Call},
    {108, "CMain::CmdChangeTone", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdChangeTone>::Call},
    {109, "CMain::CmdCrossFade", "p0 p1", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdCrossFade>::Call},
    {110, "CMain::CmdFadeInFromBlackEx", "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeInFromBlackEx>::Call},
    {111, "CMain::CmdFadeOutToBlackEx", "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeOutToBlackEx>::Call},
    {112, "CMain::CmdFadeInFromWhiteEx", "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeInFromWhiteEx>::Call},
    {113, "CMain::CmdFadeOutToWhiteEx", "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeOutToWhiteEx>::Call},
    {114, "CMain::CmdWhiteAddInEx", "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWhiteAddInEx>::Call},
    {115, "CMain::CmdWhiteAddOutEx", "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWhiteAddOutEx>::Call},
    {116, "CMain::CmdCrossFadeEx", "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdCrossFadeEx>::Call},
    {117, "CMain::CmdFadeInFromBlackFull", "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeInFromBlackFull>::Call},
    {118, "CMain::CmdFadeOutToBlackFull", "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeOutToBlackFull>::Call},
    {119, "CMain::CmdFadeInFromWhiteFull", "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeInFromWhiteFull>::Call},
    {120, "CMain::CmdFadeOutToWhiteFull", "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFadeOutToWhiteFull>::Call},
    {121, "CMain::CmdWhiteAddInFull", "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWhiteAddInFull>::Call},
    {122, "CMain::CmdWhiteAddOutFull", "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWhiteAddOutFull>::Call},
    {123, "CMain::CmdCrossFadeFull", "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdCrossFadeFull>::Call},
    {124, "CMain::CmdMosaicIn", "p0 p1", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdMosaicIn>::Call},
    {125, "CMain::CmdMosaicOut", "p0 p1", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdMosaicOut>::Call},
    {126, "CMain::CmdMosaicInWhite", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdMosaicInWhite>::Call},
    {127, "CMain::CmdMosaicOutWhite", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdMosaicOutWhite>::Call},
    {128, "CMain::CmdScrollIn", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdScrollIn>::Call},
    {129, "CMain::CmdScrollOut", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdScrollOut>::Call},
    {130, "CMain::CmdScrollInWhite", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdScrollInWhite>::Call},
    {131, "CMain::CmdScrollOutWhite", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdScrollOutWhite>::Call},
    {132, "CMain::CmdScrollCrossFade", "p0 p1 p2 p3", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdScrollCrossFade>::Call},
    {133, "CMain::CmdCurtainIn", "p0 p1", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdCurtainIn>::Call},
    {134, "CMain::CmdCurtainOut", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdCurtainOut>::Call},
    {135, "CMain::CmdFilterIn", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdFilterIn>::Call},
    {136, "CMain::CmdFilterOut", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFilterOut>::Call},
    {137, "CMain::CmdFilterInWhite", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFilterInWhite>::Call},
    {138, "CMain::CmdFilterOutWhite", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFilterOutWhite>::Call},
    {139, "CMain::CmdFilterCrossFade", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdFilterCrossFade>::Call},
    {140, "CMain::CmdWaveIn", "p0 p1", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdWaveIn>::Call},
    {141, "CMain::CmdWaveOut", "p0 p1", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdWaveOut>::Call},
    {142, "CMain::CmdWaveInWhite", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWaveInWhite>::Call},
    {143, "CMain::CmdWaveOutWhite", "p0 p1", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdWaveOutWhite>::Call},
    {144, "CMain::CmdWaitTransition", "", FF_IDLE, false, FAMILY_SCENE,
     Bind<&CMain::CmdWaitTransition>::Call},
    {145, "CMain::CmdQuake", "p0 p1 p2 p3", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdQuake>::Call},
    {146, "CMain::CmdScreenWave", "p0 p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdScreenWave>::Call},
    {147, "CMain::CmdZoom", "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdZoom>::Call},
    {148, "CMain::CmdAfterimage", "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE,
     Bind<&CMain::CmdAfterimage>::Call},
    {149, "CMain::CmdPan", "p0 p1 p2 p3", FF_RECORDS, false, FAMILY_SCENE, Bind<&CMain::CmdPan>::Call},
    {150, "CMain::CmdWaitQuake", "", FF_IDLE, false, FAMILY_SCENE, Bind<&CMain::CmdWaitQuake>::Call},
    {151, "CMain::CmdWaitScreenWave", "", FF_IDLE, false, FAMILY_SCENE,
     Bind<&CMain::CmdWaitScreenWave>::Call},
    {152, "CMain::CmdWaitZoom", "", FF_IDLE, false, FAMILY_SCENE, Bind<&CMain::CmdWaitZoom>::Call},
    {153, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {154, "CMain::CmdWaitPan", "", FF_IDLE, false, FAMILY_SCENE, Bind<&CMain::CmdWaitPan>::Call},
    {155, "CMain::CmdShowStand", "p0:stand p1:slot p2 p3 p4", FF_RECORDS, false, FAMILY_STAND,
     Bind<&CMain::CmdShowStand>::Call},
    {156, "CMain::CmdRemoveStand", "p0:slot* p1 p2 p3", FF_RECORDS, false, FAMILY_STAND,
     Bind<&CMain::CmdRemoveStand>::Call},
    {157, "CMain::CmdMoveStand", "p0:slot p1:slot p2 p3", FF_RECORDS, false, FAMILY_STAND,
     Bind<&CMain::CmdMoveStand>::Call},
    {158, "CMain::CmdStandHop", "p0:slot p1", FF_IDLE, false, FAMILY_STAND, Bind<&CMain::CmdStandHop>::Call},
    {159, "CMain::CmdStandSink", "p0:slot p1", FF_IDLE, false, FAMILY_STAND,
     Bind<&CMain::CmdStandSink>::Call},
    {160, "CMain::CmdStandShake", "p0:slot p1", FF_IDLE, false, FAMILY_STAND,
     Bind<&CMain::CmdStandShake>::Call},
    {161, "CMain::CmdStandOffset", "p0:slot p1 p2 p3 p4", FF_RECORDS, false, FAMILY_STAND,
     Bind<&CMain::CmdStandOffset>::Call},
    {162, "CMain::CmdOpenMessageWindow", "p0", FF_RECORDS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdOpenMessageWindow>::Call},
    {163, "CMain::CmdCloseMessageWindow", "", FF_RECORDS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdCloseMessageWindow>::Call},
    {164, "CMain::CmdMessage", "p0 p1:stand* s2 s3", FF_RECORDS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdMessage>::Call},
    {165, "CMain::CmdAppendMessage", "s0", FF_RECORDS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdAppendMessage>::Call},
    {166, "CMain::CmdClearMessage", "", FF_RECORDS, false, FAMILY_MESSAGE,
     Bind<&CMain::CmdClearMessage>::Call},
    {167, "CMain::CmdWaitClick", "", FF_IDLE, false, FAMILY_MESSAGE, Bind<&CMain::CmdWaitClick>::Call},
    {168, "CMain::CmdSetVar", "p0:var p1", FF_ACTS, false, FAMILY_FLOW, Bind<&CMain::CmdSetVar>::Call},
    {169, "CMain::CmdGetVar", "p0:var", FF_ACTS, true, FAMILY_FLOW, Bind<&CMain::CmdGetVar>::Call},
    {170, "CMain::CmdSetFlag", "p0:flag p1", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {171, "CMain::CmdGetFlag", "p0:flag", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {172, "CMain::CmdSetCgFlag", "p0:cg p1", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {173, "CMain::CmdGetCgFlag", "p0:cg", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {174, "CMain::CmdSetBgmFlag", "p0:bgmflag p1", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {175, "CMain::CmdGetBgmFlag", "p0:bgmflag", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {176, "CMain::CmdSetReplayFlag", "p0:replay p1", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {177, "CMain::CmdGetReplayFlag", "p0:replay", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {178, "CMain::CmdSetEventFlag", "p0:estate p1", FF_ACTS, false, FAMILY_FLOW, CommandNotBuilt},
    {179, "CMain::CmdGetEventFlag", "p0:estate", FF_ACTS, true, FAMILY_FLOW, CommandNotBuilt},
    {180, "CMain::CmdJumpFile", "s0 p1", FF_ACTS, false, FAMILY_RUNNER, Bind<&CMain::CmdJumpFile>::Call},
    {181, "CMain::CmdJumpEvent", "p0:event", FF_ACTS, false, FAMILY_RUNNER, Bind<&CMain::CmdJumpEvent>::Call},
    {182, "CMain::CmdJumpLabel", "p0", FF_ACTS, false, FAMILY_RUNNER, Bind<&CMain::CmdJumpLabel>::Call},
    {183, "CMain::CmdCallFile", "s0 p1 p2 p3 p4 p5 p6 p7 p8 p9", FF_ACTS, false, FAMILY_RUNNER,
     Bind<&CMain::CmdCallFile>::Call},
    {184, "CMain::CmdCallLabel", "p0 p1 p2 p3 p4 p5 p6 p7 p8", FF_ACTS, false, FAMILY_RUNNER,
     Bind<&CMain::CmdCallLabel>::Call},
    {185, "CMain::CmdReturn", "", FF_ACTS, false, FAMILY_RUNNER, Bind<&CMain::CmdReturn>::Call},
    {186, "CMain::CmdPlaySeOnce", "s0 p1 p2", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdPlaySeOnce>::Call},
    {187, "CMain::CmdPlaySe", "p0:channel s1 p2 p3", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdPlaySe>::Call},
    {188, "CMain::CmdPlaySeFade", "p0:channel s1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdPlaySeFade>::Call},
    {189, "CMain::CmdStopSe", "p0:channel* p1 p2", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdStopSe>::Call},
    {190, "CMain::CmdSeVolume", "p0:channel p1 p2", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdSeVolume>::Call},
    {191, "CMain::CmdKillSe", "p0:channel*", FF_RECORDS_UNLESS_ALL, false, FAMILY_SOUND,
     Bind<&CMain::CmdKillSe>::Call},
    {192, "CMain::CmdWaitSe", "p0:channel*", FF_IDLE, false, FAMILY_SOUND, Bind<&CMain::CmdWaitSe>::Call},
    {193, "CMain::CmdPlayBgm", "p0:bgm p1 p2", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdPlayBgm>::Call},
    {194, "CMain::CmdPlayBgm2", "p0:bgm p1 p2", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdPlayBgm2>::Call},
    {195, "CMain::CmdPlayBgmEx", "p0:bgm p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdPlayBgmEx>::Call},
    {196, "CMain::CmdPlayBgm2Ex", "p0:bgm p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdPlayBgm2Ex>::Call},
    {197, "CMain::CmdStopBgm", "p0 p1", FF_RECORDS, false, FAMILY_SOUND, Bind<&CMain::CmdStopBgm>::Call},
    {198, "CMain::CmdStopBgm2", "p0 p1", FF_RECORDS, false, FAMILY_SOUND, Bind<&CMain::CmdStopBgm2>::Call},
    {199, "CMain::CmdBgmVolume", "p0 p1", FF_RECORDS, false, FAMILY_SOUND, Bind<&CMain::CmdBgmVolume>::Call},
    {200, "CMain::CmdBgm2Volume", "p0 p1", FF_RECORDS, false, FAMILY_SOUND,
     Bind<&CMain::CmdBgm2Volume>::Call},
    {201, "CMain::CmdBgmOff", "", FF_RECORDS, false, FAMILY_SOUND, Bind<&CMain::CmdBgmOff>::Call},
    {202, "CMain::CmdBgm2Off", "", FF_RECORDS, false, FAMILY_SOUND, Bind<&CMain::CmdBgm2Off>::Call},
    {203, "CMain::CmdReplayBgm", "", FF_IDLE, false, FAMILY_SOUND, Bind<&CMain::CmdReplayBgm>::Call},
    {204, "CMain::CmdReplayBgm2", "", FF_IDLE, false, FAMILY_SOUND, Bind<&CMain::CmdReplayBgm2>::Call},
    {205, "CMain::CmdWaitBgm", "p0 p1", FF_IDLE, false, FAMILY_SOUND, Bind<&CMain::CmdWaitBgm>::Call},
};

struct KindName {
    const char* name;
    ArgKind kind;
};
const KindName kKindNames[] = {
    {"object", ARG_OBJECT},
    {"set", ARG_SET},
    {"preload", ARG_PRELOAD},
    {"channel", ARG_CHANNEL},
    {"slot", ARG_SLOT},
    {"choice", ARG_CHOICE},
    {"var", ARG_VAR},
    {"flag", ARG_FLAG},
    {"cg", ARG_CG},
    {"bgmflag", ARG_BGM_FLAG},
    {"replay", ARG_REPLAY_FLAG},
    {"estate", ARG_EVENT_STATE},
    {"event", ARG_EVENT},
    {"egroup", ARG_EVENT_GROUP},
    {"eword", ARG_EVENT_WORD},
    {"echar", ARG_EVENT_CHAR},
    {"visual", ARG_VISUAL},
    {"stand", ARG_STAND},
    {"bgm", ARG_BGM},
    {"sysse", ARG_SYSTEM_SOUND},
};

bool g_reportedNotBuilt[COMMAND_COUNT];

}  // namespace

const CommandInfo* FindCommand(int id) {
    if (id < 0 || id >= COMMAND_COUNT) return nullptr;
    return &kCommands[id];
}

bool ParseCommandArgs(const char* text, CommandSignature* out) {
    if (!text || !out) return false;
    out->count = 0;
    const char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p) break;
        if (out->count >= COMMAND_MAX_ARGS) return false;
        char type = *p++;
        if (type != 'p' && type != 's') return false;
        int number = 0;
        bool digits = false;
        while (*p >= '0' && *p <= '9') {
            number = number * 10 + (*p++ - '0');
            digits = true;
        }
        // Arguments are numbered by their position in the call, so the numbers run 0, 1, 2 ...
        if (!digits || number != out->count) return false;
        CommandArg arg{type == 's' ? ARG_STRING : ARG_INT, false};
        if (*p == ':') {
            if (type != 'p') return false;
            ++p;
            size_t length = 0;
            while (p[length] && p[length] != ' ' && p[length] != '*')
                ++length;
            bool found = false;
            for (const KindName& k : kKindNames) {
                if (std::strlen(k.name) == length && std::strncmp(k.name, p, length) == 0) {
                    arg.kind = k.kind;
                    found = true;
                }
            }
            if (!found) return false;
            p += length;
            if (*p == '*') {
                arg.allowNegative = true;
                ++p;
            }
        }
        if (*p && *p != ' ') return false;
        if (type == 's' && number >= COMMAND_STRING_BUFFERS) return false;
        out->arg[out->count++] = arg;
    }
    return true;
}

const CommandSignature& GetCommandSignature(int id) {
    static CommandSignature signatures[COMMAND_COUNT];
    static bool parsed = false;
    if (!parsed) {
        for (int i = 0; i < COMMAND_COUNT; ++i) {
            if (!ParseCommandArgs(kCommands[i].args, &signatures[i])) signatures[i].count = 0;
        }
        parsed = true;
    }
    static const CommandSignature none{};
    return id >= 0 && id < COMMAND_COUNT ? signatures[id] : none;
}

CommandHandler SetCommandHandler(int id, CommandHandler handler) {
    if (id < 0 || id >= COMMAND_COUNT || !kCommands[id].name) return nullptr;
    CommandHandler old = kCommands[id].handler;
    kCommands[id].handler = handler;
    return old;
}

int CommandNotBuilt(CMain& main, const CommandCall& call) {
    (void)main;
    if (call.id >= 0 && call.id < COMMAND_COUNT && !g_reportedNotBuilt[call.id]) {
        g_reportedNotBuilt[call.id] = true;
        std::fprintf(stderr, "command %d not built\n", call.id);
    }
    return 0;
}

void ResetNotBuiltReports() {
    std::memset(g_reportedNotBuilt, 0, sizeof g_reportedNotBuilt);
}
