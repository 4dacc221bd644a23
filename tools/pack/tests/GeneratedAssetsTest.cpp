// Checks what the asset build wrote into the build's resource root: the sheets the game
// loads (the background's sharing one texture), the forest tiles at every density, and
// the font.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "SheetPlistReader.h"
#include "tools/pack/PngFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path resources = PEBBLE_RESOURCE_DIR;
const char* const densities[] = {"1.0", "2.0", "3.0"};

// round(size * k / 3), the size a picture has at density k.0.
int atDensity(int fullSize, int k) { return (fullSize * k * 2 + 3) / 6; }

pack::PixelImage load(const fs::path& path) {
    pack::PixelImage image;
    std::string error;
    EXPECT_TRUE(pack::readPng(path, image, error)) << error;
    return image;
}

TEST(GeneratedAssets, MessageSheetHoldsBothSwipeArrowsAtEveryDensity) {
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(densities[k - 1]);
        const fs::path dir = resources / "graphics" / densities[k - 1] / "interface";
        const packtest::SheetRecord sheet = packtest::readSheetPlist(dir / "messages.plist");
        ASSERT_TRUE(sheet.parsed);
        EXPECT_EQ(sheet.textureFileName, "messages.png");
        const pack::PixelImage texture = load(dir / sheet.textureFileName);
        EXPECT_EQ(packtest::numbersIn(sheet.size), (std::vector<double>{double(texture.width), double(texture.height)}));
        for (const char* name : {"swipe/up.png", "swipe/down.png"}) {
            ASSERT_EQ(sheet.frames.count(name), 1u) << name;
            const std::vector<double> source = packtest::numbersIn(sheet.frames.at(name).sourceSize);
            EXPECT_EQ(source, (std::vector<double>{double(atDensity(380, k)), double(atDensity(270, k))})) << name;
        }
    }
}

// The background's three sheets are packed into one texture (assets/sheets/backgrounds/
// scenery.texture), filled well enough that it takes no more memory than the three
// textures of their own took.
TEST(GeneratedAssets, BackgroundSheetsShareOneWellFilledTextureAtEveryDensity) {
    const std::pair<const char*, std::vector<const char*>> sheets[] = {
        {"trees.plist", {"pine.png", "oak.png", "birch.png", "pine_small.png", "round_small.png"}},
        {"mountains.plist", {"mountain_a.png", "mountain_b.png", "mountain_c.png", "hill_a.png", "hill_b.png"}},
        {"items.plist", {"sun.png", "cloud_big.png", "cloud_small.png", "birds.png"}},
    };
    for (const char* d : densities) {
        SCOPED_TRACE(d);
        const fs::path dir = resources / "graphics" / d / "backgrounds";
        const pack::PixelImage texture = load(dir / "scenery.png");
        double frameArea = 0;
        for (const auto& [plist, frames] : sheets) {
            const packtest::SheetRecord sheet = packtest::readSheetPlist(dir / plist);
            ASSERT_TRUE(sheet.parsed) << plist;
            EXPECT_EQ(sheet.textureFileName, "scenery.png") << plist;
            EXPECT_EQ(packtest::numbersIn(sheet.size), (std::vector<double>{double(texture.width), double(texture.height)}));
            EXPECT_EQ(sheet.frames.size(), frames.size()) << plist;
            for (const char* name : frames) {
                ASSERT_EQ(sheet.frames.count(name), 1u) << plist << " " << name;
                const std::vector<double> rect = packtest::numbersIn(sheet.frames.at(name).frame);
                frameArea += rect[2] * rect[3];
            }
        }
        EXPECT_GT(frameArea / (double(texture.width) * texture.height), 0.5) << texture.width << "x" << texture.height;
    }
    EXPECT_LE(load(resources / "graphics" / "3.0" / "backgrounds" / "scenery.png").pixels.size(), 2048u * 1024u * 4u);
}

TEST(GeneratedAssets, ExampleSheetHasItsShapes) {
    for (const char* d : densities) {
        const packtest::SheetRecord sheet =
            packtest::readSheetPlist(resources / "graphics" / d / "examples" / "shapes.plist");
        ASSERT_TRUE(sheet.parsed) << d;
        for (const char* name : {"bar.png", "circle.png", "square.png", "star.png", "triangle.png"}) {
            EXPECT_EQ(sheet.frames.count(name), 1u) << d << " " << name;
        }
        // The star sits off centre in its picture, so its frame is trimmed.
        EXPECT_NE(sheet.frames.at("star.png").offset, "{0,0}") << d;
    }
}

// The forest tiles share one earth pattern laid out on the tile grid, which is what makes
// them join: away from its grass, rim or corner, every tile has exactly the middle
// tile's pixels.
TEST(GeneratedAssets, ForestTilesAreSquareOpaqueAndShareTheEarth) {
    struct Tile {
        const char* name;
        double fromX, toX, fromY, toY;  // region, as fractions of the tile, equal to "m"
        bool roundedCorner;             // the outer corner is cut round, hence see-through
    };
    const Tile tiles[] = {
        {"m", 0, 1, 0, 1, false},
        {"tc", 0, 1, 0.4, 1, false},
        {"ml", 0.1, 1, 0, 1, false},
        {"mr", 0, 0.9, 0, 1, false},
        {"tl", 0.15, 1, 0.45, 1, true},
        {"tr", 0, 0.85, 0.45, 1, true},
    };
    for (int k = 1; k <= 3; ++k) {
        const int side = 160 * k;
        const fs::path dir = resources / "graphics" / densities[k - 1] / "graphics" / "worlds-tiles" / "forest";
        const pack::PixelImage middle = load(dir / "m.png");
        ASSERT_EQ(middle.width, side);
        ASSERT_EQ(middle.height, side);
        for (const Tile& t : tiles) {
            SCOPED_TRACE(std::string(densities[k - 1]) + " " + t.name);
            const pack::PixelImage tile = load(dir / (std::string(t.name) + ".png"));
            ASSERT_EQ(tile.width, side);
            ASSERT_EQ(tile.height, side);
            int differing = 0;
            int transparent = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    transparent += tile.at(x, y)[3] == 0 ? 1 : 0;
                    const bool shared = x >= t.fromX * side && x < t.toX * side && y >= t.fromY * side && y < t.toY * side;
                    if (shared && std::memcmp(tile.at(x, y), middle.at(x, y), 4) != 0) {
                        ++differing;
                    }
                }
            }
            EXPECT_EQ(differing, 0);
            if (t.roundedCorner) {
                EXPECT_GT(transparent, 0);
                EXPECT_LT(transparent, side * side / 100);
            } else {
                EXPECT_EQ(transparent, 0);
            }
        }
    }
}

TEST(GeneratedAssets, FontAndItsLicenceAreCopied) {
    EXPECT_GT(fs::file_size(resources / "fonts" / "LilitaOne.ttf"), 10000u);
    EXPECT_TRUE(fs::exists(resources / "fonts" / "OFL.txt"));
}

}  // namespace
