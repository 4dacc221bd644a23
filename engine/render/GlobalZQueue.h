// GlobalZQueue: the commands of a camera pass held back so that they can be drawn in
// order of their global z (lower first), ties in the order they were added. The renderer
// records into it only while some node has a global z other than 0; otherwise commands
// go straight to batching and the queue stays empty. Its storage is kept from pass to
// pass, so a steady frame allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class Renderer;
struct QuadCommand;

class GlobalZQueue {
public:
    bool empty() const { return commands.empty(); }

    void addQuad(float z, const QuadCommand& quad);
    void addTriangles(float z, Texture2D* texture, uint64_t program, BlendFunc blend, const Vertex* vertices,
                      std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount);
    void addLines(float z, const Vertex* vertices, std::size_t vertexCount, float lineWidth);
    void addCustom(float z, std::function<void(Renderer&)> work);

    // Hands every command to `renderer` again, lowest z first (the renderer batches them
    // as they come), and empties the queue. Commands added meanwhile (by custom work) are
    // for the renderer to draw at once.
    void replay(Renderer& renderer);
    bool isReplaying() const { return replaying; }

private:
    enum class Kind : uint8_t { Quad, Triangles, Lines, Custom };
    struct Command {
        float z = 0.0f;
        Kind kind = Kind::Quad;
        Texture2D* texture = nullptr;
        uint64_t program = 0;
        const std::vector<UniformValue>* uniforms = nullptr;
        uint64_t uniformsHash = 0;
        BlendFunc blend;
        bool clampS = false;
        bool clampT = false;
        float hides[4] = {};  // a quad's QuadCommand::hides*: min x, min y, max x, max y
        float lineWidth = 1.0f;
        std::size_t firstVertex = 0, vertexCount = 0;
        std::size_t firstIndex = 0, indexCount = 0;
        std::size_t customSlot = 0;
    };

    void push(const Command& command);

    std::vector<Command> commands;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<std::function<void(Renderer&)>> customs;
    std::size_t customCount = 0;
    std::vector<uint32_t> order;  // indices into `commands`, sorted for the replay
    bool needsSort = false;       // some command has a lower z than one before it
    bool replaying = false;
};

}  // namespace engine
