// The sound, music and system-voice commands through the dispatcher, live and fast-forwarded, with the
// real sound objects on a sound device that the test pulls output from.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "engine/input/input.h"
#include "engine/sound/dsound.h"
#include "engine/sound/wave.h"
#include "engine/sound/wave_manager.h"
#include "engine/sound/wave_stream.h"
#include "game/controller/main.h"
#include "game/data/button_table.h"
#include "game/data/config.h"
#include "game/data/game_data.h"
#include "game/data/game_state.h"
#include "game/data/read_marks.h"
#include "game/script/decode.h"
#include "game/script/waits.h"
#include "menu/slider.h"
#include "platform/file.h"
#include "platform/key_codes.h"
#include "platform/sound.h"
#include "scene/audio/sound_objects.h"
#include "scene/core/input_poll.h"
#include "scene/core/object_manager.h"
#include "scene/core/tween.h"
#include "scene/script_object/buffer_object.h"
#include "scene/text/string.h"
#include "tests/support/reset_globals.h"
#include "tests/support/script_args.h"
#include "tests/support/test_support.h"
#include "tools/game_data/gamedata_tool.h"
#include "tools/pac/pac_writer.h"
#include "tools/sound/sound_writer.h"

namespace {

// Three music records: 0 and 1 loop, 2 plays once; the gallery lists 2, 0, 1.
const char kGame[] = R"({
  "codepage": 932,
  "system": {"appName": "ZeralSoundTest", "caption": "t", "screenWidth": 640, "screenHeight": 480,
             "firstScript": "Start.bin"},
  "tables": {
    "BGM.dat": [{"file": "Bgm01.wav", "title": "One", "loopPoint": 1000, "volumePercent": 100},
                {"file": "Bgm02.wav", "title": "Two", "loopPoint": 0, "volumePercent": 50},
                {"file": "Bgm03.wav", "title": "", "loopPoint": -1, "volumePercent": 100}],
    "MusicMode.dat": [{"bgm": 2}, {"bgm": 0}, {"bgm": 1}],
    "Visual.dat": [{"image": "Bg01.bmp"}],
    "Stand.dat": [{}],
    "Char.dat": [{"name": "Hero"}],
    "FontColor.dat": [{"name": "White", "r": 16, "g": 16, "b": 16}],
    "ConfigString.dat": [{}],
    "Button.dat": []
  }
})";

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

std::string Wav(int milliseconds, int rate = 44100, int channels = 2) {
    return Bytes(sound::EncodeWav(sound::Tone("sine", 440, milliseconds, 8000, rate, channels)));
}

class SoundCommands : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldFolder = cwd;
        ASSERT_TRUE(platform::SetWorkingFolder(dir.path()));
        testsupport::ResetAllGlobals();
        platform::MakeFolder(dir.file("Save"));
        platform::MakeFolder(dir.file("Config"));
        platform::MakeFolder(dir.file("System"));
        platform::MakeFolder(dir.file("Voice"));
        gamedata::Members members;
        std::string error;
        ASSERT_TRUE(gamedata::BuildMembers(kGame, members, error)) << error;
        for (const auto& m : members)
            testsupport::WriteFile(dir.file("Config/" + m.first), m.second);
        ASSERT_EQ(LoadGameData(), 1);
        SetConfigDefaults();
        g_config.bgmVolume = g_config.seVolume = g_config.voiceVolume = 64;
        g_config.bgmDuckForVoice = g_config.seDuckForVoice = 1;
        g_config.showBgmTitle = 0;
        g_config.systemVoiceChar = -1;
        ResetGameStateBlock(g_gameState);
        g_wait = SWAIT_RUN;
        s_clicked = 0;

        testsupport::WriteFile(dir.file("System/Bgm01.wav"), Wav(3000));
        testsupport::WriteFile(dir.file("System/Bgm02.wav"), Wav(3000));
        testsupport::WriteFile(dir.file("System/Bgm03.wav"), Wav(500));
        testsupport::WriteFile(dir.file("System/Se01.wav"), Wav(200));
        testsupport::WriteFile(dir.file("System/Se02.wav"), Wav(200));
        testsupport::WriteFile(dir.file("Voice/Voice01.wav"), Wav(14000));
        testsupport::WriteFile(dir.file("Voice/Ganbare.wav"), Wav(300));

        main = new CMain;
        InstallController(main);
        g_waitProbes.clicked = [] { return s_clicked; };
        main->readMarks = new CReadMarks;
        platform::OpenSoundDevice(true);
        g_dsound = new CDSound;
        ASSERT_TRUE(g_dsound->Init(nullptr, 0));
        g_systemPack = new CPack;
        g_systemPack->Init();
        ASSERT_TRUE(g_systemPack->AddDirectory("System"));
        g_voicePack = new CPack;
        g_voicePack->Init();
        ASSERT_TRUE(g_voicePack->AddDirectory("Voice"));
        g_waveManager = new CWaveManager;
        g_objectManager = new CObjectManager(nullptr, 640, 480);
    }
    void TearDown() override {
        delete main;  // the objects, the caches, the device, the archives and the game data
        InstallController(nullptr);
        testsupport::ResetAllGlobals();
        platform::SetWorkingFolder(oldFolder);
    }
    int Call(int id, std::vector<int> values, std::vector<const char*> texts = {}) {
        const ScriptArgs args = testsupport::MakeScriptArgs(values, texts);
        return main->Dispatch(id, &args);
    }
    // The object manager's part of one frame.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            g_objectManager->UpdateAll();
            g_objectManager->FlushPending();
            g_objectManager->RemoveDead();
        }
    }
    void Pull(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        platform::MixSound(g_waveDevice, out.data(), frames);
    }
    int LayerCount(int layer) { return g_objectManager->GetLayer(layer)->GetCount(); }
    CBGM* TrackA() { return static_cast<CBGM*>(g_bgmA); }
    int TrackVolume(CObject* track) { return static_cast<CBGM*>(track)->stream->GetVolume(); }

    testsupport::TempDir dir;
    std::string oldFolder;
    CMain* main = nullptr;
    static int s_clicked;
};
int SoundCommands::s_clicked = 0;

