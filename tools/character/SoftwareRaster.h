// SoftwareRaster: draws textured triangles into a picture on the CPU, with a depth buffer
// and one soft light, so the character can be looked at without a GPU or the engine. An
// orthographic side view only: it is a tool for eyes and tests, not a renderer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "tools/character/GltfCharacter.h"
#include "tools/pack/PixelImage.h"

namespace character {

class Canvas {
public:
    Canvas(int width, int height, std::array<uint8_t, 4> background);

    // Draws `mesh`, already in view space (x right, y up, z towards the viewer), mapped to
    // pixels as origin + (x, -y) * pixelsPerUnit. Faces turned away are skipped.
    void draw(const LoadedMesh& mesh, const pack::PixelImage& texture, glm::vec2 origin, float pixelsPerUnit);

    // A horizontal line of one pixel at picture row `y` from x0 to x1.
    void line(int y, int x0, int x1, std::array<uint8_t, 4> colour);

    const pack::PixelImage& picture() const { return image; }

private:
    pack::PixelImage image;
    std::vector<float> depth;
};

}  // namespace character
