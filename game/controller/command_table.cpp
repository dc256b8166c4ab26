// The command table: one row per command number, each bound to its CMain handler and checked against it
// as the table compiles.

#include "game/controller/command_table.h"

#include <type_traits>
#include <utility>

#include "game/controller/main.h"

using namespace command_args;

namespace {

// Turns a typed CMain handler into a table entry: its parameters are filled from the call in argument
// order, and a handler that returns nothing returns 0.
template <auto F>
struct Bind;
// Matches a pointer to a non-const, non-static member function of CMain and takes its return type
// R and parameter types A from it, so a handler's signature is written only in the class and the
// table follows it. The general template above is declared but has no body, so a row naming a
// const member finds no definition and does not compile, and an overloaded name cannot be deduced
// at all. Each handler gets its own instance, and with it its own Call function.
template <class R, class... A, R (CMain::*F)(A...)>
struct Bind<F> {
    // ZERAL_ROW compares this with the number of arguments the row's text names. CmdMovie with "s0
    // p1 p2" must therefore take exactly three parameters, and adding a fourth to the method
    // breaks the build until the row is changed too. The cast from size_t keeps comparisons with
    // int indexes signed.
    static constexpr int kParameters = static_cast<int>(sizeof...(A));

    // The first argument of text that is a string where the handler takes an int or an int where it
    // takes a string; -1 when every argument fits.
    static constexpr int FirstMisfit(const char* text) {
        // Initialised with braces because this function runs at compile time, and before C++20 a
        // constexpr function may not declare a local without initialising it.
        CommandSignature signature{};
        // Text that cannot be parsed counts as no misfit here. ZERAL_ROW has a separate
        // ArgsWellFormed assertion for it, so the build error speaks of malformed text and not of
        // a wrong argument type.
        if (!ParseCommandArgsText(text, &signature)) return -1;
        // One entry per parameter, true only for exactly const char*; char* or a string class
        // would count as not a string. The extra false at the end keeps the array from having zero
        // length, which is not allowed, when a handler such as CmdNewGame takes nothing. For
        // CmdCreateImageObject, whose text is "p0:object s1 p2 p3 p4", the entries have to be
        // false, true, false, false, false, and then the extra false.
        constexpr bool takesString[] = {std::is_same_v<A, const char*>..., false};
        // Stops at the shorter of the two lists, so the extra entry is never compared and
        // takesString is never read past its end. A difference in length is not reported here; the
        // ArgCount assertion in ZERAL_ROW covers that.
        for (int i = 0; i < signature.count && i < kParameters; ++i) {
            // Only string or not string matters, so a checked index such as p0:object is treated
            // like a plain pN. With "s0 p1" and a handler that takes two ints, argument 0 gives
            // true against false and the result is 0; with "p0 p1" and a const char* second, the
            // result is 1.
            if ((signature.arg[i].kind == ARG_STRING) != takesString[i]) return i;
        }
        return -1;
    }

