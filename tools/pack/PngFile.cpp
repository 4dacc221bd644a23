/*
 * Moves pictures between PNG files and PixelImage through libpng's png_image interface. Reading
 * goes in two steps, header first and pixels second, so that the size can be checked before memory
 * is taken for it. Both directions report failure through the return value and an error text that
 * names the file.
 */
#include "tools/pack/PngFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <cerrno>

namespace pack {

namespace {

// Pictures larger than this in either direction are refused: no sheet source is that
// big, and it keeps width * height * 4 far from overflowing.
constexpr png_uint_32 maxSide = 8192;

std::string describe(const std::filesystem::path& path, const char* what) {
    std::string text = "'";
    text += path.string();
    text += "': ";
    text += what;
    return text;
}

}  // namespace

bool readPng(const std::filesystem::path& path, PixelImage& image, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = describe(path, std::strerror(errno));
        return false;
    }
    png_image png;
    // libpng requires a zeroed struct with the version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_stdio(&png, file) != 0;
    if (ok && (png.width == 0 || png.height == 0 || png.width > maxSide || png.height > maxSide)) {
        png_image_free(&png);
        std::fclose(file);
        error = describe(path, "picture size out of range");
        return false;
    }
    PixelImage result;
    if (ok) {
        // Setting the format between the two read calls makes libpng convert whatever the file
        // holds to four bytes per pixel.
        png.format = PNG_FORMAT_RGBA;
        result = PixelImage(static_cast<int>(png.width), static_cast<int>(png.height));
        // A row stride of 0 means tightly packed rows, which is how PixelImage stores them.
        ok = png_image_finish_read(&png, nullptr, result.pixels.data(), 0, nullptr) != 0;
    }
    if (!ok) {
        error = describe(path, png.message[0] != '\0' ? png.message : "not a readable PNG");
        png_image_free(&png);
        std::fclose(file);
        return false;
    }
    // libpng does not close a stdio file it was handed, so each path out of here does.
    std::fclose(file);
    // The caller's image is replaced only now, so a failed read leaves it as it was.
    image = std::move(result);
    return true;
}

bool writePng(const std::filesystem::path& path, const PixelImage& image, std::string& error) {
    if (image.empty()) {
        error = describe(path, "nothing to write (empty picture)");
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The pixel vector must hold width * height * 4 bytes; only the sides are checked above.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
        error = describe(path, png.message[0] != '\0' ? png.message : "could not be written");
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace pack
