#pragma once
// Scene objects for the object manager's tests: each writes what happens to it into a shared log and
// draws a filled rectangle of its own colour.

#include <functional>
#include <string>
#include <vector>

#include "engine/draw/surface.h"
#include "scene/core/object.h"

namespace objtest {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// The entries of the log that end with suffix, with the suffix taken off, in order.
inline std::vector<std::string> Events(const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& e : Log())
        if (e.size() > suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e.substr(0, e.size() - suffix.size()));
    return out;
}

class Probe : public CObject {
public:
    Probe(std::string name, int layerNumber, int idNumber = 0, uint32_t colour = 0)
        : m_name(std::move(name)), m_layer(layerNumber), m_id(idNumber), m_colour(colour) {}
    ~Probe() override { Log().push_back(m_name + ":delete"); }

    void Create(ObjectParams* params) override {
        Log().push_back(m_name + ":create");
        layer = m_layer;
        id = m_id;
        if (params) {
            x = params->word[ObjectParams::WORD_X];
            y = params->word[ObjectParams::WORD_Y];
        }
        if (onCreate) onCreate(this);
    }
    void Release() override {
        Log().push_back(m_name + ":release");
        if (onRelease) onRelease(this);
    }
    void Update() override {
        Log().push_back(m_name + ":update");
        if (onUpdate) onUpdate(this);
    }
    void Draw(CSurface* target) override {
        Log().push_back(m_name + ":draw");
        if (m_colour) target->FillRect(x, y, x + width, y + height, m_colour, DM_COPY, 256);
    }
    bool AddDrawState(DrawState& out) override {
        if (!tells) return false;
        out.Add(x);
        out.Add(y);
        out.Add(width);
        out.Add(height);
        out.Add(m_colour);
        return true;
    }
    void Kill() override {
        Log().push_back(m_name + ":kill");
        if (onKill) onKill(this);
        CObject::Kill();
    }

    const std::string& Name() const { return m_name; }

    int width = 8;
    int height = 8;
    bool tells = true;  // says what it draws (AddDrawState)
    std::function<void(Probe*)> onCreate, onUpdate, onKill, onRelease;

private:
    std::string m_name;
    int m_layer;
    int m_id;
    uint32_t m_colour;
};

}  // namespace objtest