TEST_F(SoundCommands, MusicPlaysAtItsVolumeAndDucksUnderTheVoice) {
    Call(193, {0, 100, 0});
    ASSERT_TRUE(g_bgmA);
    EXPECT_EQ(TrackA()->stream->GetState(), STREAM_PLAYING);
    EXPECT_EQ(TrackVolume(g_bgmA), 256);
    Call(194, {1, 100, 0});
    ASSERT_TRUE(g_bgmB);
    EXPECT_EQ(TrackVolume(g_bgmB), 128) << "its record's volume is 50 %";
    Call(187, {3, 0, 100, 0}, {nullptr, "Se01"});
    Frame();
    ASSERT_TRUE(g_seChannels[3]);
    EXPECT_EQ(g_seChannels[3]->wave->GetVolume(), 256);

    ObjectParams voice;
    voice.word[9] = 100;
    voice.text = "Voice01";
    AddObject(new CVoice, &voice);
    ASSERT_TRUE(g_voice);
    Frame(8);
    EXPECT_EQ(g_seChannels[3]->step, 128) << "sound effects duck by 16 an update";
    EXPECT_EQ(g_seChannels[3]->wave->GetVolume(), 128);
    Frame(24);
    EXPECT_EQ(TrackA()->step, 128) << "music ducks by 4 an update";
    EXPECT_EQ(TrackVolume(g_bgmA), 128);
    g_voice->Kill();
    Frame(32);
    EXPECT_EQ(TrackVolume(g_bgmA), 256);
    EXPECT_EQ(g_seChannels[3]->wave->GetVolume(), 256);
}

// Music of frames at 44,100 Hz stereo whose left sample of frame f is f % 30000 + 1 (the right one its
// negative): each frame is known by its sound.
int16_t Counted(int64_t f) {
    return static_cast<int16_t>(f % 30000 + 1);
}
std::string CountingWav(int frames) {
    sound::Pcm pcm;
    pcm.channels = 2;
    pcm.rate = 44100;
    for (int f = 0; f < frames; ++f) {
        pcm.samples.push_back(Counted(f));
        pcm.samples.push_back(static_cast<int16_t>(-Counted(f)));
    }
    return Bytes(sound::EncodeWav(pcm));
}

TEST_F(SoundCommands, MusicStartsAtItsLoopPointOrAtZeroAsAskedAndComesRoundToIt) {
    // Record 0 loops from frame 1,000, record 1 from frame 0, record 2 plays once.
    const int frames = 44100 * 3 / 2;
    platform::MakeFolder(dir.file("Music"));
    for (const char* name : {"Bgm01.wav", "Bgm02.wav", "Bgm03.wav"})
        testsupport::WriteFile(dir.file(std::string("Music/") + name), CountingWav(frames));
    delete g_systemPack;
    g_systemPack = new CPack;
    g_systemPack->Init();
    ASSERT_TRUE(g_systemPack->AddDirectory("Music"));
    struct Case {
        int record;
        int fromLoopPoint;
        int loops;
        int64_t first;   // the first frame heard
        int64_t wrapTo;  // the frame heard after the last one (-1: silence)
    } cases[] = {
        {0, 0, 1, 0, 1000}, {0, 1, 1, 1000, 1000}, {1, 0, 1, 0, 0}, {1, 1, 1, 0, 0}, {2, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.record) + (c.fromLoopPoint ? " from its loop point" : ""));
        Call(201, {});
        Call(193, {c.record, 100, c.fromLoopPoint});
        ASSERT_TRUE(g_bgmA);
        CWaveStream* stream = TrackA()->stream;
        auto waitRefills = [&](int n) {
            for (int i = 0; i < 20000 && stream->GetRefills() < n; ++i)
                usleep(1000);
            return stream->GetRefills() >= n;
        };
        const int32_t gain = platform::SoundGainQ16(VolumeToAttenuation(TrackVolume(g_bgmA)));
        auto heard = [&](int64_t f) {
            return static_cast<int16_t>((static_cast<int64_t>(Counted(f)) * gain) >> 16);
        };
        EXPECT_EQ(stream->GetStreamLoop(), c.loops);
        ASSERT_TRUE(waitRefills(2));
        std::vector<int16_t> out(2);
        platform::MixSound(g_waveDevice, out.data(), 1);
        EXPECT_EQ(out[0], heard(c.first));
        // On to the end of the sound, a second at most between refills.
        int64_t played = 1;
        for (int refills = 2; played < frames - c.first;) {
            const int64_t n = std::min<int64_t>(frames - c.first - played, 44100 / 4);
            std::vector<int16_t> piece(static_cast<size_t>(n) * 2);
            platform::MixSound(g_waveDevice, piece.data(), static_cast<int>(n));
            played += n;
            refills = 2 + static_cast<int>(played / 44100);
            ASSERT_TRUE(waitRefills(refills));
        }
        platform::MixSound(g_waveDevice, out.data(), 1);
        EXPECT_EQ(out[0], c.wrapTo < 0 ? 0 : heard(c.wrapTo));
    }
}

