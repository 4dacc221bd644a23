/*
 * Answers the page's questions about the running game: frame counters, the scene as text, and
 * where a given text or its button lies on the canvas. Both lookups search the visible tree for
 * the text; the box lookup then climbs to the menu item around it. Points of the node found go
 * through world space to window pixels and are returned as a small JSON array.
 */
#include "engine/host/web/WebDebugHook.h"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/host/HostInput.h"
#include "engine/host/TreeDump.h"
#include "engine/scene/JsonString.h"
#include "engine/host/web/WebHost.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

namespace {

// Nodes report their text through describe(), as JSON text or (for tree dumps to quote)
// as it stands.
const engine::Node* findShownText(const engine::Node* node, const std::string& quoted, std::string_view raw) {
    // Returning before the children are looked at hides the whole subtree, so text under an
    // invisible parent is not found. The search is depth first, parent before children, so of two
    // nodes with the same text the first one reached wins.
    if (!node || !node->isVisible()) return nullptr;
    std::vector<std::pair<std::string, std::string>> fields;
    node->describe(fields);
    for (const auto& [key, value] : fields) {
        if (key == "text" && (value == quoted || value == raw)) return node;
    }
    for (const engine::Node* child : node->getChildren()) {
        if (const engine::Node* found = findShownText(child, quoted, raw)) return found;
    }
    return nullptr;
}

// The nearest menu item above `node` (or the node itself).
const engine::Node* enclosingButton(const engine::Node* node) {
    // The text usually sits on a label inside the button, so the climb goes through parents; the
    // cast also accepts classes derived from MenuItem.
    for (; node != nullptr; node = node->getParent()) {
        if (dynamic_cast<const engine::MenuItem*>(node) != nullptr) return node;
    }
    return nullptr;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE double pebbleWebFrames() { return static_cast<double>(engine::host::webHostFrames()); }

EMSCRIPTEN_KEEPALIVE double pebbleWebDrawnFrames() {
    return static_cast<double>(engine::Director::getInstance().getTotalFrames());
}

EMSCRIPTEN_KEEPALIVE int pebbleWebFinished() { return engine::host::webHostFinished() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const char* pebbleWebSceneTree() {
    // Static, because the returned pointer must outlive the call. The next call overwrites the
    // buffer, so the page copies the text first.
    static std::string tree;
    tree = engine::host::dumpTree(engine::Director::getInstance().getRunningScene());
    return tree.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pebbleWebTextPoint(const char* text) {
    static std::string point;
    const std::string_view raw = text ? text : "";
    const engine::Node* node =
        findShownText(engine::Director::getInstance().getRunningScene(), engine::jsonQuote(raw), raw);
    if (!node) return "null";
    const engine::Vec2 window =
        engine::host::designToWindow(node->convertToWorldSpace(node->getAnchorPointInPoints()));
    point = "[" + std::to_string(window.x) + "," + std::to_string(window.y) + "]";
    return point.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pebbleWebButtonBox(const char* text) {
    static std::string box;
    const std::string_view raw = text ? text : "";
    const engine::Node* button = enclosingButton(
        findShownText(engine::Director::getInstance().getRunningScene(), engine::jsonQuote(raw), raw));
    if (!button) return "null";
    const engine::Size size = button->getContentSize();
    // The box starts inside out so that the first corner sets all four sides. Taking the minimum
    // and maximum over four corners keeps left below right and top below bottom if an axis flips;
    // a rotated button gets its upright enclosing box.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(size.width, 0), engine::Vec2(0, size.height),
                                      engine::Vec2(size.width, size.height)}) {
        const engine::Vec2 at = engine::host::designToWindow(button->convertToWorldSpace(corner));
        left = std::min(left, at.x);
        right = std::max(right, at.x);
        top = std::min(top, at.y);
        bottom = std::max(bottom, at.y);
    }
    box = "[" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
          std::to_string(bottom) + "]";
    return box.c_str();
}

}
