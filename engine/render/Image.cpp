// PNG decoding and encoding with libpng, from and to memory.
//
// libpng reports errors by calling a handler that must not return; we leave through
// longjmp back to a setjmp in the function that called libpng. A longjmp that skips a
// frame holding an object with a destructor is undefined, so every function that calls
// setjmp works only on plain structs and raw pointers prepared by its caller, and the
// callbacks libpng runs hold no such objects when they raise an error.
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Largest side libpng may report; 16384 x 16384 x 4 bytes is 1 GiB, far beyond any asset.
constexpr png_uint_32 kMaxSide = 16384;
// What decoding accepts by default: 4096 x 4096 pixels (64 MiB decoded), and sides up to
// libpng's limit until a backend reports the GPU's largest texture.
constexpr uint64_t kDefaultPixelBudget = uint64_t{4096} * 4096;
int gMaxSide = int(kMaxSide);
uint64_t gPixelBudget = kDefaultPixelBudget;
// Largest ancillary chunk libpng may allocate (text, ICC profiles): 8 MiB.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
// Deflate cannot expand a byte of input into more than 1032 bytes of output, so an image
// whose raw rows need more than that is cut short whatever its header claims. Checking
// before allocating keeps a 30-byte file from asking for a gigabyte.
constexpr uint64_t kMaxDeflateRatio = 1032;

struct ErrorState {
    char message[160];
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Warnings (bad ancillary chunks, odd sRGB profiles) do not stop decoding.
void onPngWarning(png_structp, png_const_charp) {}

struct MemorySource {
    const uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) {
        png_error(png, "file is truncated");
    }
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

struct ReadState {
    png_structp png;
    png_infop info;
    MemorySource source;
    ErrorState error;
    png_uint_32 width;
    png_uint_32 height;
};

// Reads the header and sets up the expansion of every colour type to 8-bit RGBA.
// Returns false with state->error filled on failure.
bool readHeader(ReadState* state) {
    if (setjmp(png_jmpbuf(state->png))) {
        return false;
    }
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_read_fn(png, &state->source, readFromMemory);
    png_read_info(png, info);

    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &state->width, &state->height, &bitDepth, &colorType, &interlace,
                 nullptr, nullptr);

    const uint64_t bitsPerRow =
        uint64_t(state->width) * uint64_t(bitDepth) * png_get_channels(png, info);
    const uint64_t rawBytes = uint64_t(state->height) * (1 + (bitsPerRow + 7) / 8);
    if (rawBytes > kMaxDeflateRatio * state->source.size) {
        png_error(png, "file is too short for its image size");
    }

    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_scale_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(state->width) * 4) {
        png_error(png, "unexpected row layout after expansion");
    }
    return true;
}

// Decodes every row into `rows` (one pointer per row, each width * 4 bytes).
bool readRows(ReadState* state, png_bytepp rows) {
    if (setjmp(png_jmpbuf(state->png))) {
        return false;
    }
    png_read_image(state->png, rows);
    png_read_end(state->png, nullptr);
    return true;
}

void premultiply(std::vector<uint8_t>& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned alpha = pixels[i + 3];
        if (alpha == 255) {
            continue;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            pixels[i + c] = uint8_t((pixels[i + c] * alpha + 127) / 255);
        }
    }
}

void logDecodeFailure(std::string_view name, const char* reason) {
    androidLog(LogPriority::Warn, "engine",
               "cannot decode PNG '" + std::string(name) + "': " + reason);
}

struct WriteState {
    png_structp png;
    png_infop info;
    ErrorState error;
    std::vector<uint8_t>* out;
    bool outOfMemory;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    try {
        state->out->insert(state->out->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        state->outOfMemory = true;
    }
    // Raised outside the handler: leaving a catch block through longjmp would skip the
    // destruction of the exception object.
    if (state->outOfMemory) {
        png_error(png, "out of memory");
    }
}

void flushMemory(png_structp) {}

bool writeImage(WriteState* state, png_uint_32 width, png_uint_32 height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(state->png))) {
        return false;
    }
    png_set_write_fn(state->png, state, writeToMemory, flushMemory);
    png_set_IHDR(state->png, state->info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state->png, state->info);
    png_write_image(state->png, rows);
    png_write_end(state->png, nullptr);
    return true;
}

}  // namespace

