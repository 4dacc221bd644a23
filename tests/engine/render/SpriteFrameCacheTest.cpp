// SpriteFrameCache: reading sheet plists (both key layouts), finding the texture beside
// the plist, refusing unsafe or missing textures, skipping malformed entries, and
// removing exactly one sheet's frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "TextureTestSupport.h"

namespace engine {
namespace {

// Writes small PNGs and sheet plists into a temporary resource root, loads them through the shared
// SpriteFrameCache and checks the frames, the textures behind them and the log. FrameEntry rows go
// through entryOf and sheetPlist, which turn them into plist text in either key layout, and
// addSpriteFramesWithFile then returns how many frames it added. The cache remembers loaded
// sheets, so a test that loads the same path again with new content has to remove the old sheet
// first, unless that load failed. Textures live in a separate TextureCache, and the last tests
// follow the references between the two.
struct FrameEntry {
    // A row needs a name and a rectangle. The defaults describe an unturned frame with no offset
    // and no source size key, so a test spells out just what it varies.
    FrameEntry(std::string name_, std::string rect_, bool rotated_ = false,
              std::string offset_ = "{0,0}", std::string sourceSize_ = "")
        : name(std::move(name_)), rect(std::move(rect_)), rotated(rotated_),
          offset(std::move(offset_)), sourceSize(std::move(sourceSize_)) {}
    std::string name;
    std::string rect;  // "{{x,y},{w,h}}"
    // A turned frame keeps its size as shown in rect; in the texture its width and height are
    // swapped.
    bool rotated;
    std::string offset;
    std::string sourceSize;  // "" leaves the key out
};

// Entries with the keys of the common layout, or with the other packers' names.
ValueMap entryOf(const FrameEntry& frame, bool textureRectKeys) {
    ValueMap entry;
    entry[textureRectKeys ? "textureRect" : "frame"] = frame.rect;
    entry[textureRectKeys ? "textureRotated" : "rotated"] = frame.rotated;
    entry[textureRectKeys ? "spriteOffset" : "offset"] = frame.offset;
    // Leaving the key out differs from writing an empty string: sheets without it still load, as
    // most rows in the tests below do.
    if (!frame.sourceSize.empty()) {
        entry[textureRectKeys ? "spriteSourceSize" : "sourceSize"] = frame.sourceSize;
    }
    return entry;
}

// Builds a whole sheet as plist text: a frames dictionary keyed by frame name, and metadata with
// the format number and the texture's name. Frames sit in a map, so of two rows with the same name
// the later one would win.
std::string sheetPlist(const std::vector<FrameEntry>& entries, const std::string& textureName,
                       bool textureRectKeys = false) {
    ValueMap frames;
    for (const FrameEntry& frame : entries) {
        frames[frame.name] = entryOf(frame, textureRectKeys);
    }
    ValueMap metadata;
    // The format number goes with the key layout: 3 for the textureRect keys, 2 for the frame
    // keys.
    metadata["format"] = textureRectKeys ? 3 : 2;
    // An empty name leaves the key out altogether, which is how a test gets a sheet that names no
    // texture.
    if (!textureName.empty()) {
        metadata["textureFileName"] = textureName;
    }
    ValueMap sheet;
    sheet["frames"] = frames;
    sheet["metadata"] = metadata;
    return plist::write(Value(sheet));
}

class SpriteFrameCacheTest : public texturetests::TempResourceRoot {
protected:
    // The one shared instance, so frames loaded by one step stay visible to the next until they
    // are removed.
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
};

TEST_F(SpriteFrameCacheTest, ReadsPlainRotatedAndTrimmedFramesInBothKeyLayouts) {
    for (const bool textureRectKeys : {false, true}) {
        SCOPED_TRACE(textureRectKeys ? "textureRect keys" : "frame keys");
        // The sheet is written under graphics/3.0 but asked for as interface/buttons.plist, so
        // loading goes through the search path, and the names checked below leave that folder out.
        FileUtils::getInstance().setSearchPaths({"graphics/3.0"});
        writePng("graphics/3.0/interface/buttons.png", 64, 32);
        writeFile("graphics/3.0/interface/buttons.plist",
                  sheetPlist({{"plain.png", "{{0,0},{16,16}}", false, "{0,0}", "{16,16}"},
                              // 10 wide, 20 high as shown; 20 x 10 in the texture.
                              {"turned.png", "{{16,0},{10,20}}", true, "{0,0}", "{10,20}"},
                              // Trimmed out of 16x16: its centre sits 1 right, 2 down.
                              {"trimmed.png", "{{40,0},{12,8}}", false, "{1,-2}", "{16,16}"}},
                             "buttons.png", textureRectKeys));

        EXPECT_EQ(cache.addSpriteFramesWithFile("interface/buttons.plist"), 3);
        EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("interface/buttons.plist"));
        EXPECT_EQ(cache.size(), 3u);

        SpriteFrame* plain = cache.getSpriteFrameByName("plain.png");
        SpriteFrame* turned = cache.getSpriteFrameByName("turned.png");
        SpriteFrame* trimmed = cache.getSpriteFrameByName("trimmed.png");
        ASSERT_TRUE(plain && turned && trimmed);

        EXPECT_EQ(plain->getRectInPixels(), Rect(0, 0, 16, 16));
        EXPECT_FALSE(plain->isRotated());

        EXPECT_EQ(turned->getRectInPixels(), Rect(16, 0, 10, 20));
        EXPECT_TRUE(turned->isRotated());
        // The 10 × 20 frame lies on its side in the texture, so its region is 20 × 10 and spans x
        // = 16 to 36, short of the trimmed frame that starts at 40.
        EXPECT_EQ(turned->getRegionInPixels(), Rect(16, 0, 20, 10));
        EXPECT_EQ(turned->getOriginalSizeInPixels(), Size(10, 20));

        EXPECT_EQ(trimmed->getRectInPixels(), Rect(40, 0, 12, 8));
        EXPECT_EQ(trimmed->getOffsetInPixels(), Vec2(1, -2));
        EXPECT_EQ(trimmed->getOriginalSizeInPixels(), Size(16, 16));

        EXPECT_EQ(trimmed->getName(), "trimmed.png");
        EXPECT_EQ(trimmed->getSheetFile(), "interface/buttons.plist");
        // The frames share the cached texture of the sheet's image.
        EXPECT_EQ(plain->getTexture(), turned->getTexture());
        // The key is the plist's folder joined with the name from the metadata, again without the
        // search folder.
        EXPECT_EQ(plain->getTexture(),
                  TextureCache::getInstance().getTextureForKey("interface/buttons.png"));

        // Both rounds use the same paths. Were the sheet still loaded, the second round would add
        // 0 frames instead of 3, and the other key layout would go unread.
        cache.removeAll();
        TextureCache::getInstance().removeAllTextures();
    }
}

// Our packer notes each frame's largest opaque rectangle; one that leaves the frame, a
// malformed one, or one on a turned frame is not trusted (the sprite then hides nothing).
TEST_F(SpriteFrameCacheTest, AFramesOpaqueRectangleIsTakenOnlyWhenItFitsTheFrame) {
    struct Case {
        const char* name;
        std::string rect;  // of the frame
        bool rotated;
        std::string opaque;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {"inside", "{{0,0},{16,16}}", false, "{{2,3},{10,8}}", Rect(2, 3, 10, 8)},
        {"the whole frame", "{{0,0},{16,16}}", false, "{{0,0},{16,16}}", Rect(0, 0, 16, 16)},
        {"reaching past its right edge", "{{0,0},{16,16}}", false, "{{8,0},{9,16}}", Rect()},
        {"malformed", "{{0,0},{16,16}}", false, "{{2,3},{10}}", Rect()},
        {"empty", "{{0,0},{16,16}}", false, "{{2,3},{0,8}}", Rect()},
        {"on a turned frame", "{{16,0},{10,20}}", true, "{{0,0},{8,8}}", Rect()},
    };
    writePng("sheet.png", 64, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper does not know the opaqueRect key, so the entry is completed by hand here and
        // the sheet is put together around it.
        ValueMap entry = entryOf({"f.png", c.rect, c.rotated}, false);
        entry["opaqueRect"] = c.opaque;
        ValueMap frames;
        frames["f.png"] = entry;
        ValueMap metadata;
        metadata["textureFileName"] = std::string("sheet.png");
        ValueMap sheet;
        sheet["frames"] = frames;
        sheet["metadata"] = metadata;
        writeFile("sheet.plist", plist::write(Value(sheet)));
        LogCapture log;
        ASSERT_EQ(cache.addSpriteFramesWithFile("sheet.plist"), 1);
        // Three of the refused ones fail on numbers: 8 + 9 = 17 reaches past the width of 16, {10}
        // lacks a height, and {0,8} has no width. The last would fit its frame, but the frame is
        // turned. Each leaves the default empty rectangle.
        EXPECT_EQ(cache.getSpriteFrameByName("f.png")->getOpaqueRect(), c.expected);
        // A refused one is named once, with its sheet; the frame loads all the same.
        EXPECT_EQ(log.count("sheet.plist"), c.expected.size.width > 0.0f ? 0 : 1);
        // The next case writes the same path, and a sheet that is still loaded is not read again.
        cache.removeAll();
    }
}

TEST_F(SpriteFrameCacheTest, TakesTheTextureBesideThePlistNotAnotherDensity) {
    // The full-density folder comes first but has only the image; the sheet found in the
    // other folder must use its own image, whose pixel size its rectangles are measured in.
    FileUtils::getInstance().setSearchPaths({"graphics/3.0", "graphics/2.0"});
    writePng("graphics/3.0/objects/objects.png", 96, 96);
    writePng("graphics/2.0/objects/objects.png", 64, 64);
    writeFile("graphics/2.0/objects/objects.plist",
              sheetPlist({{"rock.png", "{{0,0},{64,64}}"}}, "objects.png"));

    ASSERT_EQ(cache.addSpriteFramesWithFile("objects/objects.plist"), 1);
    SpriteFrame* rock = cache.getSpriteFrameByName("rock.png");
    ASSERT_NE(rock, nullptr);
    // The 64 × 64 rectangle fits inside the 96 × 96 image too, so the frame would load from the
    // wrong one without complaint. The width of the texture is what tells the two apart.
    EXPECT_EQ(rock->getTexture()->getPixelsWide(), 64);
}

TEST_F(SpriteFrameCacheTest, FallsBackToThePlistNameWhenMetadataNamesNoTexture) {
    writePng("sheets/items.png", 8, 8);
    // With no texture named, items.plist leads to items.png in the same folder.
    writeFile("sheets/items.plist", sheetPlist({{"item.png", "{{0,0},{8,8}}"}}, ""));
    EXPECT_EQ(cache.addSpriteFramesWithFile("sheets/items.plist"), 1);
}

TEST_F(SpriteFrameCacheTest, SheetsThatCannotLoadAddNoFramesAndLogOneLine) {
    // The resource root is a folder of the temp root, so that files exist outside it.
    FileUtils::getInstance().setResourceRoot((root / "res").string());
    // A proper PNG, so that the cases pointing at it are refused for where it lies and not for
    // what it holds. From res/sheets, ../../outside.png leads exactly here.
    writePng("outside.png", 8, 8);
    // Inside the resource root but outside the sheet's folder: both ../ok.png and its absolute
    // path name an existing, readable picture and must still be refused.
    writePng("res/ok.png", 8, 8);
    writeFile("res/sheets/broken.png", "not a png");
    std::filesystem::create_directories(root / "res" / "sheets");
    // The link's own path stays beside the sheet, so a check on the text of the name would let it
    // pass; its target has to be looked at.
    std::filesystem::create_symlink(root / "outside.png", root / "res" / "sheets" / "link.png");
    const std::vector<FrameEntry> frames = {{"a.png", "{{0,0},{8,8}}"}};

    struct Case {
        const char* what;
        std::string textureName;
    };
    const std::vector<Case> cases = {
        {"missing texture", "missing.png"},
        {"texture that climbs out", "../../outside.png"},
        {"texture that climbs next door", "../ok.png"},
        {"absolute texture", (root / "res" / "ok.png").string()},
        {"texture linking outside the root", "link.png"},
        {"broken texture", "broken.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same plist. No removal is needed in between, because a sheet
        // that failed does not count as loaded and is read afresh.
        writeFile("res/sheets/sheet.plist", sheetPlist(frames, c.textureName));
        // Made anew for each case, so that the count of one line below belongs to this load alone.
        LogCapture log;
        EXPECT_EQ(cache.addSpriteFramesWithFile("sheets/sheet.plist"), 0);
        EXPECT_EQ(cache.size(), 0u);
        EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("sheets/sheet.plist"));
        EXPECT_EQ(log.lines().size(), 1u);
    }

    // Cut off after a key, with no value and no closing tags, so the parse itself has to fail.
    writeFile("res/sheets/broken.plist", "<plist><dict><key>frames</key>");
    for (const char* plist : {"sheets/none.plist", "sheets/broken.plist", "/etc/passwd"}) {
        SCOPED_TRACE(plist);
        LogCapture log;
        EXPECT_EQ(cache.addSpriteFramesWithFile(plist), 0);
        EXPECT_EQ(log.lines().size(), 1u);
        // The single line must carry the path that was asked for, so a reader of the log can tell
        // which sheet failed.
        EXPECT_EQ(log.count(plist), 1);
    }
}

TEST_F(SpriteFrameCacheTest, MalformedEntriesAreSkippedWithALogLineAndTheRestLoad) {
    writePng("sheet.png", 64, 32);
    // The first row is odd in its spacing but valid and must load; each of the others has one
    // fault. In the 64 × 32 image, past-the-edge.png reaches 60 + 8 = 68. turned-past-the-edge.png
    // would fit unturned, 20 + 4 = 24, but turned it reaches down to 20 + 20 = 40.
    const std::vector<FrameEntry> entries = {
        {"spaced.png", " { { 1 , 2 } , { 3 , 4 } } ", false, " {+1, -2.5} ", "{ 5,6 }"},
        {"short-rect.png", "{{0,0},{4}}"},
        {"open-rect.png", "{{0,0},{4,4}"},
        {"letters.png", "{{a,0},{4,4}}"},
        {"not-a-number.png", "{{nan,0},{4,4}}"},
        {"trailing.png", "{{0,0},{4,4}} and more"},
        {"empty.png", ""},
        {"negative-size.png", "{{0,0},{-4,4}}"},
        {"past-the-edge.png", "{{60,0},{8,8}}"},
        // 20 wide as shown, so 20 high in the texture: past its bottom edge from y = 20.
        {"turned-past-the-edge.png", "{{0,20},{20,4}}", true},
        {"bad-offset.png", "{{0,0},{4,4}}", false, "{1}"},
        {"bad-source-size.png", "{{0,0},{4,4}}", false, "{0,0}", "{-1,2}"},
    };
    writeFile("sheet.plist", [&] {
        // FrameEntry rows can only become dictionaries, so the finished text is parsed back, a
        // plain string is put among the frames, and the sheet is written out again.
        ValueMap sheet = plist::parseMap(sheetPlist(entries, "sheet.png"));
        sheet["frames"].asValueMap()["not-a-dictionary.png"] = "{{0,0},{4,4}}";
        return plist::write(Value(sheet));
    }());

    LogCapture log;
    EXPECT_EQ(cache.addSpriteFramesWithFile("sheet.plist"), 1);
    SpriteFrame* spaced = cache.getSpriteFrameByName("spaced.png");
    ASSERT_NE(spaced, nullptr);
    EXPECT_EQ(spaced->getRectInPixels(), Rect(1, 2, 3, 4));
    EXPECT_EQ(spaced->getOffsetInPixels(), Vec2(1, -2.5f));
    EXPECT_EQ(spaced->getOriginalSizeInPixels(), Size(5, 6));

    // There are 12 rows: 11 faulty ones and the added string give 12 lines, which happens to equal
    // the number of rows.
    EXPECT_EQ(log.lines().size(), entries.size());  // every entry but one, plus the string
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // The quotes matter: without them past-the-edge.png would also be found in the line about
        // turned-past-the-edge.png.
        EXPECT_EQ(log.count("'" + entries[i].name + "'"), 1) << entries[i].name;
        EXPECT_EQ(cache.getSpriteFrameByName(entries[i].name), nullptr) << entries[i].name;
    }
    EXPECT_EQ(log.count("'not-a-dictionary.png'"), 1);
}

