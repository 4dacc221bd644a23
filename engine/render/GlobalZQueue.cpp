/*
 * Records draw commands with a z value, then replays them into a Renderer in ascending z, with
 * equal z in order of addition. The add methods copy vertices and indices into arrays shared by
 * all commands and keep offsets into them, so a caller's arrays need not outlive the call. A
 * replay empties the queue for the next pass.
 */
#include "engine/render/GlobalZQueue.h"

#include <algorithm>
#include <utility>

#include "engine/render/Renderer.h"

namespace engine {

void GlobalZQueue::push(const Command& command) {
    // Comparing with the last command is enough: while no z drops below its predecessor, the list
    // is already in order. Adding z 0, 2, 2 leaves the flag alone; a following 1 sets it.
    if (!commands.empty() && command.z < commands.back().z) needsSort = true;
    commands.push_back(command);
}

void GlobalZQueue::addQuad(float z, const QuadCommand& quad) {
    Command c;
    c.z = z;
    c.kind = Kind::Quad;
    c.texture = quad.texture;
    c.program = quad.program;
    c.uniforms = quad.uniforms;
    c.uniformsHash = quad.uniformsHash;
    c.blend = quad.blend;
    c.clampS = quad.clampS;
    c.clampT = quad.clampT;
    c.hides[0] = quad.hidesMinX;
    c.hides[1] = quad.hidesMinY;
    c.hides[2] = quad.hidesMaxX;
    c.hides[3] = quad.hidesMaxY;
    // Taken before the insert, so it is where this quad's vertices will start: 8 after two quads.
    // An offset stays valid when the array grows and moves; a pointer would not.
    c.firstVertex = vertices.size();
    c.vertexCount = 4;
    vertices.insert(vertices.end(), quad.vertices, quad.vertices + 4);
    push(c);
}

void GlobalZQueue::addTriangles(float z, Texture2D* texture, uint64_t program, BlendFunc blend,
                                const Vertex* vertexData, std::size_t vertexCount, const uint16_t* indexData,
                                std::size_t indexCount) {
    Command c;
    c.z = z;
    c.kind = Kind::Triangles;
    c.texture = texture;
    c.program = program;
    c.blend = blend;
    c.firstVertex = vertices.size();
    c.vertexCount = vertexCount;
    c.firstIndex = indices.size();
    c.indexCount = indexCount;
    vertices.insert(vertices.end(), vertexData, vertexData + vertexCount);
    // Indices stay relative to the command's own first vertex, since replay passes that vertex as
    // the base. A triangle 0, 1, 2 stored at vertex 8 keeps those values.
    indices.insert(indices.end(), indexData, indexData + indexCount);
    push(c);
}

void GlobalZQueue::addLines(float z, const Vertex* vertexData, std::size_t vertexCount, float lineWidth) {
    Command c;
    c.z = z;
    c.kind = Kind::Lines;
    c.lineWidth = lineWidth;
    c.firstVertex = vertices.size();
    c.vertexCount = vertexCount;
    vertices.insert(vertices.end(), vertexData, vertexData + vertexCount);
    push(c);
}

void GlobalZQueue::addCustom(float z, std::function<void(Renderer&)> work) {
    Command c;
    c.z = z;
    c.kind = Kind::Custom;
    // customCount is the number of slots used in this pass; customs may be longer after an earlier
    // one.
    c.customSlot = customCount;
    // Slots are reused, so that their storage outlives the pass.
    if (customCount == customs.size()) customs.emplace_back();
    customs[customCount++] = std::move(work);
    push(c);
}

void GlobalZQueue::replay(Renderer& renderer) {
    // A replay begun while another runs returns here, leaving the outer one's commands and arrays
    // untouched.
    if (commands.empty() || replaying) return;
    replaying = true;
    order.resize(commands.size());
    // Indices are sorted rather than the commands; when no sort is needed, this is already the
    // drawing order.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    if (needsSort) {
        // The index breaks ties, which keeps the order of addition without the buffer a
        // stable sort would allocate.
        std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
            const float za = commands[a].z;
            const float zb = commands[b].z;
            // For z values 2, 0, 2 the order becomes 1, 0, 2.
            return za < zb || (za == zb && a < b);
        });
    }
    for (const uint32_t index : order) {
        const Command& c = commands[index];
        const Vertex* v = vertices.data() + c.firstVertex;
        switch (c.kind) {
        case Kind::Quad: {
            QuadCommand quad;
            quad.texture = c.texture;
            quad.program = c.program;
            quad.uniforms = c.uniforms;
            quad.uniformsHash = c.uniformsHash;
            quad.blend = c.blend;
            quad.clampS = c.clampS;
            quad.clampT = c.clampT;
            quad.hidesMinX = c.hides[0];
            quad.hidesMinY = c.hides[1];
            quad.hidesMaxX = c.hides[2];
            quad.hidesMaxY = c.hides[3];
            std::copy(v, v + 4, quad.vertices);
            renderer.addQuad(quad);
            break;
        }
        case Kind::Triangles:
            renderer.addTriangles(c.texture, c.program, c.blend, v, c.vertexCount, indices.data() + c.firstIndex,
                                  c.indexCount);
            break;
        case Kind::Lines: renderer.addLines(v, c.vertexCount, c.lineWidth); break;
        case Kind::Custom: renderer.addCustom(std::move(customs[c.customSlot])); break;
        }
    }
    // A moved-from function may still hold something, so each used slot is set to empty.
    for (std::size_t i = 0; i < customCount; ++i) customs[i] = nullptr;
    customCount = 0;
    commands.clear();
    vertices.clear();
    indices.clear();
    needsSort = false;
    // Reset last, so the guard also covers the clean-up.
    replaying = false;
}

}  // namespace engine
