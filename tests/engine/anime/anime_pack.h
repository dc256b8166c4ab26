#pragma once
// Packs of animations and sheets made with the animation writer, for the loader and cache tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/draw/memory_surface.h"
#include "engine/file/pack.h"
#include "tests/support/test_support.h"
#include "tools/ani/ani_writer.h"
#include "tools/pac/pac_writer.h"

// Rectangles compared and printed in the tests.
inline bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace anitest {

inline pac::Member AniMember(const std::string& name, const ani::Anime& anime,
                             ani::Fault fault = ani::FAULT_NONE) {
    pac::Member m;
    m.name = name;
    std::string error;
    EXPECT_TRUE(ani::BuildAni(anime, fault, m.data, &error)) << error;
    return m;
}

inline pac::Member PngMember(const std::string& name, const ani::Picture& picture) {
    pac::Member m;
    m.name = name;
    std::string error;
    EXPECT_TRUE(ani::EncodePng(picture, m.data, &error)) << error;
    return m;
}

inline pac::Member BmpMember(const std::string& name, const ani::Picture& picture) {
    pac::Member m;
    m.name = name;
    m.data = ani::EncodeBmp(picture);
    return m;
}

// An archive of the members in dir, indexed into pack.
inline void MakePack(const testsupport::TempDir& dir, const std::string& file,
                     const std::vector<pac::Member>& members, CPack& pack) {
    std::string error;
    std::string path = dir.file(file);
    ASSERT_TRUE(pac::WriteArchive(path, members, pac::Options(), &error)) << error;
    ASSERT_TRUE(pack.Init());
    ASSERT_TRUE(pack.AddArchive(path.c_str()));
}

inline ani::Sprite MakeSprite(int x, int y, int w, int h, int ax, int ay) {
    ani::Sprite s;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.anchorX = ax;
    s.anchorY = ay;
    return s;
}

// A memory surface of w x h filled with one pixel value.
inline void Fill(CMemorySurface& s, int w, int h, uint32_t pixel) {
    ASSERT_TRUE(s.Create(w, h, SK_TEXTURE));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            s.SetPixel(x, y, pixel);
}

// The smallest rectangle holding every pixel that is not 0 (all zero when there is none).
inline Rect Covered(CSurface& s) {
    Rect r = {0, 0, 0, 0};
    bool any = false;
    for (int y = 0; y < s.GetHeight(); y++)
        for (int x = 0; x < s.GetWidth(); x++) {
            if (s.GetPixel(x, y) == 0) continue;
            if (!any) r = {x, y, x + 1, y + 1};
            any = true;
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
}

inline std::vector<uint32_t> PixelsOf(CSurface& s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.GetHeight(); y++)
        for (int x = 0; x < s.GetWidth(); x++)
            out.push_back(s.GetPixel(x, y));
    return out;
}

}  // namespace anitest
