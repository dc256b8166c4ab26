// The registry of members that cannot be used: one line per name in a run, where it was looked for, and
// silence for names whose archive is absent.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/file/member_report.h"
#include "engine/file/pack.h"
#include "tests/support/test_support.h"
#include "tools/pac/pac_writer.h"

namespace {

class MemberReportTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetReportedMembers(); }
    void TearDown() override { ForgetReportedMembers(); }

    // An archive in the test's folder holding the named members (their bytes do not matter here).
    std::string Archive(const std::string& file, const std::vector<std::string>& names) {
        std::vector<pac::Member> members;
        for (const std::string& name : names) {
            pac::Member m;
            m.name = name;
            m.data.assign(4, 'x');
            members.push_back(m);
        }
        std::string error;
        const std::string path = dir.file(file);
        EXPECT_TRUE(pac::WriteArchive(path, members, pac::Options(), &error)) << error;
        return path;
    }

    testsupport::TempDir dir;
};

TEST_F(MemberReportTest, EachNameIsSaidOnceWithWhereAndWhy) {
    CPack pack;
    ASSERT_TRUE(pack.Init());
    const std::string system = Archive("System.pac", {"bg01.bmp"});
    const std::string se = Archive("Se.pac", {"se01.wav"});
    ASSERT_TRUE(pack.AddArchive(system.c_str()));
    ASSERT_TRUE(pack.AddArchive(se.c_str()));
    testsupport::WriteFile(dir.file("loose.png"), "png?");
    ASSERT_TRUE(pack.AddFile(dir.file("loose.png").c_str()));
    const std::string where = "\"" + system + "\", \"" + se + "\", \"" + dir.file("loose.png") + "\"";

    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) {
        ReportUnusableMember(MEMBER_PICTURE, &pack, "BG01.BMP", "it is a damaged PNG");
        ReportUnusableMember(MEMBER_PICTURE, &pack, "bg01.bmp", "it is a damaged PNG");
        ReportUnusableMember(MEMBER_PICTURE, &pack, "bg99.bmp", "it is damaged (ignored: not found)");
        ReportUnusableMember(MEMBER_PICTURE, &pack, "loose.png", "it is a damaged PNG");
        ReportMissingMember(MEMBER_SOUND, &pack, "se99", {"se99.ogg", "se99.wav"});
        ReportMissingMember(MEMBER_MASK, &pack, "m99", {"m99.msk"});
        // Not the file's fault, or nothing named: nothing said.
        ReportUnusableMember(MEMBER_SOUND, &pack, "se01.wav", "");
        ReportUnusableMember(MEMBER_SOUND, &pack, "", "it is damaged");
        ReportUnusableMember(MEMBER_SOUND, nullptr, "se01.wav", "it is damaged");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "picture: \"BG01.BMP\" in \"" + system + "\" is not shown: it is a damaged PNG\n" +
                  "picture: \"bg99.bmp\" is not shown: it is not found in " + where + "\n" +
                  "picture: \"loose.png\" in \"" + dir.file("loose.png") +
                  "\" is not shown: it is a damaged PNG\n" +
                  "sound: \"se99\" is not played: it is not found (as \"se99.ogg\" or \"se99.wav\") in " +
                  where + "\n" + "mask: \"m99\" is not used: it is not found (as \"m99.msk\") in " + where +
                  "\n");
    // A fresh run says them again.
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    ReportUnusableMember(MEMBER_ANIMATION, &pack, "bg99.bmp", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "animation: \"bg99.bmp\" is not shown: it is not found in " + where + "\n");
}

