#include "engine/file/member_report.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "engine/file/pack.h"
#include "platform/codepage.h"

namespace {

thread_local const char* t_home = nullptr;
thread_local std::string* t_capture = nullptr;

struct Said {
    std::mutex lock;
    std::set<std::string> keys;  // see Say
};

Said& Reported() {
    static Said said;
    return said;
}

const char* Subject(MemberUse use) {
    switch (use) {
        case MEMBER_PICTURE:
            return "picture";
        case MEMBER_ANIMATION:
            return "animation";
        case MEMBER_MASK:
            return "mask";
        case MEMBER_SOUND:
        case MEMBER_PRELOADED_SOUND:
            return "sound";
    }
    return "file";
}

const char* Verb(MemberUse use) {
    switch (use) {
        case MEMBER_SOUND:
            return "played";
        case MEMBER_PRELOADED_SOUND:
            return "preloaded";
        case MEMBER_MASK:
            return "used";
        default:
            return "shown";
    }
}

// A host path in quotes as the terminal shows it: UTF-8, folders parted by '/'.
std::string QuotedPath(const char* text) {
    std::string shown = platform::ToUtf8(text ? text : "");
    for (char& c : shown) {
        if (c == '\\') c = '/';
    }
    return "\"" + shown + "\"";
}

// A member name in quotes as the game wrote it, in UTF-8.
std::string QuotedName(const char* name) {
    return "\"" + platform::ToUtf8(name) + "\"";
}

// The archives and folders of the index: where a name is looked for.
std::string Sources(CPack* pack) {
    std::string where;
    for (const std::string& source : pack->GetSources())
        where += (where.empty() ? "" : ", ") + QuotedPath(source.c_str());
    return where;
}

// Writes the line unless one was said for the same use of the name (A-Z taken as a-z) in the same index.
void Say(MemberUse use, CPack* pack, const char* name, const std::string& line) {
    std::string key = std::to_string(use) + "\n" + Sources(pack) + "\n" + name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    Said& said = Reported();
    std::lock_guard<std::mutex> hold(said.lock);
    if (!said.keys.insert(key).second) return;
    std::fprintf(stderr, "%s\n", line.c_str());
}

// A member the index holds, with the file that holds it.
std::string Held(CPack* pack, const char* name, const PackEntry* entry) {
    const char* holder = pack->GetHolder(entry);
    return QuotedName(name) + (holder ? " in " + QuotedPath(holder) : "");
}

// Keeps the member for a MemberCapture, its "it" taken by what names it: true when one lives.
bool Kept(const std::string& what, const std::string& why) {
    if (!t_capture) return false;
    *t_capture = why.rfind("it ", 0) == 0 ? what + why.substr(2) : what + ": " + why;
    return true;
}

}  // namespace

void ReportUnusableMember(MemberUse use, CPack* pack, const char* name, const std::string& why) {
    if (!pack || !name || !name[0]) return;
    const PackEntry* entry = pack->Find(name);
    if (!entry) {
        ReportMissingMember(use, pack, name, {});
        return;
    }
    if (why.empty()) return;
    const std::string what = Held(pack, name, entry);
    if (Kept(what, why)) return;
    Say(use, pack, name, std::string(Subject(use)) + ": " + what + " is not " + Verb(use) + ": " + why);
}

void ReportCutShortMember(MemberUse use, CPack* pack, const char* name, const std::string& how) {
    if (!pack || !name || !name[0]) return;
    const PackEntry* entry = pack->Find(name);
    if (!entry) return;
    Say(use, pack, name,
        std::string(Subject(use)) + ": " + Held(pack, name, entry) + " is cut short: " + how);
}

void ReportMissingMember(MemberUse use, CPack* pack, const char* name,
                         const std::vector<std::string>& tried) {
    if (!pack || !name || !name[0]) return;
    if (pack->GetSources().empty() || (t_home && !pack->IsMounted(t_home))) return;
    std::string as;
    for (size_t i = 0; i < tried.size(); ++i)
        as += (i == 0 ? " (as " : i + 1 == tried.size() ? " or " : ", ") + QuotedName(tried[i].c_str());
    if (!as.empty()) as += ")";
    const std::string why = "it is not found" + as + " in " + Sources(pack);
    if (Kept(QuotedName(name), why)) return;
    Say(use, pack, name,
        std::string(Subject(use)) + ": " + QuotedName(name) + " is not " + Verb(use) + ": " + why);
}

MemberHome::MemberHome(const char* archive) : m_outer(t_home) {
    t_home = archive;
}

MemberHome::~MemberHome() {
    t_home = m_outer;
}

MemberCapture::MemberCapture() : m_outer(t_capture) {
    t_capture = &m_said;
}

MemberCapture::~MemberCapture() {
    t_capture = m_outer;
}

void ForgetReportedMembers() {
    Said& said = Reported();
    std::lock_guard<std::mutex> hold(said.lock);
    said.keys.clear();
}