TEST_F(SoundCommands, TheSameMusicAgainChangesNothingAndOnceMusicIsNotRecorded) {
    Call(193, {0, 80, 0});
    CObject* track = g_bgmA;
    EXPECT_EQ(g_gameState.bgmA, 0);
    EXPECT_EQ(g_gameState.bgmALevel, 80);
    EXPECT_EQ(g_bgmHeard[0], 1);
    EXPECT_TRUE(platform::FileExists(platform::HostPath("Save\\Config.dat"))) << "the heard flag is saved";
    Call(205, {5000, 0});
    Call(205, {5000, 0});
    EXPECT_EQ(main->waitBgmPosition, 10000);
    EXPECT_EQ(g_wait, SWAIT_BGM);
    Call(193, {0, 30, 0});
    EXPECT_EQ(g_bgmA, track);
    EXPECT_EQ(TrackA()->level, 80);
    EXPECT_EQ(main->waitBgmPosition, 10000);
    // Music that plays once leaves no record for a load to restart, but is heard.
    Call(193, {2, 100, 0});
    EXPECT_NE(g_bgmA, track);
    EXPECT_EQ(g_gameState.bgmA, -1);
    EXPECT_EQ(g_bgmHeard[2], 1);
    EXPECT_EQ(main->waitBgmPosition, 0);
}

TEST_F(SoundCommands, FadesOutWhileTheNextTrackPlaysAndFadesTakeEffect) {
    Call(193, {0, 100, 0});
    Frame();
    CObject* old = g_bgmA;
    Call(197, {100, 1});  // 60 frames
    EXPECT_EQ(g_bgmA, nullptr);
    EXPECT_EQ(g_gameState.bgmA, -1);
    EXPECT_EQ(g_wait, SWAIT_BGM);
    EXPECT_EQ(main->waitBgmPosition, -1);
    Call(193, {1, 100, 0});
    Frame(30);
    EXPECT_EQ(LayerCount(LAYER_BGM), 2) << "the old track fades out beside the new";
    EXPECT_EQ(static_cast<CBGM*>(old)->level, 50);
    Frame(30);
    EXPECT_EQ(LayerCount(LAYER_BGM), 1);
    // A fade of time 0 stops the running fade and sets the level at once.
    Call(199, {500, 20});
    Frame(10);
    Call(199, {0, 50});
    EXPECT_EQ(TrackA()->level, 50);
    EXPECT_EQ(TrackA()->state, 0);
    Frame(5);
    EXPECT_EQ(TrackA()->level, 50);
    // A fade time of 1 is a fade of no frames: it ends on the next update without dividing by zero.
    Call(199, {1, 70});
    Frame();
    EXPECT_EQ(TrackA()->level, 70);
    Call(201, {});
    EXPECT_EQ(g_bgmA, nullptr);
    EXPECT_EQ(LayerCount(LAYER_BGM), 0);
}

TEST_F(SoundCommands, OneShotsWaitEndWithTheirSoundAndPlayNothingWhileSkipping) {
    g_skip = 1;
    Call(186, {0, 100, 1}, {"Se01"});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    Frame();
    EXPECT_EQ(LayerCount(LAYER_SE), 0);
    g_skip = 0;
    Call(186, {0, 100, 1}, {"Se01"});
    EXPECT_EQ(g_wait, SWAIT_SE);
    Frame();
    EXPECT_EQ(LayerCount(LAYER_SE), 1);
    Pull(44100);  // the effect's 200 ms have played
    Frame();
    EXPECT_EQ(LayerCount(LAYER_SE), 0);
    EXPECT_EQ(g_wait, SWAIT_RUN) << "the waited effect ends the wait as it goes";
    // A click ends the waited one early.
    Call(186, {0, 100, 1}, {"Se02"});
    Frame();
    s_clicked = 1;
    Frame();
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(LayerCount(LAYER_SE), 0);
    // A name too long for the file name loads nothing (the effect ends at once) rather than another.
    std::string longName(124, 'a');
    s_clicked = 0;
    Call(186, {0, 100, 0}, {longName.c_str()});
    Frame(2);
    EXPECT_EQ(LayerCount(LAYER_SE), 0);
}

