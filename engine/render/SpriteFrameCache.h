// SpriteFrameCache: named sprite frames from sprite-sheet plists (a `frames` dictionary
// with frame, offset, rotated, sourceColorRect, sourceSize; `metadata` with
// textureFileName, resolved next to the plist). All frames of one sheet file can be
// removed together. A sheet naming a missing texture adds no frames (one log line).
// It does not draw, and it reads no other sheet formats than these plists.
//
// Sheet entries: "frame" "{{x,y},{w,h}}" (the unrotated size, see SpriteFrame.h),
// "rotated" (stored turned 90° clockwise), "offset" "{x,y}", "sourceSize" "{w,h}"; the
// keys "textureRect", "textureRotated", "spriteOffset" and "spriteSourceSize" that other
// packing tools write are read the same way. "sourceColorRect" says again what offset
// and source size say and is not read. The texture is "realTextureFileName", else
// "textureFileName", else the plist's name with ".png"; it must be a relative name that
// stays in the plist's directory. An entry that is malformed or reaches outside its
// texture is skipped with a log line; the other entries still load.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Reads the sheet `plistPath` (through FileUtils) and adds its frames; a frame name
    // already known is replaced. Returns the number of frames added. A sheet already
    // loaded is not read again (0). Sheets are known by `plistPath` as passed.
    int addSpriteFramesWithFile(std::string_view plistPath);
    bool isSpriteFramesWithFileLoaded(std::string_view plistPath) const;
    // Removes the frames that still come from that sheet: a name that a later sheet or
    // addSpriteFrame replaced keeps its newer frame.
    void removeSpriteFramesFromFile(std::string_view plistPath);
    // Adds a frame that belongs to no sheet (replacing one of the same name).
    void addSpriteFrame(SpriteFrame* frame, std::string_view name);
    void removeSpriteFrameByName(std::string_view name);
    void removeAll();
    SpriteFrame* getSpriteFrameByName(std::string_view name) const;
    std::size_t size() const { return frames.size(); }

private:
    struct Entry {
        Ref<SpriteFrame> frame;
        std::string sheet;  // the plist it came from, "" for addSpriteFrame
    };
    std::unordered_map<std::string, Entry> frames;  // by frame name
    std::unordered_set<std::string> loadedSheets;   // plist paths as passed
    // Where each frame shows, by texture path and region, kept when its sheet goes: the
    // texture's pixels may have left the CPU by the time the sheet is read again.
    std::unordered_map<std::string, std::vector<CoverageBand>> coverages;
};

}  // namespace engine
