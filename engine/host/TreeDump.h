// Tree dumps: the running scene written as JSON, one object per node with its type,
// name, tag, z-order, transform, colour, visibility, camera mask, running actions, the
// extra fields its kind describes, and its children in drawing order. It reads the tree
// through the nodes' public getters and changes nothing. Output is always valid JSON:
// an extra field whose text is not a JSON value is written as a string.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace engine::host {

// The subtree of `root` as JSON ("null" for no node), indented two spaces per level.
std::string dumpTree(const Node* root);

// Writes dumpTree(root) and a newline to `path`; false with the reason in `error`.
bool writeTreeDump(const Node* root, const std::string& path, std::string* error);

}  // namespace engine::host