TEST_F(SoundCommands, ChannelsStopWaitKillAndFindOnlyWhatHasJoinedItsLayer) {
    Call(187, {2, 0, 70, 0}, {nullptr, "Se01"});
    EXPECT_STREQ(g_gameState.seNames[2], "Se01");
    EXPECT_EQ(g_gameState.seVolumes[2], 70);
    ASSERT_TRUE(g_seChannels[2]);
    // Waiting for it in the frame it was made finds nothing: it joins the layer at the end of the frame.
    Call(192, {2});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    Frame();
    // A channel that plays only has its record changed.
    CSE* playing = g_seChannels[2];
    Call(187, {2, 0, 30, 1}, {nullptr, "Se02"});
    EXPECT_EQ(g_seChannels[2], playing);
    EXPECT_STREQ(g_gameState.seNames[2], "Se02");
    EXPECT_EQ(g_gameState.seOnce[2], 1);
    // Stopping a silent channel with a wait does not wait; stopping this one does until it has gone.
    Call(189, {5, 0, 1});
    EXPECT_EQ(g_wait, SWAIT_RUN);
    Call(189, {2, 50, 1});  // 30 frames
    EXPECT_EQ(g_seChannels[2], nullptr);
    EXPECT_EQ(g_wait, SWAIT_SE);
    EXPECT_STREQ(g_gameState.seNames[2], "");
    EXPECT_EQ(g_gameState.seOnce[2], 1);
    Frame(29);
    EXPECT_EQ(g_wait, SWAIT_SE);
    Frame();
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(LayerCount(LAYER_SE), 0);
    // Commands on silent channels do nothing; a volume change fades the one that plays.
    Call(190, {4, 0, 10});
    EXPECT_EQ(g_gameState.seVolumes[4], 10);
    Call(188, {4, 0, 100, 80, 0, 0}, {nullptr, "Se01"});
    Frame();
    EXPECT_EQ(g_seChannels[4]->volume, 0);
    Frame(60);
    EXPECT_EQ(g_seChannels[4]->volume, 80);
    Call(190, {4, 100, 20});
    Call(190, {4, 0, 50});  // set at once; the fade goes on at the next update
    EXPECT_EQ(g_seChannels[4]->volume, 50);
    Frame();
    EXPECT_EQ(g_seChannels[4]->volume, 79);
    Call(192, {4});
    EXPECT_EQ(g_wait, SWAIT_SE);
    g_wait = SWAIT_RUN;
    Call(191, {4});
    EXPECT_EQ(g_seChannels[4], nullptr);
    EXPECT_STREQ(g_gameState.seNames[4], "");
    Frame();
    EXPECT_EQ(LayerCount(LAYER_SE), 0);
}

TEST_F(SoundCommands, FastForwardRecordsAndTouchesNothingLive) {
    g_headless = 1;
    Call(187, {1, 0, 60, 1}, {nullptr, "Se01"});
    Call(193, {0, 90, 0});
    Call(195, {0, 100, 0, 0, 0});  // the same record on A again: nothing
    Call(194, {1, 40, 0});
    Call(186, {0, 100, 1}, {"Se01"});
    Call(205, {1000, 1});
    Call(197, {0, 1});
    EXPECT_STREQ(g_gameState.seNames[1], "Se01");
    EXPECT_EQ(g_gameState.seVolumes[1], 60);
    EXPECT_EQ(g_gameState.seOnce[1], 1);
    EXPECT_EQ(g_gameState.bgmA, -1);
    EXPECT_EQ(g_gameState.bgmB, 1);
    EXPECT_EQ(g_gameState.bgmBLevel, 40);
    EXPECT_EQ(g_bgmHeard[0], 1);
    EXPECT_EQ(g_seChannels[1], nullptr);
    EXPECT_EQ(g_bgmA, nullptr);
    EXPECT_EQ(g_bgmB, nullptr);
    EXPECT_EQ(g_wait, SWAIT_RUN);
    EXPECT_EQ(main->waitBgmPosition, 0);
    EXPECT_EQ(g_objectManager->GetPending()->GetCount(), 0);
    Call(191, {-1});
    Call(191, {1});
    EXPECT_STREQ(g_gameState.seNames[1], "");
}

TEST_F(SoundCommands, TheMusicGalleryStepsThroughHeardEntries) {
    // Nothing plays: the search stands at position 0 and the entry there comes last.
    g_bgmHeard[0] = g_bgmHeard[1] = g_bgmHeard[2] = 1;
    MusicModeNext();
    EXPECT_EQ(g_gameState.bgmA, 0);
    ASSERT_TRUE(g_bgmA);
    EXPECT_EQ(g_bgmA->id, 0);
    MusicModeNext();
    EXPECT_EQ(g_gameState.bgmA, 1);
    MusicModeNext();
    EXPECT_EQ(g_gameState.bgmA, 2);
    g_bgmHeard[0] = 0;
    MusicModePrevious();
    EXPECT_EQ(g_gameState.bgmA, 1);
    MusicModePrevious();
    EXPECT_EQ(g_gameState.bgmA, 2);
    Frame();
    EXPECT_EQ(LayerCount(LAYER_BGM), 1);
}

TEST_F(SoundCommands, TheBossScreenPausesAndTheVoiceClipSpeaks) {
    Call(193, {0, 100, 0});
    Call(187, {0, 0, 100, 0}, {nullptr, "Se01"});
    Frame();
    ObjectParams voice;
    voice.word[9] = 100;
    voice.text = "Voice01";
    AddObject(new CVoice, &voice);
    Frame();
    ClearInputSnapshot();
    g_keyPressed[DIK_F1] = 1;
    main->UpdateHotKeys();
    EXPECT_EQ(TrackA()->stream->GetState(), STREAM_PAUSED);
    EXPECT_FALSE(g_seChannels[0]->wave->IsPlaying());
    EXPECT_EQ(g_voice, nullptr);
    main->UpdateHotKeys();
    EXPECT_EQ(TrackA()->stream->GetState(), STREAM_PLAYING);
    EXPECT_TRUE(g_seChannels[0]->wave->IsPlaying());
    g_keyPressed[DIK_F1] = 0;
    g_keyPressed[DIK_F9] = 1;
    main->UpdateHotKeys();
    ASSERT_TRUE(g_voice);
    EXPECT_TRUE(static_cast<CVoice*>(g_voice)->wave->IsPlaying());
    ClearInputSnapshot();
}

