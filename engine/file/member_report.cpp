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
    std::set<std::string> names;  // A-Z taken as a-z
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
            return "sound";
    }
    return "file";
}

const char* Verb(MemberUse use) {
    return use == MEMBER_SOUND ? "played" : use == MEMBER_MASK ? "used" : "shown";
}

// A game text in quotes as the terminal shows it: UTF-8, folders parted by '/'.
std::string Quoted(const char* text) {
    std::string shown = platform::ToUtf8(text ? text : "");
    for (char& c : shown) {
        if (c == '\\') c = '/';
    }
    return "\"" + shown + "\"";
}

// Writes the line unless its name was said before.
void Say(const char* name, const std::string& line) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    Said& said = Reported();
    std::lock_guard<std::mutex> hold(said.lock);
    if (!said.names.insert(key).second) return;
    std::fprintf(stderr, "%s\n", line.c_str());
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
    const char* holder = pack->GetHolder(entry);
    const std::string what = Quoted(name) + (holder ? " in " + Quoted(holder) : "");
    if (Kept(what, why)) return;
    Say(name, std::string(Subject(use)) + ": " + what + " is not " + Verb(use) + ": " + why);
}

void ReportCutShortMember(MemberUse use, CPack* pack, const char* name, const std::string& how) {
    if (!pack || !name || !name[0]) return;
    const PackEntry* entry = pack->Find(name);
    if (!entry) return;
    const char* holder = pack->GetHolder(entry);
    Say(name, std::string(Subject(use)) + ": " + Quoted(name) + (holder ? " in " + Quoted(holder) : "") +
                  " is cut short: " + how);
}

void ReportMissingMember(MemberUse use, CPack* pack, const char* name,
                         const std::vector<std::string>& tried) {
    if (!pack || !name || !name[0]) return;
    if (pack->GetSources().empty() || (t_home && !pack->IsMounted(t_home))) return;
    std::string as;
    for (size_t i = 0; i < tried.size(); ++i)
        as += (i == 0 ? " (as " : i + 1 == tried.size() ? " or " : ", ") + Quoted(tried[i].c_str());
    if (!as.empty()) as += ")";
    std::string where;
    for (const std::string& source : pack->GetSources())
        where += (where.empty() ? "" : ", ") + Quoted(source.c_str());
    const std::string why = "it is not found" + as + " in " + where;
    if (Kept(Quoted(name), why)) return;
    Say(name, std::string(Subject(use)) + ": " + Quoted(name) + " is not " + Verb(use) + ": " + why);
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
    said.names.clear();
}