TEST_F(SpriteFrameCacheTest, RemovingASheetRemovesOnlyTheFramesItStillProvides) {
    writePng("a.png", 16, 16);
    writePng("b.png", 16, 16);
    writeFile("a.plist", sheetPlist({{"a-only.png", "{{0,0},{8,8}}"},
                                     {"shared.png", "{{8,0},{8,8}}"},
                                     {"taken-by-hand.png", "{{0,8},{8,8}}"}},
                                    "a.png"));
    writeFile("b.plist", sheetPlist({{"b-only.png", "{{0,0},{8,8}}"},
                                     {"shared.png", "{{0,8},{8,8}}"}},
                                    "b.png"));
    ASSERT_EQ(cache.addSpriteFramesWithFile("a.plist"), 3);
    ASSERT_EQ(cache.addSpriteFramesWithFile("b.plist"), 2);
    // The later sheet replaced the shared name; a frame added by hand replaced another.
    SpriteFrame* sharedFromB = cache.getSpriteFrameByName("shared.png");
    ASSERT_NE(sharedFromB, nullptr);
    EXPECT_EQ(sharedFromB->getSheetFile(), "b.plist");
    // Made from b's texture but tied to no sheet, so removing either sheet must leave it in place.
    SpriteFrame* byHand = SpriteFrame::create(sharedFromB->getTexture(), Rect(0, 0, 2, 2));
    cache.addSpriteFrame(byHand, "taken-by-hand.png");
    // Three frames from a and two from b share one name, which leaves 4; the frame added by hand
    // replaces an entry and does not change the count.
    ASSERT_EQ(cache.size(), 4u);

    cache.removeSpriteFramesFromFile("a.plist");
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("a.plist"));
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("b.plist"));
    EXPECT_EQ(cache.getSpriteFrameByName("a-only.png"), nullptr);
    // Sheet a also listed this name, but the entry now comes from b. Removing by a's list of names
    // alone would take away a frame that b still provides.
    EXPECT_EQ(cache.getSpriteFrameByName("shared.png"), sharedFromB);
    EXPECT_EQ(cache.getSpriteFrameByName("taken-by-hand.png"), byHand);
    EXPECT_NE(cache.getSpriteFrameByName("b-only.png"), nullptr);
    // Just a-only.png went: 4 - 1 = 3. Removing b then takes shared.png and b-only.png, which
    // leaves the one added by hand.
    EXPECT_EQ(cache.size(), 3u);

    cache.removeSpriteFramesFromFile("b.plist");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.getSpriteFrameByName("taken-by-hand.png"), byHand);
    AutoreleasePool::getInstance().drain();
}

