/*
 * Serialises a node's subtree by depth-first recursion, appending every node's text to one shared
 * string. An object gets its fixed fields first, then the extra fields the node describes, and its
 * children last. writeTreeDump saves the result and tells a failed open from a failed write.
 */
#include "engine/host/TreeDump.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "engine/host/Json.h"
#include "engine/scene/JsonString.h"
#include "engine/scene/Node.h"

namespace engine::host {

namespace {

// The fields every node has; an extra field of the same name cannot replace them.
const std::set<std::string, std::less<>>& standardKeys() {
    // Must list the keys that writeNode writes itself: one missing here could appear twice in an
    // object.
    static const std::set<std::string, std::less<>> keys{
        "type", "name", "tag", "z", "pos", "anchor", "size", "scale", "skew", "rotation",
        "opacity", "color", "visible", "cameraMask", "actions", "children"};
    return keys;
}

std::string pair(float a, float b) {
    std::string out(1, '[');
    out += jsonNumber(a);
    out += ',';
    out += jsonNumber(b);
    out += ']';
    return out;
}

// Ends without a newline or comma, because only the caller knows whether a sibling follows.
void writeNode(const Node& node, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const Color3B color = node.getColor();
    out += indent;
    out += "{\"type\":" + jsonQuote(node.getTypeName());
    out += ",\"name\":" + jsonQuote(node.getName());
    out += ",\"tag\":" + std::to_string(node.getTag());
    out += ",\"z\":" + std::to_string(node.getLocalZOrder());
    out += ",\"pos\":" + pair(node.getPositionX(), node.getPositionY());
    out += ",\"anchor\":" + pair(node.getAnchorPoint().x, node.getAnchorPoint().y);
    out += ",\"size\":" + pair(node.getContentSize().width, node.getContentSize().height);
    out += ",\"scale\":" + pair(node.getScaleX(), node.getScaleY());
    out += ",\"skew\":" + pair(node.getSkewX(), node.getSkewY());
    out += ",\"rotation\":" + jsonNumber(node.getRotation());
    out += ",\"opacity\":" + std::to_string(node.getOpacity());
    out += ",\"color\":[" + std::to_string(color.r) + "," + std::to_string(color.g) + "," +
           std::to_string(color.b) + "]";
    out += ",\"visible\":";
    out += node.isVisible() ? "true" : "false";
    out += ",\"cameraMask\":" + std::to_string(node.getCameraMask());
    out += ",\"actions\":" + std::to_string(node.getNumberOfRunningActions());

    std::vector<std::pair<std::string, std::string>> extra;
    node.describe(extra);
    std::set<std::string, std::less<>> written;
    for (const auto& [key, value] : extra) {
        // insert().second is false for a key already written, so the first value wins: of the
        // extras text, tag, text only the first text is written.
        if (standardKeys().contains(key) || !written.insert(key).second) continue;
        out += ',';
        out += jsonQuote(key);
        out += ':';
        // A value such as 12 goes in as it is and stays a number; plain words gain quotes.
        out += isJsonValue(value) ? value : jsonQuote(value);
    }

    const std::vector<Node*>& children = node.getChildren();
    if (children.empty()) {
        out += ",\"children\":[]}";
        return;
    }
    out += ",\"children\":[\n";
    for (std::size_t i = 0; i < children.size(); ++i) {
        writeNode(*children[i], depth + 1, out);
        out += i + 1 < children.size() ? ",\n" : "\n";
    }
    // The opening line broke off after the bracket, so the closing one needs this node's indent
    // again; a leaf closes on its own line above.
    out += indent + "]}";
}

}  // namespace

std::string dumpTree(const Node* root) {
    if (!root) return "null";
    std::string out;
    writeNode(*root, 0, out);
    return out;
}

bool writeTreeDump(const Node* root, const std::string& path, std::string* error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    file << dumpTree(root) << '\n';
    // Closing flushes the buffer, so an error that shows up only then, such as a full disk, is
    // still caught by the check below.
    file.close();
    if (!file) {
        if (error) *error = "write failed";
        return false;
    }
    return true;
}

}  // namespace engine::host