TEST_F(SoundCommands, TheVoicePositionHoldsPastTwelveSeconds) {
    ObjectParams params;
    params.word[9] = 100;
    params.text = "Voice01";
    CVoice* voice = static_cast<CVoice*>(AddObject(new CVoice, &params));
    ASSERT_TRUE(voice->wave->GetBuffer());
    voice->SetPositionMs(13000);
    EXPECT_EQ(voice->GetPositionMs(), 13000);
    EXPECT_EQ(voice->wave->GetBuffer()->GetPosition(), 13000u * 176400 / 1000);
}

TEST_F(SoundCommands, TheVoiceATextStartsPlaysAtItsVolumeAndMovesToTheMarks) {
    ASSERT_TRUE(g_textVoice.start && g_textVoice.positionMs && g_textVoice.seekMs);
    g_config.voiceVolume = 32;
    CObject* started = g_textVoice.start("Voice01", 50);
    ASSERT_TRUE(started);
    EXPECT_EQ(g_voice, started);
    CVoice* voice = static_cast<CVoice*>(started);
    EXPECT_TRUE(voice->wave->IsPlaying());
    EXPECT_EQ(voice->wave->GetVolume(), 64) << "50 % at the voice setting 32 of 64";
    EXPECT_EQ(g_textVoice.positionMs(started), 0);
    Pull(4410);
    EXPECT_EQ(g_textVoice.positionMs(started), 100);
    g_textVoice.seekMs(started, 12500);
    EXPECT_EQ(g_textVoice.positionMs(started), 12500);
    // The next voice takes the slot; one that cannot be loaded leaves it empty at once, so that the
    // text does not wait for it.
    started->Kill();
    EXPECT_EQ(g_textVoice.start("Missing", 100), nullptr);
    EXPECT_EQ(g_voice, nullptr);
    // Another kind of object is no voice: it has no position and is not moved.
    CBGM bgm;
    EXPECT_EQ(g_textVoice.positionMs(&bgm), 0);
    g_textVoice.seekMs(&bgm, 1000);
    Frame(2);
    EXPECT_EQ(LayerCount(LAYER_VOICE), 0);
}

TEST_F(SoundCommands, SoundPreloadsShareTheCacheAndGiveItBack) {
    const int before = g_waveManager->GetCount();
    Call(88, {3}, {nullptr, "Se01.wav"});
    Call(88, {4}, {nullptr, "se01.WAV"});  // the same member, whatever its case
    Call(88, {5}, {nullptr, "Se02.wav"});
    Call(88, {6}, {nullptr, "Missing.wav"});
    ASSERT_TRUE(g_preloads[3] && g_preloads[4] && g_preloads[5] && g_preloads[6]);
    CWave* shared = static_cast<CWave*>(static_cast<CBufferObject*>(g_preloads[3])->sound);
    ASSERT_TRUE(shared);
    EXPECT_EQ(static_cast<CBufferObject*>(g_preloads[4])->sound, shared);
    EXPECT_EQ(static_cast<CBufferObject*>(g_preloads[6])->sound, nullptr);
    EXPECT_EQ(g_waveManager->GetCount(), before + 2);
    EXPECT_EQ(g_waveManager->GetRefs(shared), 2);
    // A later use of the name finds the preloaded sound.
    CWave* again = g_waveManager->Get(g_systemPack, "Se01.wav", nullptr);
    EXPECT_EQ(again, shared);
    g_waveManager->Release(again);
    Frame();
    Call(89, {3});
    Frame();
    EXPECT_EQ(g_preloads[3], nullptr);
    EXPECT_EQ(g_waveManager->GetRefs(shared), 1);
    Call(89, {-1});
    Frame();
    EXPECT_EQ(g_waveManager->GetCount(), before);
    for (CObject* slot : g_preloads)
        EXPECT_EQ(slot, nullptr);
    // Fast-forwarded, a preload is only recorded.
    g_headless = 1;
    Call(88, {7}, {nullptr, "Se01.wav"});
    EXPECT_EQ(g_gameState.preloads[7].preloadKind, PRELOAD_SOUND);
    EXPECT_STREQ(g_gameState.preloads[7].name, "Se01.wav");
    EXPECT_EQ(g_preloads[7], nullptr);
    EXPECT_EQ(g_waveManager->GetCount(), before);
}

TEST_F(SoundCommands, SystemSoundsPlayAtTheirSettingAndSystemVoicesOnlyForACharacter) {
    g_systemSounds[SYSSE_FAIL] = g_waveManager->Get(g_systemPack, "Se01.wav", nullptr);
    g_systemVoiceWave = new CWave;
    g_config.systemSoundVolume = 32;
    Call(29, {SYSSE_FAIL});
    EXPECT_TRUE(g_systemSounds[SYSSE_FAIL]->IsPlaying());
    EXPECT_EQ(g_systemSounds[SYSSE_FAIL]->GetVolume(), 128);
    g_headless = 1;
    g_systemSounds[SYSSE_FAIL]->Stop();
    Call(29, {SYSSE_FAIL});
    EXPECT_FALSE(g_systemSounds[SYSSE_FAIL]->IsPlaying());
    g_headless = 0;
    Call(30, {0});
    EXPECT_FALSE(g_systemVoiceWave->GetBuffer());
    g_waveManager->Release(g_systemSounds[SYSSE_FAIL]);
    g_systemSounds[SYSSE_FAIL] = nullptr;
    delete g_systemVoiceWave;
    g_systemVoiceWave = nullptr;
}