    static int Call(CMain& main, const CommandCall& call) {
        return Invoke(main, call, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static int Invoke(CMain& main, const CommandCall& call, std::index_sequence<I...>) {
        // This has to be if constexpr: with an ordinary if, both branches would be compiled for
        // every handler, and returning the result of a void call from a function that returns int
        // is an error. Here the branch not taken is discarded for each handler.
        if constexpr (std::is_void_v<R>) {
            (main.*F)(ArgAs<A>::Get(call, I)...);
            return 0;
        } else {
            // The handler's result must convert to int without a cast, so a bool arrives as 0 or
            // 1. The brackets around main.*F are needed because a call binds tighter than the .*
            // operator.
            return (main.*F)(ArgAs<A>::Get(call, I)...);
        }
    }
};

// A row names its handler once: the token gives the row its name and its binding. A row whose args
// text does not fit what its handler takes does not compile.
#define ZERAL_ROW(id, handler, args, fastForward, query, family)                                            \
    {                                                                                                       \
        id, "CMain::" #handler, args, fastForward, query, family, [] {                                      \
            using Bound = Bind<&CMain::handler>;                                                            \
            static_assert(ArgsWellFormed(args), "command " #id ": malformed args text \"" args "\"");       \
            static_assert(ArgCount(args, Bound::kParameters) == Bound::kParameters,                         \
                          "command " #id ": CMain::" #handler                                               \
                          " takes another number of arguments than \"" args "\" names");                    \
            static_assert(Bound::FirstMisfit(args) == -1,                                                   \
                          "command " #id ": an argument of \"" args "\" is a string where CMain::" #handler \
                          " takes an int, or an int where it takes a string");                              \
            return &Bound::Call;                                                                            \
        }()                                                                                                 \
    }
// A row's position is its command number: FindCommand indexes by id and nothing compares that with
// the row's id field. Numbers without a command (10, 14, 19, 20, 50, 73 and 153) therefore keep a
// placeholder with a null name and handler; deleting the row for 10 would make number 11 reach
// CmdMovie instead of CmdRandom. A row too many does not compile, but a row too few leaves a
// zeroed one at the end without an error. The table is not const because SetCommandHandler
// replaces handlers in it.
CommandInfo kCommands[COMMAND_COUNT] = {
    ZERAL_ROW(0, CmdNewGame, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(1, CmdSaveMenu, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(2, CmdLoadMenu, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(3, CmdConfigMenu, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(4, CmdEventSheet, "p0:egroup", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(5, CmdCgGallery, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(6, CmdMusicGallery, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(7, CmdReplayGallery, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(8, CmdEventGallery, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(9, CmdExit, "p0", FF_ACTS, false, FAMILY_FLOW),
    {10, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    ZERAL_ROW(11, CmdRandom, "p0", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(12, CmdMovie, "s0 p1 p2", FF_IDLE, false, FAMILY_FLOW),
    ZERAL_ROW(13, CmdWait, "p0 p1", FF_IDLE, false, FAMILY_FLOW),
    {14, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    ZERAL_ROW(15, CmdShowCursor, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(16, CmdHideCursor, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(17, CmdEnterScenario, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(18, CmdLeaveScenario, "", FF_ACTS, false, FAMILY_FLOW),
    {19, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    {20, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    ZERAL_ROW(21, CmdMessageBox, "s0", FF_IDLE, false, FAMILY_MESSAGE),
    ZERAL_ROW(22, CmdSetEvent, "p0:estate*", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(23, CmdGetEventGroupValue, "p0:egroup p1:eword", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(24, CmdGetEventValue, "p0:event", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(25, CmdGetEventCharacter, "p0:event p1:echar", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(26, CmdSetDate, "p0 p1", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(27, CmdShowDayWindow, "", FF_RECORDS, false, FAMILY_FLOW),
    ZERAL_ROW(28, CmdHideDayWindow, "", FF_RECORDS, false, FAMILY_FLOW),
    ZERAL_ROW(29, CmdSystemSound, "p0:sysse", FF_IDLE, false, FAMILY_SOUND),
    ZERAL_ROW(30, CmdSystemVoice, "p0", FF_IDLE, false, FAMILY_SOUND),
    ZERAL_ROW(31, CmdInfoMessage, "s0 p1", FF_ACTS, false, FAMILY_MESSAGE),
    ZERAL_ROW(32, CmdSetSaveTitle, "s0", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(33, CmdCancelAutoSkip, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(34, CmdEndHeadless, "", FF_ENDS, false, FAMILY_FLOW),
    ZERAL_ROW(35, CmdClickJumpOff, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(36, CmdClickJumpOn, "p0", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(37, CmdAllowSkip, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(38, CmdForbidSkip, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(39, CmdRequestAutoSave, "", FF_IDLE, false, FAMILY_FLOW),
    ZERAL_ROW(40, FindStandRecord, "p0 p1", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(41, CmdClockToVars, "p0:var* p1:var* p2:var* p3:var* p4:var* p5:var*", FF_ACTS, false,
              FAMILY_FLOW),
    ZERAL_ROW(42, CmdDebugMessage, "s0 p1 p2 p3 p4 p5 p6 p7 p8", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(43, IsReplayMode, "", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(44, IsEventMode, "", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(45, CmdShowFaces, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(46, CmdHideFaces, "", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(47, CmdCreateImageObject, "p0:object s1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(48, CmdCreateAnimeObject, "p0:object s1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(49, CmdCreateRectObject, "p0:object p1 p2 p3 p4 p5 p6 p7 p8", FF_RECORDS, false, FAMILY_OBJECT),
    {50, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    ZERAL_ROW(51, CmdDeleteObject, "p0:object*", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(52, CmdObjectMove, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(53, CmdObjectVelocity, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(54, CmdObjectOrbit, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(55, CmdObjectZoom, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(56, CmdObjectZoomPulse, "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(57, CmdObjectRotate, "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(58, CmdObjectSpin, "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(59, CmdObjectShake, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(60, CmdObjectWave, "p0:object p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(61, CmdObjectFade, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(62, CmdObjectAlphaPulse, "p0:object p1 p2 p3", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(63, CmdObjectCameraFollow, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(64, CmdObjectMusicSync, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(65, CmdObjectTile, "p0:object p1 p2", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(66, CmdObjectButton, "p0:object p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(67, CmdObjectFlags, "p0:object p1", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(68, CmdWaitObject, "p0:object*", FF_IDLE, false, FAMILY_OBJECT),
    ZERAL_ROW(69, CmdWaitObjectMove, "p0:object*", FF_IDLE, false, FAMILY_OBJECT),
    ZERAL_ROW(70, CmdWaitObjectZoom, "p0:object*", FF_IDLE, false, FAMILY_OBJECT),
    ZERAL_ROW(71, CmdWaitObjectRotate, "p0:object*", FF_IDLE, false, FAMILY_OBJECT),
    ZERAL_ROW(72, CmdWaitObjectShake, "p0:object*", FF_IDLE, false, FAMILY_OBJECT),
    {73, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    ZERAL_ROW(74, CmdWaitObjectFade, "p0:object*", FF_IDLE, false, FAMILY_OBJECT),
    ZERAL_ROW(75, CmdPauseObjects, "p0", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(76, CmdGetObjectX, "p0:object", FF_RECORDS, true, FAMILY_OBJECT),
    ZERAL_ROW(77, CmdGetObjectY, "p0:object", FF_RECORDS, true, FAMILY_OBJECT),
    ZERAL_ROW(78, CmdCreateObjectSet, "p0:set s1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(79, CmdDeleteObjectSet, "p0:set*", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(80, CmdObjectSetInterval, "p0:set p1 p2", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(81, CmdObjectSetBounds, "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(82, CmdObjectSetSpawnArea, "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(83, CmdObjectSetRotationRange, "p0:set p1 p2", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(84, CmdPreloadImage, "p0:preload s1", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(85, CmdPreloadAnime, "p0:preload s1", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(86, CmdPreloadVisual, "p0:preload p1:visual", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(87, CmdPreloadStand, "p0:preload p1:stand", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(88, CmdPreloadSound, "p0:preload s1", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(89, CmdDeletePreload, "p0:preload*", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(90, CmdObjectSetZoomRange, "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(91, CmdObjectSetVelocityRange, "p0:set p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(92, CmdObjectSetSpinRange, "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(93, CmdObjectSetFade, "p0:set p1 p2 p3 p4", FF_RECORDS, false, FAMILY_OBJECT),
    ZERAL_ROW(94, CmdSetChoiceText, "p0:choice s1", FF_ACTS, false, FAMILY_MESSAGE),
    ZERAL_ROW(95, CmdChoiceMenu, "", FF_WAITS, false, FAMILY_MESSAGE),
    ZERAL_ROW(96, CmdChoiceButtons, "p0 p1", FF_WAITS, false, FAMILY_MESSAGE),
    ZERAL_ROW(97, CmdShowEventInfo, "p0 p1 p2:event", FF_ACTS, false, FAMILY_MESSAGE),
    ZERAL_ROW(98, CloseHelpChip, "", FF_ACTS, false, FAMILY_MESSAGE),
    ZERAL_ROW(99, CmdShowVisual, "p0:visual* p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(100, CmdHideVisual, "", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(101, CmdAddVisualString, "s0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(102, CmdFadeInFromBlack, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(103, CmdFadeOutToBlack, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(104, CmdFadeInFromWhite, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(105, CmdFadeOutToWhite, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(106, CmdWhiteAddIn, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(107, CmdWhiteAddOut, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(108, CmdChangeTone, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(109, CmdCrossFade, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(110, CmdFadeInFromBlackEx, "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(111, CmdFadeOutToBlackEx, "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(112, CmdFadeInFromWhiteEx, "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(113, CmdFadeOutToWhiteEx, "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(114, CmdWhiteAddInEx, "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(115, CmdWhiteAddOutEx, "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(116, CmdCrossFadeEx, "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(117, CmdFadeInFromBlackFull, "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(118, CmdFadeOutToBlackFull, "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(119, CmdFadeInFromWhiteFull, "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(120, CmdFadeOutToWhiteFull, "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(121, CmdWhiteAddInFull, "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(122, CmdWhiteAddOutFull, "p0 p1 p2 p3 p4 p5 p6", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(123, CmdCrossFadeFull, "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11", FF_RECORDS, false,
              FAMILY_SCENE),
    ZERAL_ROW(124, CmdMosaicIn, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(125, CmdMosaicOut, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(126, CmdMosaicInWhite, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(127, CmdMosaicOutWhite, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(128, CmdScrollIn, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(129, CmdScrollOut, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(130, CmdScrollInWhite, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(131, CmdScrollOutWhite, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(132, CmdScrollCrossFade, "p0 p1 p2 p3", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(133, CmdCurtainIn, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(134, CmdCurtainOut, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(135, CmdFilterIn, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(136, CmdFilterOut, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(137, CmdFilterInWhite, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(138, CmdFilterOutWhite, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(139, CmdFilterCrossFade, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(140, CmdWaveIn, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(141, CmdWaveOut, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(142, CmdWaveInWhite, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(143, CmdWaveOutWhite, "p0 p1", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(144, CmdWaitTransition, "", FF_IDLE, false, FAMILY_SCENE),
    ZERAL_ROW(145, CmdQuake, "p0 p1 p2 p3", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(146, CmdScreenWave, "p0 p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(147, CmdZoom, "p0 p1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(148, CmdAfterimage, "p0 p1 p2", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(149, CmdPan, "p0 p1 p2 p3", FF_RECORDS, false, FAMILY_SCENE),
    ZERAL_ROW(150, CmdWaitQuake, "", FF_IDLE, false, FAMILY_SCENE),
    ZERAL_ROW(151, CmdWaitScreenWave, "", FF_IDLE, false, FAMILY_SCENE),
    ZERAL_ROW(152, CmdWaitZoom, "", FF_IDLE, false, FAMILY_SCENE),
    {153, nullptr, "", FF_ACTS, false, FAMILY_NONE, nullptr},
    ZERAL_ROW(154, CmdWaitPan, "", FF_IDLE, false, FAMILY_SCENE),
    ZERAL_ROW(155, CmdShowStand, "p0:stand p1:slot p2 p3 p4", FF_RECORDS, false, FAMILY_STAND),
    ZERAL_ROW(156, CmdRemoveStand, "p0:slot* p1 p2 p3", FF_RECORDS, false, FAMILY_STAND),
    ZERAL_ROW(157, CmdMoveStand, "p0:slot p1:slot p2 p3", FF_RECORDS, false, FAMILY_STAND),
    ZERAL_ROW(158, CmdStandHop, "p0:slot p1", FF_IDLE, false, FAMILY_STAND),
    ZERAL_ROW(159, CmdStandSink, "p0:slot p1", FF_IDLE, false, FAMILY_STAND),
    ZERAL_ROW(160, CmdStandShake, "p0:slot p1", FF_IDLE, false, FAMILY_STAND),
    ZERAL_ROW(161, CmdStandOffset, "p0:slot p1 p2 p3 p4", FF_RECORDS, false, FAMILY_STAND),
    ZERAL_ROW(162, CmdOpenMessageWindow, "p0", FF_RECORDS, false, FAMILY_MESSAGE),
    ZERAL_ROW(163, CmdCloseMessageWindow, "", FF_RECORDS, false, FAMILY_MESSAGE),
    ZERAL_ROW(164, CmdMessage, "p0 p1:stand? s2 s3", FF_RECORDS, false, FAMILY_MESSAGE),
    ZERAL_ROW(165, CmdAppendMessage, "s0", FF_RECORDS, false, FAMILY_MESSAGE),
    ZERAL_ROW(166, CmdClearMessage, "", FF_RECORDS, false, FAMILY_MESSAGE),
    ZERAL_ROW(167, CmdWaitClick, "", FF_IDLE, false, FAMILY_MESSAGE),
    ZERAL_ROW(168, CmdSetVar, "p0:var p1", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(169, CmdGetVar, "p0:var", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(170, CmdSetFlag, "p0:flag p1", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(171, CmdGetFlag, "p0:flag", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(172, CmdSetCgFlag, "p0:cg p1", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(173, CmdGetCgFlag, "p0:cg", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(174, CmdSetBgmFlag, "p0:bgmflag p1", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(175, CmdGetBgmFlag, "p0:bgmflag", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(176, CmdSetReplayFlag, "p0:replay p1", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(177, CmdGetReplayFlag, "p0:replay", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(178, CmdSetEventFlag, "p0:estate p1", FF_ACTS, false, FAMILY_FLOW),
    ZERAL_ROW(179, CmdGetEventFlag, "p0:estate", FF_ACTS, true, FAMILY_FLOW),
    ZERAL_ROW(180, CmdJumpFile, "s0 p1", FF_ACTS, false, FAMILY_RUNNER),
    ZERAL_ROW(181, CmdJumpEvent, "p0:event", FF_ACTS, false, FAMILY_RUNNER),
    ZERAL_ROW(182, CmdJumpLabel, "p0", FF_ACTS, false, FAMILY_RUNNER),
    ZERAL_ROW(183, CmdCallFile, "s0 p1 p2 p3 p4 p5 p6 p7 p8 p9", FF_ACTS, false, FAMILY_RUNNER),
    ZERAL_ROW(184, CmdCallLabel, "p0 p1 p2 p3 p4 p5 p6 p7 p8", FF_ACTS, false, FAMILY_RUNNER),
    ZERAL_ROW(185, CmdReturn, "", FF_ACTS, false, FAMILY_RUNNER),
    ZERAL_ROW(186, CmdPlaySeOnce, "s0 p1 p2", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(187, CmdPlaySe, "p0:channel s1 p2 p3", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(188, CmdPlaySeFade, "p0:channel s1 p2 p3 p4 p5", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(189, CmdStopSe, "p0:channel* p1 p2", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(190, CmdSeVolume, "p0:channel p1 p2", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(191, CmdKillSe, "p0:channel*", FF_RECORDS_UNLESS_ALL, false, FAMILY_SOUND),
    ZERAL_ROW(192, CmdWaitSe, "p0:channel*", FF_IDLE, false, FAMILY_SOUND),
    ZERAL_ROW(193, CmdPlayBgm, "p0:bgm p1 p2", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(194, CmdPlayBgm2, "p0:bgm p1 p2", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(195, CmdPlayBgmEx, "p0:bgm p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(196, CmdPlayBgm2Ex, "p0:bgm p1 p2 p3 p4", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(197, CmdStopBgm, "p0 p1", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(198, CmdStopBgm2, "p0 p1", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(199, CmdBgmVolume, "p0 p1", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(200, CmdBgm2Volume, "p0 p1", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(201, CmdBgmOff, "", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(202, CmdBgm2Off, "", FF_RECORDS, false, FAMILY_SOUND),
    ZERAL_ROW(203, CmdReplayBgm, "", FF_IDLE, false, FAMILY_SOUND),
    ZERAL_ROW(204, CmdReplayBgm2, "", FF_IDLE, false, FAMILY_SOUND),
    ZERAL_ROW(205, CmdWaitBgm, "p0 p1", FF_IDLE, false, FAMILY_SOUND),
};

#undef ZERAL_ROW

}  // namespace

// The pointer leads into the table itself, so it stays valid for the whole run, and a handler
// replaced later by SetCommandHandler shows through a pointer obtained earlier. A result that is
// not null does not mean there is a command: FindCommand(10) returns a row whose handler is null,
// so callers must test that as well before calling it.
const CommandInfo* FindCommand(int id) {
    // The id is signed, so the lower bound is needed as well as the upper one; -1 would otherwise
    // address memory before the first row.
    if (id < 0 || id >= COMMAND_COUNT) return nullptr;
    return &kCommands[id];
}

// The first call parses the args text of all rows, whatever id it asks for, and later calls only
// look up the result. Nothing here ever clears that cache, and it cannot go stale through
// SetCommandHandler, which leaves args alone. Code that made args changeable would have to reset
// parsed too. The returned reference is to static storage and may be kept.
const CommandSignature& GetCommandSignature(int id) {
    static CommandSignature signatures[COMMAND_COUNT];
    static bool parsed = false;
    if (!parsed) {
        for (int i = 0; i < COMMAND_COUNT; ++i) {
            // A failed parse may have filled some entries already. Setting count to 0 makes the
            // signature read as one without arguments, since loops over arg are bounded by count,
            // as in FirstMisfit.
            if (!ParseCommandArgs(kCommands[i].args, &signatures[i])) signatures[i].count = 0;
        }
        parsed = true;
    }
    // The function returns a reference, so an id outside the table needs a real object to refer
    // to, one that outlives the call. Callers get no null to test for and cannot tell this result
    // from that of a command without arguments; FindCommand is the way to tell them apart.
    static const CommandSignature none{};
    // Both choices are lvalues that differ only in const, so the expression yields a reference to
    // one of the static objects and not to a temporary copy. The bounds are tested before
    // signatures is indexed.
    return id >= 0 && id < COMMAND_COUNT ? signatures[id] : none;
}

CommandHandler SetCommandHandler(int id, CommandHandler handler) {
    // The name, not the handler, decides whether a number has a command, because the name never
    // changes here while the handler can. A row whose handler was set to null can thus still be
    // given its old one back. The range test comes first so that name is read only from a row that
    // exists.
    if (id < 0 || id >= COMMAND_COUNT || !kCommands[id].name) return nullptr;
    CommandHandler old = kCommands[id].handler;
    kCommands[id].handler = handler;
    return old;
}
