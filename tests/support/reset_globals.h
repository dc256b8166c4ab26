#pragma once
// Every library's globals back as a fresh process has them, for the fixtures of tests that link the
// controller: called in SetUp before a fixture sets what its test needs, and in TearDown after what the
// test made is freed, so that no test sees what the one before it left.

#include "engine/file/member_report.h"
#include "game/controller/main.h"
#include "game/data/game_data.h"
#include "game/script/waits.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/scene.h"
#include "scene/script_object/object_set.h"
#include "scene/text/message_window.h"

namespace testsupport {

inline void ResetAllGlobals() {
    ResetGameData();
    ResetScriptGlobals();
    ResetSceneGlobals();
    ResetScriptObjectGlobals();
    ResetTextGlobals();
    ResetAudioGlobals();
    ResetControllerGlobals();
    ForgetReportedMembers();
}

}  // namespace testsupport