// A slider of the settings in its id's slot, its track 320 pixels from x 100.
class TrackSlider : public CSlider {
public:
    explicit TrackSlider(int maximum) {
        x = 100;
        width = 320;
        total = maximum;
    }
    int GetX() override { return x; }
    int GetY() override { return y; }
    void OnMouseEnter() override {}
    void OnMouseLeave() override {}
};

// Dragged to the middle of its track, a slider stores its setting and what it sets is heard at once:
// the music of both tracks, the sound effects playing, the interface sounds (the setting's 0..64 made
// 0..256), and the auto-mode bar's own speed slider follows the settings' one. A press whose release
// comes in the same update (a touchpad's tap) does it as well, in the update of the press.
TEST_F(SoundCommands, TheSettingsSlidersTakeEffectOnWhatPlaysAtOnce) {
    Call(193, {0, 100, 0});
    Call(194, {1, 100, 0});
    Call(187, {3, 0, 100, 0}, {nullptr, "Se01"});
    Frame();
    ASSERT_TRUE(g_bgmA && g_bgmB && g_seChannels[3]);
    g_systemSounds[SYSSE_CURSOR] = g_waveManager->Get(g_systemPack, "Se02.wav", nullptr);
    ASSERT_TRUE(g_systemSounds[SYSSE_CURSOR]);
    TrackSlider barSpeed(SPEED_MAX);
    g_buttonObjects[30] = &barSpeed;
    struct Case {
        int id, maximum;
        int32_t* setting;
        int bgmA, bgmB, se, systemSound, barSpeed;  // afterwards
    };
    const Case cases[] = {
        {94, SPEED_MAX, &g_config.autoSpeed, 256, 128, 256, 256, 16},
        {115, VOLUME_MAX, &g_config.bgmVolume, 128, 64, 256, 256, 16},
        {116, VOLUME_MAX, &g_config.seVolume, 128, 64, 128, 256, 16},
        {118, VOLUME_MAX, &g_config.systemSoundVolume, 128, 64, 128, 128, 16},
    };
    for (const bool tapped : {false, true}) {
        SCOPED_TRACE(tapped ? "pressed and released in one update" : "held and dragged");
        g_config.bgmVolume = g_config.seVolume = g_config.systemSoundVolume = VOLUME_MAX;
        g_config.autoSpeed = 0;
        barSpeed.value = 0;
        static_cast<CBGM*>(g_bgmA)->ApplyVolume();
        static_cast<CBGM*>(g_bgmB)->ApplyVolume();
        g_seChannels[3]->ApplyVolume();
        g_systemSounds[SYSSE_CURSOR]->SetVolume(256);
        ASSERT_EQ(TrackVolume(g_bgmA), 256);
        ASSERT_EQ(g_seChannels[3]->wave->GetVolume(), 256);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            TrackSlider slider(c.maximum);
            slider.value = *c.setting;
            g_buttonObjects[c.id] = &slider;
            main->focus = &slider;
            g_mouseX = 100 + 160;
            if (tapped) {
                // The settings page with its slider focused (the pointer brought it there before), and
                // a click on the track.
                g_mouseActive = 0;
                g_mode = GMODE_CONFIG;
                g_wait = SWAIT_IDLE;
                main->sliderDrag = 0;
                g_mouseLeft = MOUSE_PRESSED;
            } else {
                main->sliderDrag = 1;
                g_mouseLeft = MOUSE_HELD;
            }
            main->HandleInput();
            EXPECT_EQ(slider.value, c.maximum / 2);
            EXPECT_EQ(*c.setting, c.maximum / 2);
            EXPECT_EQ(TrackVolume(g_bgmA), c.bgmA);
            EXPECT_EQ(TrackVolume(g_bgmB), c.bgmB);
            EXPECT_EQ(g_seChannels[3]->wave->GetVolume(), c.se);
            EXPECT_EQ(g_systemSounds[SYSSE_CURSOR]->GetVolume(), c.systemSound);
            EXPECT_EQ(barSpeed.value, c.barSpeed);
            g_mouseLeft = tapped ? MOUSE_RELEASED : 0;
            main->HandleInput();
            EXPECT_EQ(main->sliderDrag, 0);
            EXPECT_EQ(*c.setting, c.maximum / 2) << "the release keeps the value";
            main->focus = nullptr;
            g_buttonObjects[c.id] = nullptr;
            g_mode = GMODE_PLAY;
            g_wait = SWAIT_RUN;
        }
    }
    g_buttonObjects[30] = nullptr;
    g_waveManager->Release(g_systemSounds[SYSSE_CURSOR]);
    g_systemSounds[SYSSE_CURSOR] = nullptr;
}