// A name is said once for each thing it was to be in each index, A-Z taken as a-z and nothing else; the
// line shows it as the game wrote it.
TEST_F(MemberReportTest, EachUseOfANameInAnIndexIsSaidOnceAsWritten) {
    CPack system, voice;
    ASSERT_TRUE(system.Init());
    ASSERT_TRUE(voice.Init());
    const std::string systemPath = Archive("System.pac", {"se01.wav"});
    const std::string voicePath = Archive("Voice.pac", {"v002.ogg"});
    ASSERT_TRUE(system.AddArchive(systemPath.c_str()));
    ASSERT_TRUE(voice.AddArchive(voicePath.c_str()));
    const std::string inSystem = " in \"" + systemPath + "\"";
    const std::string inVoice = " in \"" + voicePath + "\"";
    struct Case {
        MemberUse use;
        CPack* pack;
        const char* name;
        std::string said;  // empty: said before
    } cases[] = {
        {MEMBER_PICTURE, &system, "Beep", "picture: \"Beep\" is not shown: it is not found" + inSystem},
        {MEMBER_SOUND, &system, "Beep", "sound: \"Beep\" is not played: it is not found" + inSystem},
        {MEMBER_PRELOADED_SOUND, &system, "Beep",
         "sound: \"Beep\" is not preloaded: it is not found" + inSystem},
        {MEMBER_ANIMATION, &system, "BEEP", "animation: \"BEEP\" is not shown: it is not found" + inSystem},
        {MEMBER_MASK, &system, "beep", "mask: \"beep\" is not used: it is not found" + inSystem},
        {MEMBER_SOUND, &system, "v001", "sound: \"v001\" is not played: it is not found" + inSystem},
        {MEMBER_SOUND, &voice, "v001", "sound: \"v001\" is not played: it is not found" + inVoice},
        {MEMBER_SOUND, &voice, "V001", ""},
        {MEMBER_PICTURE, &system, "sub\\Pic.bmp",
         "picture: \"sub\\Pic.bmp\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "sub/Pic.bmp",
         "picture: \"sub/Pic.bmp\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "SUB\\pic.BMP", ""},
        // Every letter folds, and the codes next to them do not.
        {MEMBER_PICTURE, &system, "A01", "picture: \"A01\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "a01", ""},
        {MEMBER_PICTURE, &system, "Z01", "picture: \"Z01\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "z01", ""},
        {MEMBER_PICTURE, &system, "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
         "picture: \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "abcdefghijklmnopqrstuvwxyz", ""},
        {MEMBER_PICTURE, &system, "@01", "picture: \"@01\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "`01", "picture: \"`01\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "[01", "picture: \"[01\" is not shown: it is not found" + inSystem},
        {MEMBER_PICTURE, &system, "{01", "picture: \"{01\" is not shown: it is not found" + inSystem},
    };
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases)
            ReportMissingMember(c.use, c.pack, c.name, {});
        // What a member that is there lacks is said once as well.
        ReportCutShortMember(MEMBER_SOUND, &system, "SE01.wav",
                             "its data chunk states 8 bytes and the file holds 4");
        ReportCutShortMember(MEMBER_SOUND, &system, "se99.wav", "not there: not said");
    }
    std::string expected;
    for (const Case& c : cases) {
        if (!c.said.empty()) expected += c.said + "\n";
    }
    expected += "sound: \"SE01.wav\"" + inSystem +
                " is cut short: its data chunk states 8 bytes and the file holds 4\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    // A fresh run says them again.
    ForgetReportedMembers();
    testing::internal::CaptureStderr();
    ReportMissingMember(MEMBER_PICTURE, &system, "z01", {});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "picture: \"z01\" is not shown: it is not found" + inSystem + "\n");
}

// A name whose archive is absent is not said per name: the start-up says once that the archive is
// missing. What an archive that is there holds and cannot be used is said all the same.
TEST_F(MemberReportTest, NamesOfAnAbsentArchiveAreNotSaid) {
    CPack system, empty;
    ASSERT_TRUE(system.Init());
    ASSERT_TRUE(empty.Init());
    const std::string path = Archive("System.pac", {"se01.wav"});
    ASSERT_TRUE(system.AddArchive(path.c_str()));
    EXPECT_EQ(system.AddArchive(dir.file("Se.pac").c_str()), 0);
    EXPECT_EQ(empty.AddArchive(dir.file("Voice.pac").c_str()), 0);
    EXPECT_TRUE(system.IsMounted("system.PAC"));
    EXPECT_FALSE(system.IsMounted("Se.pac"));

    testing::internal::CaptureStderr();
    {
        MemberHome home("Se.pac");
        ReportMissingMember(MEMBER_SOUND, &system, "se02", {"se02.ogg", "se02.wav"});
        ReportUnusableMember(MEMBER_SOUND, &system, "se03.wav", "");
        ReportUnusableMember(MEMBER_SOUND, &system, "se01.wav", "no data chunk");
        {
            // The inner home holds while it lives.
            MemberHome inner("System.pac");
            ReportUnusableMember(MEMBER_SOUND, &system, "se04.wav", "");
        }
        ReportUnusableMember(MEMBER_SOUND, &system, "se05.wav", "");
    }
    // An index without any archive: its only archive is absent.
    ReportUnusableMember(MEMBER_SOUND, &empty, "v01.ogg", "");
    // Without a home, a name the index does not hold is said.
    ReportUnusableMember(MEMBER_SOUND, &system, "se06.wav", "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "sound: \"se01.wav\" in \"" + path + "\" is not played: no data chunk\n" +
                  "sound: \"se04.wav\" is not played: it is not found in \"" + path + "\"\n" +
                  "sound: \"se06.wav\" is not played: it is not found in \"" + path + "\"\n");
}

// Music streams may report from their own threads: a name is still said once.
TEST_F(MemberReportTest, ThreadsSayANameOnce) {
    CPack pack;
    ASSERT_TRUE(pack.Init());
    ASSERT_TRUE(pack.AddArchive(Archive("Bgm.pac", {"a.ogg"}).c_str()));
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&pack] {
            for (int i = 0; i < 200; ++i)
                ReportUnusableMember(MEMBER_SOUND, &pack, i % 2 ? "a.ogg" : "b.ogg",
                                     "it is a damaged Ogg file");
        });
    for (std::thread& t : threads)
        t.join();
    const std::string said = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char c : said)
        lines += c == '\n';
    EXPECT_EQ(lines, 2u) << said;
    EXPECT_NE(said.find("sound: \"a.ogg\" in "), std::string::npos);
    EXPECT_NE(said.find("sound: \"b.ogg\" is not played: it is not found in "), std::string::npos);
}

TEST_F(MemberReportTest, FoldersAndFilesAreSourcesAndHoldTheirMembers) {
    CPack pack;
    ASSERT_TRUE(pack.Init());
    std::filesystem::create_directories(dir.file("Movie/deep"));
    testsupport::WriteFile(dir.file("Movie/op.mpg"), "m");
    testsupport::WriteFile(dir.file("Movie/deep/ed.mpg"), "m");
    ASSERT_TRUE(pack.AddDirectory(dir.file("Movie").c_str()));
    ASSERT_EQ(pack.GetSources(), std::vector<std::string>{dir.file("Movie")});
    EXPECT_TRUE(pack.IsMounted("movie"));
    EXPECT_FALSE(pack.IsMounted("deep"));
    EXPECT_FALSE(pack.IsMounted("op.mpg"));
    EXPECT_EQ(std::string(pack.GetHolder(pack.Find("ed.mpg"))), dir.file("Movie") + "\\deep\\ed.mpg");
    EXPECT_EQ(pack.GetHolder(nullptr), nullptr);
    // A fresh index has none.
    ASSERT_TRUE(pack.Init());
    EXPECT_TRUE(pack.GetSources().empty());
    EXPECT_FALSE(pack.IsMounted("Movie"));
}

}  // namespace
