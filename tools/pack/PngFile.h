// PngFile: reads any PNG (palette, grey, 16-bit, with or without alpha) into straight
// RGBA8 and writes straight RGBA8 as PNG, through libpng's simplified interface. It does
// not premultiply or convert colour spaces; the output carries no time stamp, so the same
// pixels always give the same file.
#pragma once

#include <filesystem>
#include <string>

#include "tools/pack/PixelImage.h"

namespace pack {

// Reads `path`. On failure returns false and sets `error` to a sentence naming the file.
bool readPng(const std::filesystem::path& path, PixelImage& image, std::string& error);

// Writes `image` to `path`, replacing it. On failure returns false and sets `error`.
bool writePng(const std::filesystem::path& path, const PixelImage& image, std::string& error);

}  // namespace pack