TEST_F(SpriteFrameCacheTest, ALoadedSheetIsNotReadAgainUntilRemoved) {
    writePng("s.png", 8, 8);
    writeFile("s.plist", sheetPlist({{"x.png", "{{0,0},{8,8}}"}}, "s.png"));
    ASSERT_EQ(cache.addSpriteFramesWithFile("s.plist"), 1);
    SpriteFrame* first = cache.getSpriteFrameByName("x.png");
    // 0 means that nothing was added, here because the sheet is already loaded and not because it
    // failed. The same frame pointer afterwards shows that the entry was not replaced.
    EXPECT_EQ(cache.addSpriteFramesWithFile("s.plist"), 0);
    EXPECT_EQ(cache.getSpriteFrameByName("x.png"), first);

    cache.removeSpriteFramesFromFile("s.plist");
    EXPECT_EQ(cache.getSpriteFrameByName("x.png"), nullptr);
    EXPECT_EQ(cache.addSpriteFramesWithFile("s.plist"), 1);
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded("s.plist"));
}

// Frames keep their texture alive on their own: dropping unused textures while a sheet
// is loaded must leave the frames drawable, and removing the sheet frees everything.
TEST_F(SpriteFrameCacheTest, FramesHoldTheirTextureUntilTheSheetIsRemoved) {
    writePng("s.png", 8, 8);
    writeFile("s.plist", sheetPlist({{"x.png", "{{0,0},{8,8}}"}}, "s.png"));
    // Counted after the files are written and before the load, so the comparison at the end covers
    // just the objects that loading the sheet created.
    const int64_t liveBefore = RefCounted::liveCount();
    ASSERT_EQ(cache.addSpriteFramesWithFile("s.plist"), 1);
    // References still pending in the pool would make the texture look used whatever the frames
    // do. With the pool empty, it is the frame's own reference that is put to the test.
    AutoreleasePool::getInstance().drain();
    TextureCache::getInstance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance().size(), 1u);
    EXPECT_EQ(cache.getSpriteFrameByName("x.png")->getTexture()->getPixelsWide(), 8);

    cache.removeSpriteFramesFromFile("s.plist");
    TextureCache::getInstance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance().size(), 0u);
    // Back at the earlier count, so neither the frame, the texture nor anything made while loading
    // is left alive.
    EXPECT_EQ(RefCounted::liveCount(), liveBefore);
}