Image Image::decodePng(const uint8_t* data, std::size_t size, std::string_view nameForLog) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        logDecodeFailure(nameForLog, size == 0 ? "file is empty" : "not a PNG file");
        return {};
    }
    ReadState state{};
    state.source = {data, size, 0};
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.error, onPngError,
                                       onPngWarning);
    state.info = state.png ? png_create_info_struct(state.png) : nullptr;
    if (state.info == nullptr) {
        png_destroy_read_struct(&state.png, nullptr, nullptr);
        logDecodeFailure(nameForLog, "out of memory");
        return {};
    }

    Image image;
    const char* failure = nullptr;
    char oversize[160];
    if (!readHeader(&state)) {
        failure = state.error.message;
    } else if (state.width > png_uint_32(gMaxSide) || state.height > png_uint_32(gMaxSide) ||
               uint64_t(state.width) * state.height > gPixelBudget) {
        // Refused on its header alone: a small file may claim gigabytes of pixels.
        std::snprintf(oversize, sizeof oversize,
                      "%ux%u pixels is over the limit (sides up to %d, %llu pixels in all); not loaded",
                      unsigned(state.width), unsigned(state.height), gMaxSide,
                      static_cast<unsigned long long>(gPixelBudget));
        failure = oversize;
    } else {
        try {
            image.pixels.resize(std::size_t(state.width) * state.height * 4);
            std::vector<png_bytep> rows(state.height);
            for (png_uint_32 y = 0; y < state.height; ++y) {
                rows[y] = image.pixels.data() + std::size_t(y) * state.width * 4;
            }
            if (!readRows(&state, rows.data())) {
                failure = state.error.message;
            }
        } catch (const std::bad_alloc&) {
            failure = "out of memory";
        }
    }
    png_destroy_read_struct(&state.png, &state.info, nullptr);

    if (failure != nullptr) {
        logDecodeFailure(nameForLog, failure);
        return {};
    }
    image.width = int(state.width);
    image.height = int(state.height);
    premultiply(image.pixels);
    return image;
}

Image Image::decodePngFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            androidLog(LogPriority::Warn, "engine", "cannot read image '" + path + "'");
            return {};
        }
    }
    return decodePng(bytes.data(), bytes.size(), path);
}

void Image::setMaxSide(int pixels) { gMaxSide = pixels > 0 ? std::min(pixels, int(kMaxSide)) : int(kMaxSide); }

int Image::getMaxSide() { return gMaxSide; }

void Image::setPixelBudget(uint64_t pixels) { gPixelBudget = pixels > 0 ? pixels : kDefaultPixelBudget; }

uint64_t Image::getPixelBudget() { return gPixelBudget; }

std::vector<uint8_t> Image::encodePng(int width, int height, const uint8_t* straightRgba) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || png_uint_32(width) > kMaxSide ||
        png_uint_32(height) > kMaxSide || straightRgba == nullptr) {
        return out;
    }
    WriteState state{};
    state.out = &out;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.error, onPngError,
                                        onPngWarning);
    state.info = state.png ? png_create_info_struct(state.png) : nullptr;
    if (state.info == nullptr) {
        png_destroy_write_struct(&state.png, nullptr);
        return out;
    }
    bool written = false;
    try {
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            // libpng's row type is not const, but writing only reads the rows.
            rows[std::size_t(y)] =
                const_cast<png_bytep>(straightRgba + std::size_t(y) * std::size_t(width) * 4);
        }
        written = writeImage(&state, png_uint_32(width), png_uint_32(height), rows.data());
    } catch (const std::bad_alloc&) {
        std::snprintf(state.error.message, sizeof state.error.message, "out of memory");
    }
    png_destroy_write_struct(&state.png, &state.info);
    if (!written) {
        androidLog(LogPriority::Warn, "engine",
                   std::string("cannot encode PNG: ") + state.error.message);
        out.clear();
    }
    return out;
}

}  // namespace engine
