#pragma once
// The members a game names that the player cannot use: pictures, animations, masks and sounds that are
// not found, damaged or of a format the player does not read. Each is said in one line on stderr, with
// the name as the game wrote it, where it was looked for and why, once in a run for each use of a name
// in an index (a name asked for every frame does not fill the log); the game goes on without it. Any
// thread may report.

#include <string>
#include <vector>

class CPack;

// What the member was to be: the line's subject and verb ("picture: ... is not shown", "sound: ... is
// not preloaded").
enum MemberUse { MEMBER_PICTURE, MEMBER_ANIMATION, MEMBER_MASK, MEMBER_SOUND, MEMBER_PRELOADED_SOUND };

// A member that a loader could not use. When the index holds it, why is the loader's reason ("it is a
// run-length coded BMP, which the player does not read"); an empty why (no memory, no device) is not
// the file's fault and says nothing. When the index does not hold it, the line says so and names the
// archives and folders of the index, unless they are all absent (see MemberHome).
void ReportUnusableMember(MemberUse use, CPack* pack, const char* name, const std::string& why);

// A member the index holds that is used all the same, though part of it is missing: how says what
// ("its data chunk states ... bytes and the file holds ... of them").
void ReportCutShortMember(MemberUse use, CPack* pack, const char* name, const std::string& how);

// A member looked for under each of tried (a sound as "name.ogg", then "name.wav") and found under none:
// said once for name and use, as ReportUnusableMember says a name it does not find.
void ReportMissingMember(MemberUse use, CPack* pack, const char* name, const std::vector<std::string>& tried);

// While one lives on a thread, the members that thread loads belong in the archive of that file name
// ("Se.pac"): when the index has not mounted it, a name not found there is not said, as the start-up
// says once that the archive is absent. An index with no archive or folder at all is the same case.
class MemberHome {
public:
    explicit MemberHome(const char* archive);
    ~MemberHome();
    MemberHome(const MemberHome&) = delete;
    MemberHome& operator=(const MemberHome&) = delete;

private:
    const char* m_outer;
};

// While one lives on a thread, a member that thread's loaders cannot use is not said in a line of its
// own but kept, for the line of the member that needed it (an animation's sheet): its name, the
// archive that holds it and why, as one clause ("\"Bar.png\" in \"Update.pac\" is a damaged PNG").
// Nothing is kept where nothing would be said.
class MemberCapture {
public:
    MemberCapture();
    ~MemberCapture();
    MemberCapture(const MemberCapture&) = delete;
    MemberCapture& operator=(const MemberCapture&) = delete;

    const std::string& Said() const { return m_said; }

private:
    std::string m_said;
    std::string* m_outer;
};

// Forgets which names were said, as a fresh run has it.
void ForgetReportedMembers();