// Sheets packed into one texture: the texture is read once, all their frames draw from
// the one Texture2D, and it is held until the last of the sheets is removed.
TEST_F(SpriteFrameCacheTest, SheetsThatShareATextureLoadItOnceAndHoldItUntilTheLastGoes) {
    FileUtils::getInstance().setSearchPaths({"graphics/3.0"});
    writePng("graphics/3.0/backgrounds/scenery.png", 32, 16);
    writeFile("graphics/3.0/backgrounds/trees.plist", sheetPlist({{"pine.png", "{{0,0},{8,16}}"}}, "scenery.png"));
    writeFile("graphics/3.0/backgrounds/mountains.plist",
              sheetPlist({{"hill.png", "{{8,0},{16,8}}"}}, "scenery.png"));
    writeFile("graphics/3.0/backgrounds/items.plist", sheetPlist({{"sun.png", "{{24,0},{8,8}}"}}, "scenery.png"));
    TextureCache& textures = TextureCache::getInstance();
    const std::size_t texturesBefore = textures.size();

    for (const char* sheet : {"backgrounds/trees.plist", "backgrounds/mountains.plist", "backgrounds/items.plist"}) {
        ASSERT_EQ(cache.addSpriteFramesWithFile(sheet), 1) << sheet;
    }
    // Three sheets add a single texture, since all of them resolve to the same key,
    // backgrounds/scenery.png.
    EXPECT_EQ(textures.size(), texturesBefore + 1);
    // A plain pointer that adds no reference, so the count checked near the end is not raised by
    // the test itself. It also serves to show that later lookups give the same object and not a
    // reloaded one.
    Texture2D* texture = textures.getTextureForKey("backgrounds/scenery.png");
    ASSERT_NE(texture, nullptr);
    for (const char* frame : {"pine.png", "hill.png", "sun.png"}) {
        ASSERT_NE(cache.getSpriteFrameByName(frame), nullptr) << frame;
        EXPECT_EQ(cache.getSpriteFrameByName(frame)->getTexture(), texture) << frame;
    }

    // Any two of them may go: the third keeps the texture, and unused textures stay.
    cache.removeSpriteFramesFromFile("backgrounds/trees.plist");
    // The sheets go in a different order from the one they were loaded in. mountains.plist stays,
    // so its hill.png is the one frame left to hold the texture.
    cache.removeSpriteFramesFromFile("backgrounds/items.plist");
    AutoreleasePool::getInstance().drain();
    textures.removeUnusedTextures();
    EXPECT_EQ(textures.getTextureForKey("backgrounds/scenery.png"), texture);
    EXPECT_EQ(cache.getSpriteFrameByName("hill.png")->getTexture(), texture);
    // Loading one again finds the texture in the cache.
    ASSERT_EQ(cache.addSpriteFramesWithFile("backgrounds/items.plist"), 1);
    EXPECT_EQ(cache.getSpriteFrameByName("sun.png")->getTexture(), texture);
    cache.removeSpriteFramesFromFile("backgrounds/items.plist");

    cache.removeSpriteFramesFromFile("backgrounds/mountains.plist");
    AutoreleasePool::getInstance().drain();
    // Read before the unused textures are removed, because that call frees the object and leaves
    // this pointer dangling. The check after it therefore asks by key.
    EXPECT_EQ(texture->getReferenceCount(), 1u) << "only the texture cache holds it";
    textures.removeUnusedTextures();
    EXPECT_EQ(textures.getTextureForKey("backgrounds/scenery.png"), nullptr);
    EXPECT_EQ(textures.size(), texturesBefore);
}

}  // namespace
}  // namespace engine
