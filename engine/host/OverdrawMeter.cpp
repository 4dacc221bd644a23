/*
 * Turns each finished frame into two averages, one of the whole image and one of its bottom
 * quarter, and folds them into one line at the end. measure reads the pixels into a shared buffer
 * and meanLayers averages their blue bytes; only the averages are kept per frame.
 */
#include "engine/host/OverdrawMeter.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/gles3/Gles3Backend.h"

namespace engine::host {

double OverdrawMeter::meanLayers(const uint8_t* rgba, int width, int height, int firstRow, int rowCount) {
    firstRow = std::clamp(firstRow, 0, height);
    // The range is cut to the image: with height 100, firstRow 90 and rowCount 25, ten rows are
    // averaged.
    rowCount = std::clamp(rowCount, 0, height - firstRow);
    if (width <= 0 || rowCount <= 0) return 0.0;
    uint64_t sum = 0;
    const std::size_t begin = std::size_t(firstRow) * std::size_t(width);
    const std::size_t end = begin + std::size_t(rowCount) * std::size_t(width);
    // Four bytes make a pixel, and blue is the third of them.
    for (std::size_t i = begin; i < end; ++i) sum += rgba[i * 4 + 2];
    return double(sum) / double(end - begin);
}

void OverdrawMeter::measure(Gles3Backend& backend) {
    const int width = backend.getTargetWidth();
    const int height = backend.getTargetHeight();
    if (width <= 0 || height <= 0) return;
    pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    if (!backend.readPixels(0, 0, width, height, pixels.data())) return;
    // Rows come from the top: the bottom quarter is the last quarter of them.
    const int quarter = std::max(height / 4, 1);
    frames.push_back({meanLayers(pixels.data(), width, height, 0, height),
                      meanLayers(pixels.data(), width, height, height - quarter, quarter)});
}

std::string OverdrawMeter::report() const {
    if (frames.empty()) return "stats: overdraw no frame measured\n";
    double whole = 0.0;
    double bottom = 0.0;
    double dearest = 0.0;
    for (const Frame& f : frames) {
        whole += f.whole;
        bottom += f.bottomQuarter;
        dearest = std::max(dearest, f.whole);
    }
    // Each frame weighs the same whatever its size: whole means of 1.0 and 3.0 give mean 2.000 and
    // max 3.000.
    const double n = double(frames.size());
    char line[256];
    std::snprintf(line, sizeof line,
                  "stats: overdraw_layers_per_pixel mean %.3f bottom_quarter %.3f max %.3f frames %zu\n", whole / n,
                  bottom / n, dearest, frames.size());
    return line;
}

}  // namespace engine::host
