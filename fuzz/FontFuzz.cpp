// Fuzz target: arbitrary bytes as a TrueType font file. Opening, shaping and rasterising
// text (plain and outlined) into the glyph atlas never crashes, and every glyph placed
// lies inside the atlas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/FontAtlas.h"

namespace {

std::string gRoot;

void checkGlyph(const engine::FontAtlas& atlas, const engine::FontAtlas::Glyph* glyph) {
    if (glyph == nullptr || glyph->width == 0) return;
    const engine::GlyphAtlas& pages = atlas.getGlyphAtlas();
    if (glyph->page < 0 || glyph->page >= pages.getPageCount() || glyph->x < 0 || glyph->y < 0 ||
        glyph->x + glyph->width > pages.getPageWidth(glyph->page) ||
        glyph->y + glyph->height > pages.getPageHeight(glyph->page)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // a broken font logs a line
    char pattern[] = "/tmp/fuzz-font-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    gRoot = made;
    engine::FileUtils::getInstance().setResourceRoot(gRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(gRoot + "/font.ttf", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::vector<engine::FontAtlas::Placement> placements;
    for (int outline : {0, 2}) {
        engine::Ref<engine::FontAtlas> atlas = engine::FontAtlas::acquire("font.ttf", 24, outline);
        if (!atlas) continue;
        atlas->shapeLine("Hop! 0123 \xc3\xa9\xe2\x82\xac \xff", placements);
        for (const engine::FontAtlas::Placement& p : placements) {
            checkGlyph(*atlas, atlas->getGlyph(p.glyphIndex));
            checkGlyph(*atlas, atlas->getOutlineGlyph(p.glyphIndex));
        }
    }
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