// The largest times a script can give, and negative ones, become frames without overflowing (the
// sanitizers stop on any overflow): every fade starts with the frames of its time, and one that cannot
// run ends as a fade of no time does.
TEST_F(SoundCommands, FadesOfAnyScriptTimeTakeItsFrames) {
    for (int time : {INT32_MAX, INT32_MIN, -1, TIME_ACCELERATE | 100, TIME_DECELERATE | 100, 0x7FFF0000}) {
        SCOPED_TRACE(time);
        const int frames = static_cast<int>(int64_t(time) * 3 / 5);
        Call(195, {0, time, 80, 20, 0});
        ASSERT_TRUE(g_bgmA);
        EXPECT_EQ(TrackA()->fadeFrames, frames);
        Frame(2);
        Call(199, {time, 50});
        if (time > 0) {
            EXPECT_EQ(TrackA()->fadeFrames, frames);
        }
        Frame(2);
        CObject* track = g_bgmA;
        Call(197, {time, 0});
        EXPECT_EQ(track->dead, time < 1 ? 1 : 0);
        if (time >= 1) {
            EXPECT_EQ(static_cast<CBGM*>(track)->fadeFrames, frames);
        }
        Frame();
        if (time >= 1) track->Kill();
        Frame();

        Call(188, {2, 0, time, 100, 0, 0}, {nullptr, "Se01"});
        Frame();
        ASSERT_TRUE(g_seChannels[2]);
        EXPECT_EQ(g_seChannels[2]->fadeFrames, frames);
        Call(190, {2, time, 50});
        if (time > 0) {
            EXPECT_EQ(g_seChannels[2]->fadeFrames, frames);
        }
        Frame(2);
        CSE* se = g_seChannels[2];
        Call(189, {2, time, 0});
        EXPECT_EQ(se->dead, time < 1 ? 1 : 0);
        if (time >= 1) {
            EXPECT_EQ(se->fadeFrames, frames);
        }
        Frame();
        if (time >= 1) se->Kill();
        Frame();

        ObjectParams voice;
        voice.word[9] = 100;
        voice.text = "Voice01";
        CVoice* speaking = static_cast<CVoice*>(AddObject(new CVoice, &voice));
        ASSERT_TRUE(speaking);
        speaking->FadeOut(time);
        EXPECT_EQ(speaking->dead, time < 1 ? 1 : 0);
        if (time >= 1) {
            EXPECT_EQ(speaking->fadeFrames, frames);
        }
        Frame();
        if (time >= 1) speaking->Kill();
        Frame();
    }
}

// A fade of time 1 (0.6 of a frame) is a fade of one frame on every sound: it holds its start level
// until the next update and reaches its end there, fading in, to a level or out.
TEST_F(SoundCommands, AFadeOfTimeOneLastsOneFrame) {
    Call(195, {0, 1, 80, 20, 0});  // track A fades in from 20 to 80
    ASSERT_TRUE(g_bgmA);
    EXPECT_EQ(TrackA()->fadeFrames, 1);
    EXPECT_EQ(TrackA()->level, 20);
    Frame();  // joins its layer
    EXPECT_EQ(TrackA()->level, 20);
    Frame();
    EXPECT_EQ(TrackA()->level, 80);
    EXPECT_EQ(TrackA()->state, 0);
    Call(199, {1, 30});
    EXPECT_EQ(TrackA()->fadeFrames, 1);
    EXPECT_EQ(TrackA()->level, 80);
    Frame();
    EXPECT_EQ(TrackA()->level, 30);
    EXPECT_EQ(TrackA()->state, 0);
    CObject* track = g_bgmA;
    Call(197, {1, 0});
    EXPECT_EQ(track->dead, 0);
    EXPECT_EQ(static_cast<CBGM*>(track)->fadeFrames, 1);
    Frame();
    EXPECT_EQ(LayerCount(LAYER_BGM), 0) << "faded out and gone after one frame";

    Call(188, {2, 0, 1, 100, 20, 0}, {nullptr, "Se01"});  // channel 2 fades in from 20 to 100
    ASSERT_TRUE(g_seChannels[2]);
    CSE* se = g_seChannels[2];
    EXPECT_EQ(se->fadeFrames, 1);
    EXPECT_EQ(se->volume, 20);
    Frame(2);
    EXPECT_EQ(se->volume, 100);
    Call(190, {2, 1, 40});
    EXPECT_EQ(se->fadeFrames, 1);
    EXPECT_EQ(se->volume, 100);
    Frame();
    EXPECT_EQ(se->volume, 40);
    Call(189, {2, 1, 0});
    EXPECT_EQ(se->dead, 0);
    EXPECT_EQ(se->fadeFrames, 1);
    Frame();
    EXPECT_EQ(LayerCount(LAYER_SE), 0);

    ObjectParams voice;
    voice.word[9] = 100;
    voice.text = "Voice01";
    CVoice* speaking = static_cast<CVoice*>(AddObject(new CVoice, &voice));
    ASSERT_TRUE(speaking);
    Frame();
    speaking->FadeOut(1);
    EXPECT_EQ(speaking->dead, 0);
    EXPECT_EQ(speaking->fadeFrames, 1);
    Frame();
    EXPECT_EQ(LayerCount(LAYER_VOICE), 0);
}

