// OverdrawMeter: what --stats reports of the overdraw view. In that view every fragment
// adds exactly 1/255 to a pixel's blue (Gles3Backend::setOverdrawView), so a frame read
// back tells how many layers each pixel cost. The meter reads whole frames and keeps the
// mean layers per pixel of each; it draws nothing and does not switch the view on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Gles3Backend;
}

namespace engine::host {

class OverdrawMeter {
public:
    // Reads the frame bound in `backend` (call it with the finished frame bound, before
    // it is presented) and records its mean layers per pixel. A frame that cannot be read
    // is not recorded.
    void measure(Gles3Backend& backend);
    // Mean blue count (layers) of the pixels of rows [firstRow, firstRow + rowCount) of
    // an RGBA image; a pixel drawn 255 times or more counts 255.
    static double meanLayers(const uint8_t* rgba, int width, int height, int firstRow, int rowCount);
    // One line: the mean over the frames of a frame's layers per pixel, of the whole
    // frame and of its bottom quarter, the dearest frame and the number of frames.
    std::string report() const;

private:
    struct Frame {
        double whole;
        double bottomQuarter;
    };
    std::vector<Frame> frames;
    std::vector<uint8_t> pixels;  // reused between frames
};

}  // namespace engine::host
