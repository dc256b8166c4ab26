// The files of pictures that carry words (picturetool captions): their lines read into pictures, a
// faulty line named by its number, and what is drawn lands where the line says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pictures/pictures.h"

namespace {

using pictures::Captioned;

// The face named in the files, in UTF-8: "ＭＳ ゴシック".
const std::string kFace = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";

// The box (left, top, right, bottom) of the pixels of a picture that differ from its style.
struct Box {
    // Left and top start beyond any pixel and right and bottom at -1, so the first differing pixel
    // sets all four through min and max. Once set, right and bottom are exclusive: a lone pixel at
    // (3, 5) gives 3, 5, 4, 6.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

// Draws the plain style again, pixel by pixel, and keeps the box of whatever differs between fromY
// and toY. Ink that happens to have the style's own colour at that spot is not counted.
Box Drawn(const Captioned& c, const ani::Picture& p, int fromY = 0, int toY = 1 << 20) {
    Box b;
    // The style starts afresh in each row, so it is sampled by the y within the row. With height
    // 80 and 2 rows the band is 40, and y 45 is compared with the style's y 5.
    const int band = c.height / c.rows;
    for (int y = fromY; y < std::min(toY, p.height); ++y)
        for (int x = 0; x < p.width; ++x) {
            uint32_t plain = 0;
            pictures::PicturePixel(c.style, x, y % band, c.width, band, &plain);
            if (p.pixels[size_t(y) * p.width + x] == plain) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x + 1);
            b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
}

// The first picture has two rows of 40 pixels with one line of text in each; the second leaves
// ROWS out and carries only a groove.
TEST(Captions, LinesBecomePicturesAndLandWhereTheySay) {
    const std::string source =
        "# a comment\n"
        "font\t" +
        kFace +
        "\n"
        "\n"
        "picture\tA.png\tpanel\t300\t80\t2\n"
        "centre\t20\tFFFFFF\t150\t10\t\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\n"
        "left\t16\tFFFF00\t20\t50\t\xE3\x81\x8B\xE3\x81\x8D\n"
        "picture\tB.bmp\tbar\t200\t40\n"
        "groove\t10\t20\t100\n";
    std::vector<Captioned> list;
    std::string error;
    ASSERT_TRUE(pictures::ParseCaptioned(source, "ja", list, &error)) << error;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "A.png");
    EXPECT_EQ(list[0].rows, 2);
    ASSERT_EQ(list[0].lines.size(), 2u);
    EXPECT_EQ(list[0].lines[0].faceName, kFace);
    EXPECT_EQ(list[0].lines[0].language, "ja");
    EXPECT_FALSE(list[0].lines[0].fromLeft);
    EXPECT_TRUE(list[0].lines[1].fromLeft);
    EXPECT_EQ(list[0].lines[1].colour, 0xFFFF00u);

    ani::Picture a;
    ASSERT_TRUE(pictures::DrawCaptioned(list[0], a, &error)) << error;
    // The style repeats in each row: the second row's top matches the first row's.
    EXPECT_EQ(a.pixels[size_t(40) * 300 + 5], a.pixels[5]);
    // The centred line in the first row, about its middle; the left one in the second, from x 20.
    const Box first = Drawn(list[0], a, 0, 40), second = Drawn(list[0], a, 40, 80);
    ASSERT_FALSE(first.Empty());
    // Glyphs have blank margins of their own, so the middle of the ink may be a few pixels off the
    // x that was asked for.
    EXPECT_NEAR((first.left + first.right) / 2, 150, 4);
    // A line of size 20 at y 10 must keep its ink between 10 and 30.
    EXPECT_GE(first.top, 10);
    EXPECT_LE(first.bottom, 30);
    ASSERT_FALSE(second.Empty());
    EXPECT_GE(second.left, 20);
    EXPECT_LE(second.left, 24);
    EXPECT_GE(second.top, 50);

    ani::Picture b;
    ASSERT_TRUE(pictures::DrawCaptioned(list[1], b, &error)) << error;
    const Box groove = Drawn(list[1], b);
    EXPECT_EQ(groove.left, 10);
    // A groove of 100 from x 10 covers columns 10 to 110, both ends included, hence the exclusive
    // 111. Its rows are 18 to 21, around the y of 20.
    EXPECT_EQ(groove.right, 111);
    EXPECT_EQ(groove.top, 18);
    EXPECT_EQ(groove.bottom, 22);
}

TEST(Captions, AFaultyLineIsNamedByItsNumber) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"picture\tA.png\tpanel\t10\n", "line 1: picture NAME STYLE WIDTH HEIGHT [ROWS]"},
        {"picture\tA.png\tpanel\t10\t25\t2\n", "line 1: the height is not a whole number of rows"},
        {"font\tF\ncentre\t20\tFFFFFF\t1\t1\tx\n", "line 2: a line before the first picture"},
        {"picture\tA.png\tpanel\t10\t10\nleft\t20\tFFFFFF\t1\t1\tx\n",
         "line 2: a line before the first font"},
        {"font\tF\npicture\tA.png\tpanel\t10\t10\nleft\t20\tFFFFGG\t1\t1\tx\n",
         "line 3: left SIZE RRGGBB X Y TEXT"},
        {"\n# x\nsquare\t1\n", "line 3: unknown word square"},
    };
    for (const auto& c : cases) {
        std::vector<Captioned> list;
        std::string error;
        EXPECT_FALSE(pictures::ParseCaptioned(c.source, "ja", list, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

// All three pictures parse; their faults show only when they are drawn.
TEST(Captions, APictureThatCannotHoldItsWordsFails) {
    std::vector<Captioned> list;
    std::string error;
    ASSERT_TRUE(pictures::ParseCaptioned(
        "font\t" + kFace +
            "\npicture\tA.png\tpanel\t60\t30\n"
            "left\t20\tFFFFFF\t10\t4\t\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\n"
            "picture\tB.png\tnone\t60\t30\n"
            "picture\tC.png\tpanel\t60\t30\ngroove\t10\t20\t60\n",
        "ja", list, &error))
        << error;
    ASSERT_EQ(list.size(), 3u);
    ani::Picture p;
    EXPECT_FALSE(pictures::DrawCaptioned(list[0], p, &error));
    // Five full-width characters of size 20 need about 100 pixels, and the picture is only 60
    // wide.
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
    EXPECT_FALSE(pictures::DrawCaptioned(list[1], p, &error));
    EXPECT_EQ(error, "unknown picture style none");
    EXPECT_FALSE(pictures::DrawCaptioned(list[2], p, &error));
    // From x 10 a groove of 60 would reach 70, past the width of 60.
    EXPECT_NE(error.find("groove"), std::string::npos) << error;
}

}  // namespace