// A sound that cannot be played is said once however often it is asked for: an effect under neither
// of its names, one whose only file is damaged, and music whose file is missing. An effect found under
// its second name says nothing, and neither do the names of an archive that is absent.
TEST_F(SoundCommands, SoundsThatCannotBePlayedAreSaidOnceEach) {
    auto archive = [](const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<pac::Member> members;
        for (const auto& f : files) {
            pac::Member m;
            m.name = f.first;
            m.data.assign(f.second.begin(), f.second.end());
            members.push_back(m);
        }
        std::string error;
        ASSERT_TRUE(pac::WriteArchive(path, members, pac::Options(), &error)) << error;
    };
    archive(dir.file("Se.pac"), {{"Se03.ogg", "OggS and then no stream at all"}});
    archive(dir.file("Bgm.pac"), {{"Bgm01.wav", Wav(3000)}});
    ASSERT_TRUE(platform::RemoveFile(dir.file("System/Bgm03.wav")));
    auto mount = [](std::vector<const char*> archives) {
        delete g_systemPack;
        g_systemPack = new CPack;
        g_systemPack->Init();
        ASSERT_TRUE(g_systemPack->AddDirectory("System"));
        for (const char* a : archives)
            ASSERT_TRUE(g_systemPack->AddArchive(a));
    };
    auto play = [&](const char* name, int channel) {
        for (int frame = 0; frame < 4; ++frame) {
            Call(187, {channel, 0, 100, 0}, {nullptr, name});
            Frame();
        }
    };
    auto music = [&](int record) {
        for (int frame = 0; frame < 4; ++frame) {
            Call(193, {record, 100, 0});
            Frame();
        }
        Call(201, {});
    };
    mount({"Se.pac", "Bgm.pac"});
    testing::internal::CaptureStderr();
    play("Se01", 3);
    play("Se99", 4);
    play("Se03", 5);
    music(0);
    music(2);
    // Without Se.pac and Bgm.pac, their names are the start-up's to say: once, that the archive is absent
    // (in a run of its own, so that no name was said before).
    ForgetReportedMembers();
    mount({});
    play("Se98", 6);
    music(2);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "sound: \"Se99\" is not played: it is not found (as \"Se99.ogg\" or \"Se99.wav\") in \"System\", "
        "\"Se.pac\", \"Bgm.pac\"\n"
        "sound: \"Se03.ogg\" in \"Se.pac\" is not played: it is a damaged Ogg file, or one of another codec "
        "than Vorbis\n"
        "sound: \"Bgm03.wav\" is not played: it is not found in \"System\", \"Se.pac\", \"Bgm.pac\"\n");
    EXPECT_TRUE(g_seChannels[3] && g_seChannels[3]->wave->GetBuffer()) << "Se01.wav plays";
}

// A preload takes its name as given, where an effect adds ".ogg" or ".wav": one that finds nothing says
// that the sound is not preloaded, with the name it looked for, and the effect of that name then plays
// and says nothing.
TEST_F(SoundCommands, APreloadThatFindsNothingSaysItIsNotPreloaded) {
    std::string error;
    pac::Member member;
    member.name = "Se50.wav";
    member.data.assign(4, 'x');
    ASSERT_TRUE(pac::WriteArchive(dir.file("Se.pac"), {member}, pac::Options(), &error)) << error;
    ASSERT_TRUE(g_systemPack->AddArchive("Se.pac"));
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        Call(88, {3}, {nullptr, "Se01"});
        Frame();
        Call(187, {2, 0, 100, 0}, {nullptr, "Se01"});
        Frame();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "sound: \"Se01\" is not preloaded: it is not found (as \"Se01\") in \"System\", \"Se.pac\"\n");
    ASSERT_TRUE(g_preloads[3]);
    EXPECT_EQ(static_cast<CBufferObject*>(g_preloads[3])->sound, nullptr);
    EXPECT_TRUE(g_seChannels[2] && g_seChannels[2]->wave->GetBuffer()) << "Se01.wav plays";
}

// Voices belong in Voice.pac: one missing from it is said, whatever the effects said of the same name
// before, and while Voice.pac is absent (an update archive alone in the voices' index) none is.
TEST_F(SoundCommands, AVoiceMissingFromVoicePacIsSaidAndNoneWhileItIsAbsent) {
    auto archive = [&](const char* file) {
        std::string error;
        pac::Member member;
        member.name = "Voice50.wav";
        member.data.assign(4, 'x');
        ASSERT_TRUE(pac::WriteArchive(dir.file(file), {member}, pac::Options(), &error)) << error;
    };
    auto speak = [&](const char* name) {
        ObjectParams voice;
        voice.word[VOICE_WORD_VOLUME] = 100;
        voice.text = name;
        AddObject(new CVoice, &voice);
        Frame();
    };
    archive("Se.pac");
    archive("Voice.pac");
    archive("Update01.pac");
    ASSERT_TRUE(g_systemPack->AddArchive("Se.pac"));
    delete g_voicePack;
    g_voicePack = new CPack;
    g_voicePack->Init();
    ASSERT_TRUE(g_voicePack->AddArchive("Voice.pac"));
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    Call(187, {2, 0, 100, 0}, {nullptr, "v001"});
    Frame();
    speak("v001");
    speak("V001");
    // Without Voice.pac (in a run of its own, so that no name was said before).
    ForgetReportedMembers();
    delete g_voicePack;
    g_voicePack = new CPack;
    g_voicePack->Init();
    ASSERT_TRUE(g_voicePack->AddArchive("Update01.pac"));
    ASSERT_EQ(g_voicePack->AddArchive(dir.file("Missing/Voice.pac").c_str()), 0);
    speak("v002");
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "sound: \"v001\" is not played: it is not found (as \"v001.ogg\" or \"v001.wav\") in \"System\", "
        "\"Se.pac\"\n"
        "sound: \"v001\" is not played: it is not found (as \"v001.ogg\" or \"v001.wav\") in "
        "\"Voice.pac\"\n");
}

}  // namespace
