/*
 * Draws batches of triangles or lines through OpenGL ES 3 and owns the GL objects this takes, such
 * as programs, samplers, streaming buffers and render targets. `create` runs `initialise`; a frame
 * then goes beginFrame, bindTarget, clear and draw, endFrame. A draw uploads its texture if
 * needed, picks sampler and program, compares the state it wants with shadow copies (boundTexture,
 * boundProgram and the like), streams its vertices and issues one GL call. Code that changes GL
 * state here must keep those copies true. Handles carry the backend's serial, so one from an
 * earlier context counts as unknown.
 */
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/gles3/GlBlendFactor.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/BackendResources.h"
#include "engine/render/KtxImage.h"
#include "engine/render/gles3/SpriteShaders.h"

namespace engine {

namespace {

// Coverage bytes as premultiplied white RGBA (c, c, c, c), for GL without texture swizzle.
std::vector<uint8_t> widenCoverage(const uint8_t* coverage, std::size_t count) {
    std::vector<uint8_t> rgba(count * 4);
    // A coverage of 128 becomes the four bytes 128, 128, 128, 128, which is half-transparent white
    // in premultiplied form.
    for (std::size_t i = 0; i < count; ++i) {
        std::memset(rgba.data() + i * 4, coverage[i], 4);
    }
    return rgba;
}

constexpr std::string_view kLogTag = "gles3";

// Attribute locations shared by every program, so one vertex layout serves them all.
constexpr GLuint kPositionAttribute = 0;
// buildProgram binds these numbers to the attribute names before linking, and `draw` sets its
// pointers by them; the two must agree.
constexpr GLuint kColorAttribute = 1;
constexpr GLuint kTexCoordAttribute = 2;

// Starting sizes of the streaming buffers; they grow when a single batch needs more.
constexpr std::size_t kInitialVertexBytes = 1u << 20;
// 262144 bytes, room for 131072 indices of 16 bits; the vertex buffer's 1048576 bytes hold 43690
// vertices of 24 bytes.
constexpr std::size_t kInitialIndexBytes = 1u << 18;
// A batch addresses at most this many vertices (16-bit indices).
constexpr std::size_t kMaxBatchVertices = 65536;

static_assert(sizeof(Vertex) == 24, "the vertex layout below assumes a packed 24-byte vertex");
// `draw` takes its pointers from offsetof but fixes the component types: four colour bytes from 12
// to 15 and two texture floats from 16 to 23, after three position floats.
static_assert(offsetof(Vertex, r) == 12 && offsetof(Vertex, u) == 16);

GLint glWrap(TextureWrap wrap) {
    switch (wrap) {
    case TextureWrap::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureWrap::Repeat: return GL_REPEAT;
    case TextureWrap::MirroredRepeat: return GL_MIRRORED_REPEAT;
    }
    return GL_CLAMP_TO_EDGE;
}

GLint glFilter(TextureFilter filter) {
    return filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
}

// GL puts the choice within a level and the choice between levels into one enum, so the two
// settings are combined here. Without mipmaps the plain filter is used, which reads the base level
// alone.
GLint glMinFilter(TextureFilter filter, MipmapFilter mipmaps) {
    const bool nearest = filter == TextureFilter::Nearest;
    switch (mipmaps) {
    case MipmapFilter::None: break;
    case MipmapFilter::Nearest: return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    case MipmapFilter::Linear: return nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    }
    return glFilter(filter);
}

// Drops errors left by earlier calls, so that the next glGetError speaks of the calls in
// between (a driver keeps a handful of error flags at most).
void clearErrors() {
    // The limit of 8 ends the loop even if glGetError never comes back with GL_NO_ERROR.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Bytes of a texture's storage, with the 1/3 more a full mipmap chain takes.
std::size_t textureBytes(int width, int height, PixelFormat format, bool mipmaps) {
    const std::size_t base = std::size_t(width) * std::size_t(height) * std::size_t(Image::bytesPerPixel(format));
    // A quarter, a sixteenth and so on add up to a third: 256x256 RGBA8 is 262144 bytes, and
    // 349525 with its chain. Integer division makes this an estimate.
    return mipmaps ? base + base / 3 : base;
}

// A GL info log folded into one line: drivers write one message per line.
std::string oneLine(std::string text) {
    // Turning line breaks into spaces first lets the trimming below remove a trailing break too,
    // along with the terminator that GL counts in the log's length: "bad type\n\0" ends as "bad
    // type".
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one character, so that data() points at a real buffer when the driver reports a
    // length of 0. The lone '\0' is then trimmed by oneLine, and the caller sees an empty string.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return oneLine(std::move(log));
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return oneLine(std::move(log));
}

// 0 and the driver's message on failure.
GLuint compileShader(GLenum stage, std::string_view source, std::string& message) {
    GLuint shader = glCreateShader(stage);
    const GLchar* text = source.data();
    // A string_view need not end in '\0', so the length goes with the pointer; with a null length
    // array GL would read on to a terminator.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // The log belongs to the shader object, so it is fetched before the delete.
        message = shaderLog(shader);
        if (message.empty()) message = "no message from the driver";
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Counts from 1, so no backend gets serial 0 (short of 32-bit wrap-around) and the handle 0
// belongs to none.
uint32_t nextSerial() {
    static uint32_t serial = 0;
    return ++serial;
}

}  // namespace

std::unique_ptr<Gles3Backend> Gles3Backend::create(std::unique_ptr<GlSurface> surface,
                                                   std::string* error) {
    if (!surface) {
        if (error) *error = "no GL surface";
        return nullptr;
    }
    std::unique_ptr<Gles3Backend> backend(new Gles3Backend(std::move(surface), nextSerial()));
    // On failure the unique_ptr destroys the backend, so the destructor also runs on one that is
    // only partly set up.
    if (!backend->initialise(error)) return nullptr;
    return backend;
}

// Makes no GL call: the context is not current before `initialise` asks the surface for it.
Gles3Backend::Gles3Backend(std::unique_ptr<GlSurface> s, uint32_t backendSerial)
    : surface(std::move(s)), serial(backendSerial) {}

bool Gles3Backend::initialise(std::string* error) {
    // `error` may be null; the message is then dropped and the false result is all the caller
    // gets.
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!surface->makeCurrent()) return fail("cannot make the GL context current");

    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // A version such as "OpenGL ES 3.2 ..." gives major 3 and passes. Desktop GL strings lack the
    // prefix, so sscanf matches nothing and they are refused.
    if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2 || major < 3) {
        return fail(std::string("the context is not OpenGL ES 3 (") +
                    (version ? version : "no version") + ")");
    }

    // WebGL 2 has no texture swizzle parameters. One-byte coverage images are widened to RGBA
    // there before upload, at four times the memory. Set before findCompressedFormats, which reads
    // it too.
    swizzlesTextures = std::strstr(version, "WebGL") == nullptr;

    std::string message;
    if (!buildStandardPrograms(&message)) return fail(message);

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    findCompressedFormats();
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineWidthRange);
    // Images larger than this GPU can hold are refused when decoded, before their pixels.
    Image::setMaxSide(maxTextureSize);

    // Rows are passed without padding. With GL's initial alignment of 4, a coverage image 3 pixels
    // wide would be read as 4 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE0);

    // Bound when a batch has its own program but no texture: a shader that multiplies by its
    // sample then gets 1 in all four channels.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    vertexCapacity = kInitialVertexBytes;
    indexCapacity = kInitialIndexBytes;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity), nullptr,
                 GL_STREAM_DRAW);
    // The buffer was bound by a direct GL call, so the shadow copy is set by hand;
    // bindElementBuffer would otherwise compare with a stale name.
    boundElementBuffer = indexBuffer;
    // The enabled flags are stored in the vertex array object, so once is enough; `draw` sets just
    // the pointers, which move with the streaming offset.
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);

    // 16384 quads of six indices, 98304 in all, written once for all quad batches. The last quad
    // starts at 65532 and ends at 65535, the highest value 16 bits hold.
    std::vector<uint16_t> quadIndices(kMaxBatchVertices / 4 * 6);
    for (std::size_t quad = 0; quad < kMaxBatchVertices / 4; ++quad) {
        const auto base = static_cast<uint16_t>(quad * 4);
        uint16_t* out = &quadIndices[quad * 6];
        // Vertices 1 and 2 are the shared diagonal, 0 and 3 the outer corners: quad 2 gives 8, 9,
        // 10 and 10, 9, 11. Both triangles wind the same way.
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = static_cast<uint16_t>(base + 2);
        out[4] = static_cast<uint16_t>(base + 1);
        out[5] = static_cast<uint16_t>(base + 3);
    }
    glGenBuffers(1, &quadIndexBuffer);
    bindElementBuffer(quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(uint16_t)),
                 quadIndices.data(), GL_STATIC_DRAW);
    bindElementBuffer(indexBuffer);

    // One check stands for all the setup calls above, as GL keeps an error flag until it is read.
    if (glGetError() != GL_NO_ERROR) return fail("GL error while setting up the backend");
    // Takes the framebuffer and size from the surface, so a target is set even before the first
    // beginFrame.
    bindTarget(0);
    return true;
}

void Gles3Backend::findCompressedFormats() {
    // ASTC by extension (GLES, and WebGL's WEBGL_compressed_texture_astc); ETC2 is part of
    // GLES 3.0 but an extension in WebGL 2.
    bool astc = false;
    bool etc = swizzlesTextures;  // not WebGL
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // GLES 3 lists extensions one by one through glGetStringi; a null name is passed over.
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (name == nullptr) continue;
        const std::string_view extension(name);
        if (extension.find("texture_compression_astc_ldr") != std::string_view::npos ||
            extension.find("compressed_texture_astc") != std::string_view::npos) {
            astc = true;
        }
        if (extension.find("compressed_texture_etc") != std::string_view::npos) etc = true;
    }
    // The list is built afresh, ASTC ahead of ETC2, and then handed to the KTX code.
    // uploadCompressed shortens both when the GL refuses a format.
    compressedFormats.clear();
    if (astc) compressedFormats.push_back(CompressedFormat::Astc4x4);
    if (etc) compressedFormats.push_back(CompressedFormat::Etc2Rgba8);
    setSupportedCompressedFormats(compressedFormats);
}

// Also serves as a rebuild: programs from an earlier call are deleted first. On failure the
// program concerned stays 0 and false is returned.
bool Gles3Backend::buildStandardPrograms(std::string* error) {
    for (uint32_t* program : {&defaultProgram, &colourProgram}) {
        if (*program == 0) continue;
        // GL may give the freed name to the next program. A shadow copy that still held it would
        // make useProgram skip the glUseProgram call the new program needs.
        if (boundProgram == *program) boundProgram = 0;
        glDeleteProgram(*program);
        programs.erase(*program);
        *program = 0;
    }
    std::string message;
    defaultProgram = buildProgram(kSpriteVertexShader, kSpriteFragmentShader, &message);
    if (defaultProgram == 0) {
        if (error) *error = "the standard sprite program failed: " + message;
        return false;
    }
    colourProgram = buildProgram(kSpriteVertexShader, kColourFragmentShader, &message);
    if (colourProgram == 0) {
        if (error) *error = "the colour program failed: " + message;
        return false;
    }
    return true;
}

void Gles3Backend::setOverdrawView(bool on) {
    if (on == overdrawView) return;
    // Must come before the rebuild, because buildProgram reads the flag to choose the fragment
    // shader.
    overdrawView = on;
    stateKnown = false;
    std::string message;
    if (!buildStandardPrograms(&message)) androidLog(LogPriority::Error, kLogTag, message);
}

Gles3Backend::~Gles3Backend() {
    // Comes before the early return below, so it happens even when the context can no longer be
    // made current.
    forgetBackendResources(*this);
    if (!surface || !surface->makeCurrent()) return;
    releaseMeshResources();
    // Covers the standard programs and those of createProgram alike, since buildProgram enters
    // each one here; sharedPrograms holds just their names.
    for (auto& [name, program] : programs) glDeleteProgram(name);
    for (auto& [framebuffer, target] : targets) {
        glDeleteFramebuffers(1, &framebuffer);
        if (target.depthStencil) glDeleteRenderbuffers(1, &target.depthStencil);
    }
    for (GLuint sampler : samplers) {
        // Samplers are made on first use, so a zero entry is a combination that no draw asked for.
        if (sampler) glDeleteSamplers(1, &sampler);
    }
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteBuffers(1, &quadIndexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    // Textures uploaded for Texture2D objects go with the context, which the surface
    // destroys next; their stale handles are recognised as foreign by later backends.
}

// The serial fills the upper 32 bits and the GL name the lower: serial 2 and name 7 make
// 0x0000000200000007. Name 0 stays the handle 0, so "none" looks the same in all backends.
uint64_t Gles3Backend::makeHandle(uint32_t glName) const {
    return glName == 0 ? 0 : (uint64_t{serial} << 32) | glName;
}

// Gives 0 for a handle of another backend. GL names are small numbers that a new context hands out
// again, so name 7 of serial 2 must not be taken for name 7 of serial 3.
uint32_t Gles3Backend::glNameOf(uint64_t handle) const {
    if ((handle >> 32) != serial) return 0;
    return static_cast<uint32_t>(handle & 0xffffffffu);
}

void Gles3Backend::beginFrame(int widthPixels, int heightPixels) {
    surface->makeCurrent();
    // The frame is at least 1x1, even when the window reports a size of zero.
    surface->resizeFrame(std::max(widthPixels, 1), std::max(heightPixels, 1));
    // Something outside the backend may have touched GL between frames; set all again.
    stateKnown = false;
    // Uniform values are part of the program object, so they too may have been changed; the next
    // `set` sends them whatever was held before.
    for (auto& [name, program] : programs) program->forgetValues();
    glBindVertexArray(vertexArray);
    // Bound directly and not through bindElementBuffer, which would skip the call if the shadow
    // copy happened to match.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    boundElementBuffer = indexBuffer;
    bindTarget(0);
}

void Gles3Backend::endFrame() {
    // The callback then finds the frame bound, with targetWidth and targetHeight to match, even if
    // the last draws went to a render target. It runs before `present` because a window's back
    // buffer has no defined content after a swap.
    bindTarget(0);
    if (beforePresent) beforePresent();
    surface->present();
}

// Just stored: it takes effect when bindTarget next selects the frame, as beginFrame does.
void Gles3Backend::setFrameViewport(const Rect& pixels) { frameViewport = pixels; }

// Binds a render target, or the frame for 0, and sets the viewport and scissor to go with it. With
// asserts off, an unknown handle falls back to the frame. Render targets are covered whole;
// frameViewport applies to the frame alone.
void Gles3Backend::bindTarget(uint64_t target) {
    GLuint framebuffer = surface->getFrameFramebuffer();
    int width = surface->getFrameWidth();
    int height = surface->getFrameHeight();
    bool frame = true;
    if (target != 0) {
        auto found = targets.find(glNameOf(target));
        assert(found != targets.end() && "bindTarget: not a target of this backend");
        if (found != targets.end()) {
            framebuffer = found->first;
            width = found->second.width;
            height = found->second.height;
            frame = false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // createTarget binds its own framebuffer for a moment and uses this to return to the current
    // one.
    currentFramebuffer = framebuffer;
    drawingToFrame = frame;
    targetWidth = width;
    targetHeight = height;

    const Rect& v = frameViewport;
    // Written as "not greater than zero", so an empty rectangle, a negative one or one with NaN in
    // its size selects the whole frame too.
    const bool whole = !frame || !(v.size.width > 0.0f && v.size.height > 0.0f) ||
                       (v.origin.x == 0.0f && v.origin.y == 0.0f && v.size.width == float(width) &&
                        v.size.height == float(height));
    // Cleared ahead of the early return, or toFrame would go on applying the correction of an
    // earlier rectangle.
    frameCorrected = false;
    if (whole) {
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // GL viewports have whole-pixel edges: take the smallest one around the asked
    // rectangle and correct clip space so that -1 and 1 land on its exact edges.
    const double x0 = std::floor(double(v.origin.x));
    const double y0 = std::floor(double(v.origin.y));
    // At least one pixel wide, which keeps the divisions by glWidth below away from zero; the same
    // goes for the height.
    const double x1 = std::max(std::ceil(double(v.origin.x) + v.size.width), x0 + 1.0);
    const double y1 = std::max(std::ceil(double(v.origin.y) + v.size.height), y0 + 1.0);
    const double glWidth = x1 - x0;
    const double glHeight = y1 - y0;
    glViewport(GLint(x0), GLint(y0), GLsizei(glWidth), GLsizei(glHeight));
    frameCorrection = glm::mat4(1.0f);
    // With x 10.5 and width 99.5, the viewport runs from 10 to 110, so glWidth is 100, the scale
    // 0.995 and the shift (1 + 99.5) / 100 - 1 = 0.005. Clip -1 becomes -0.99, which is pixel
    // 10.5, and clip 1 stays 1, which is pixel 110.
    frameCorrection[0][0] = float(v.size.width / glWidth);
    frameCorrection[1][1] = float(v.size.height / glHeight);
    frameCorrection[3][0] = float((2.0 * (v.origin.x - x0) + v.size.width) / glWidth - 1.0);
    frameCorrection[3][1] = float((2.0 * (v.origin.y - y0) + v.size.height) / glHeight - 1.0);
    // A rectangle on whole pixels gives scale 1 and shift 0, and toFrame can then skip the
    // multiplication.
    frameCorrected = frameCorrection != glm::mat4(1.0f);
    // Pixels whose centres lie inside the rectangle, within the frame: nothing drawn
    // (wide lines included) reaches the border.
    const auto left = static_cast<GLint>(std::clamp(std::lround(v.origin.x), 0L, long(width)));
    const auto bottom = static_cast<GLint>(std::clamp(std::lround(v.origin.y), 0L, long(height)));
    // The lower bound is `left`, not 0, so the width passed to glScissor cannot be negative, which
    // GL would reject. A rectangle wholly outside the frame gives an empty scissor.
    const auto right = static_cast<GLint>(std::clamp(std::lround(v.origin.x + v.size.width), long(left), long(width)));
    const auto top = static_cast<GLint>(std::clamp(std::lround(v.origin.y + v.size.height), long(bottom), long(height)));
    glScissor(left, bottom, right - left, top - bottom);
    glEnable(GL_SCISSOR_TEST);
}

void Gles3Backend::clear(Color4F color, bool clearColor, bool clearDepthStencil) {
    // The whole target, border included: the scissor is set aside for the clear.
    GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    if (scissored) glDisable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    if (clearColor) {
        // glClear obeys the write masks, so they are opened first; the depth and stencil masks
        // below for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The overdraw view adds up what is drawn, so it has to start from black whatever colour
        // the scene asked for.
        if (overdrawView) color = Color4F{0.0f, 0.0f, 0.0f, 1.0f};
        glClearColor(color.r, color.g, color.b, color.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepthStencil) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xff);
        glClearDepthf(1.0f);
        glClearStencil(0);
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    if (scissored) glEnable(GL_SCISSOR_TEST);
}

// Reads out the pending error flags and tells whether one was GL_OUT_OF_MEMORY. Other errors are
// dropped, so callers that care about them must look first. `reported` belongs to the caller and
// limits the log to one line per flag.
bool Gles3Backend::outOfMemory(bool& reported, std::string_view what) {
    bool failed = false;
    for (int i = 0; i < 8; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        if (error == GL_OUT_OF_MEMORY) failed = true;
    }
    if (failed && !reported) {
        reported = true;
        androidLog(LogPriority::Error, kLogTag,
                   formatString("out of GPU memory for %s; what does not fit is not drawn", what));
    }
    return failed;
}

// Returns the GL name of a texture, uploading it when this context has none, or 0 when it cannot
// be drawn. An upload leaves the texture bound and records that in boundTexture. The steps go from
// cheap to costly: existing name, remembered failure, decoding the file, upload.
uint32_t Gles3Backend::textureFor(Texture2D* texture) {
    const uint32_t existing = glNameOf(texture->getBackendHandle());
    if (existing) {
        // Textures that change after upload, row by row, are brought up to date here, just before
        // use.
        if (texture->hasChangedRows()) uploadChangedRows(*texture, existing);
        return existing;
    }
    // Out of memory is remembered by serial: this context does not decode and upload the file
    // again at each draw, while a new one gets a fresh try.
    if (texture->didUploadFailIn(serial)) return 0;
    // A texture that gave up its CPU copy (uploaded in an earlier context) decodes its
    // file again.
    if (!texture->reloadImage()) return 0;
    if (texture->isCompressed()) {
        if (const uint32_t name = uploadCompressed(*texture)) return name;
        // Refused (a GL that names the format but takes no such texture): its image file
        // instead, and no more of this format from now on.
        if (texture->didUploadFailIn(serial) || !texture->fallBackToImage()) return 0;
    }
    const Image& image = texture->getImage();
    // With fewer bytes than the size promises, glTexImage2D would read past the end of the vector.
    if (image.empty() || image.pixels.size() < image.byteSize()) {
        return 0;
    }
    if (image.width > maxTextureSize || image.height > maxTextureSize) {
        // insert().second is true just the first time a path is seen, so a texture drawn each
        // frame logs once.
        if (reportedOversize.insert(texture->getPath()).second) {
            androidLog(LogPriority::Error, kLogTag,
                       formatString("texture %s is %dx%d, larger than the GPU's %d",
                                    texture->getPath(), image.width, image.height,
                                    maxTextureSize));
        }
        return 0;
    }
    // At most one of the two is true for a one-byte image: `coverage` keeps it as R8 and swizzles
    // on sampling, `widened` sends it as RGBA8.
    const bool coverage = image.format == PixelFormat::R8 && swizzlesTextures;
    const bool widened = image.format == PixelFormat::R8 && !swizzlesTextures;
    const std::vector<uint8_t> wide = widened ? widenCoverage(image.pixels.data(), image.pixels.size()) : std::vector<uint8_t>();
    clearErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
    // Level 0 is all there is. With GL's initial maximum level, a sampler that asks for mipmaps
    // would find the texture incomplete and read black; buildMipmaps raises the limit when it
    // makes the chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (coverage) {
        // One byte of coverage read as premultiplied white: (c, c, c, c).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, image.width, image.height, 0,
                 coverage ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, widened ? wide.data() : image.pixels.data());
    if (outOfMemory(reportedTextureMemory, "textures")) {
        glDeleteTextures(1, &name);
        // Deleting a bound texture unbinds it, and GL may give its name out again, so the shadow
        // copy must not keep it.
        boundTexture = 0;
        texture->markUploadFailed(serial);
        return 0;
    }
    texture->setBackendHandle(makeHandle(name));
    // A widened image is counted with the four bytes a pixel takes on the GPU, not the one it
    // takes in memory.
    texture->setGpuBytes(textureBytes(image.width, image.height, widened ? PixelFormat::RGBA8 : image.format, false));
    texture->clearChangedRows();
    // The file (or the image source) gives the pixels again when a new context needs them.
    if (texture->canReloadImage()) texture->dropImage();
    return name;
}

// Uploads the block-compressed levels. A return of 0 has two meanings that textureFor tells apart
// by the failure mark: marked, the texture is given up in this context; unmarked, its image file
// is tried instead.
uint32_t Gles3Backend::uploadCompressed(Texture2D& texture) {
    const CompressedImage& image = texture.getCompressedImage();
    const bool supported = std::find(compressedFormats.begin(), compressedFormats.end(), image.format) != compressedFormats.end();
    if (image.empty() || !supported) return 0;  // the image file may serve
    if (image.width > maxTextureSize || image.height > maxTextureSize) {
        if (reportedOversize.insert(texture.getCompressedFile()).second) {
            androidLog(LogPriority::Error, kLogTag,
                       formatString("texture %s is %dx%d, larger than the GPU's %d", texture.getCompressedFile(), image.width,
                                    image.height, maxTextureSize));
        }
        // The mark stops textureFor from turning to the image file.
        texture.markUploadFailed(serial);
        return 0;
    }
    clearErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
    // The chain as the file has it: a sampler that asks for mipmaps uses what is there.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(image.levels.size()) - 1);
    // Sides halve from level to level, rounding down but not below 1: 100x60, 50x30, 25x15, 12x7,
    // 6x3, 3x1, 1x1. The driver checks the byte count of a level against these sizes.
    int width = image.width;
    int height = image.height;
    for (std::size_t level = 0; level < image.levels.size(); ++level) {
        // The values of CompressedFormat are passed to GL as its internal format, so a new
        // enumerator must carry the GL number.
        glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), GLenum(image.format), width, height, 0,
                               GLsizei(image.levels[level].size()), image.levels[level].data());
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    const GLenum failed = glGetError();
    if (failed != GL_NO_ERROR) {
        if (failed == GL_OUT_OF_MEMORY) {
            outOfMemory(reportedTextureMemory, "textures");
            glDeleteTextures(1, &name);
            boundTexture = 0;
            // Lack of memory says nothing against the format, so it stays in the list; the mark
            // keeps textureFor from trying the usually larger uncompressed image.
            texture.markUploadFailed(serial);
            return 0;
        }
        androidLog(LogPriority::Error, kLogTag,
                   formatString("texture %s was refused by the GL (0x%x); compressed textures of its format are "
                                "not used from now on",
                                texture.getCompressedFile(), unsigned(failed)));
        // Both this backend's list and the shared one are shortened, so later lookups stop
        // offering the format.
        std::erase(compressedFormats, image.format);
        setSupportedCompressedFormats(compressedFormats);
        glDeleteTextures(1, &name);
        boundTexture = 0;
        return 0;
    }
    texture.setBackendHandle(makeHandle(name));
    texture.setGpuBytes(image.byteSize());
    // No chain is made from compressed levels: what the file holds is all there is.
    texture.setHasMipmaps(true);
    if (texture.canReloadImage()) texture.dropImage();
    return name;
}

// Sends the rows from getChangedRowsBegin up to, but not including, getChangedRowsEnd into the
// existing storage. The image must still have the uploaded width and all its bytes; otherwise
// nothing is sent.
void Gles3Backend::uploadChangedRows(Texture2D& texture, uint32_t name) {
    const Image& image = texture.getImage();
    const int begin = texture.getChangedRowsBegin();
    const int end = std::min(texture.getChangedRowsEnd(), image.height);
    // Cleared before the checks, so an update that cannot be applied is dropped and not tried
    // again at the next draw.
    texture.clearChangedRows();
    if (image.empty() || end <= begin || image.width != texture.getPixelsWide() ||
        image.pixels.size() < image.byteSize()) {
        return;
    }
    const bool coverage = image.format == PixelFormat::R8 && swizzlesTextures;
    const bool widened = image.format == PixelFormat::R8 && !swizzlesTextures;
    const std::size_t rowBytes = std::size_t(image.width) * std::size_t(Image::bytesPerPixel(image.format));
    // Points at the first changed row: for a 256 pixel wide coverage image and begin 10, that is
    // byte 2560.
    const uint8_t* rows = image.pixels.data() + rowBytes * std::size_t(begin);
    const std::vector<uint8_t> wide =
        widened ? widenCoverage(rows, rowBytes * std::size_t(end - begin)) : std::vector<uint8_t>();
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
    // Row 0 of the texture is the image's top row.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, begin, image.width, end - begin, coverage ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, widened ? wide.data() : rows);
    // Smaller levels are not updated by glTexSubImage2D and would go on showing the old rows at a
    // distance.
    if (texture.hasMipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
}

void Gles3Backend::buildMipmaps(Texture2D& texture, uint32_t name) {
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
    clearErrors();
    // Has to come before glGenerateMipmap, which makes no level above this limit; uploads leave it
    // at 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Marked either way: a chain that did not fit is not tried every frame, and the
    // texture still draws from its full-size level.
    texture.setHasMipmaps(true);
    if (outOfMemory(reportedTextureMemory, "mipmaps")) {
        // Back to the base level alone, so that a sampler with a mipmap filter still finds the
        // texture complete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return;
    }
    texture.setGpuBytes(textureBytes(texture.getPixelsWide(), texture.getPixelsHigh(), texture.getFormat(), true));
}

// Does the upload ahead of the first draw; a failure shows up there again as a zero name, so the
// result is not needed.
void Gles3Backend::prepareTexture(Texture2D& texture) { textureFor(&texture); }

// Handles of earlier contexts give name 0 and are ignored: the same number may now belong to
// another texture here.
void Gles3Backend::releaseTexture(uint64_t handle) {
    GLuint name = glNameOf(handle);
    if (name == 0) return;
    if (boundTexture == name) boundTexture = 0;
    glDeleteTextures(1, &name);
}

uint32_t Gles3Backend::samplerFor(const SamplerSettings& settings) {
    // Reads the settings as digits, two values for each filter and three each for wrapS, wrapT and
    // mipmaps, 108 combinations in all. Values 1, 0, 2, 1, 0 give 2, then 8, 25 and 75. A new enum
    // value needs new factors, or two settings would share a sampler.
    const std::size_t index =
        (((std::size_t(settings.minFilter) * 2 + std::size_t(settings.magFilter)) * 3 + std::size_t(settings.wrapS)) * 3 +
         std::size_t(settings.wrapT)) * 3 + std::size_t(settings.mipmaps);
    assert(index < samplers.size());
    GLuint& sampler = samplers[index];
    if (sampler == 0) {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, glMinFilter(settings.minFilter, settings.mipmaps));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, glFilter(settings.magFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap(settings.wrapS));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap(settings.wrapT));
    }
    return sampler;
}

// Compiles, links and registers a program, and returns its GL name or 0 with the stage and
// driver's message in `error`. The result is not yet shared or counted; createProgram adds that.
uint32_t Gles3Backend::buildProgram(std::string_view vertexSource, std::string_view fragmentSource,
                                    std::string* error) {
    std::string message;
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, message);
    if (vertex == 0) {
        if (error) *error = "vertex shader: " + message;
        return 0;
    }
    // In the overdraw view, the caller's fragment shader is replaced, for the standard programs
    // and for any created while it is on.
    GLuint fragment =
        compileShader(GL_FRAGMENT_SHADER, overdrawView ? kOverdrawFragmentShader : fragmentSource, message);
    if (fragment == 0) {
        glDeleteShader(vertex);
        if (error) *error = "fragment shader: " + message;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute locations take effect at link time, so these calls must stay ahead of
    // glLinkProgram.
    glBindAttribLocation(program, kPositionAttribute, "a_position");
    glBindAttribLocation(program, kColorAttribute, "a_color");
    glBindAttribLocation(program, kTexCoordAttribute, "a_texCoord");
    glLinkProgram(program);
    // The program keeps what it needs: GL holds a deleted shader for as long as it is attached, so
    // this leaves no shader behind when the program goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        if (error) *error = "link: " + programLog(program);
        glDeleteProgram(program);
        return 0;
    }

    // Meshes stream their joint palette into one buffer binding, whatever the program.
    const GLuint joints = glGetUniformBlockIndex(program, "Joints");
    if (joints != GL_INVALID_INDEX) glUniformBlockBinding(program, joints, kJointBlockBinding);
    const GLint textureLocation = glGetUniformLocation(program, "u_texture");
    if (textureLocation >= 0) {
        // glUniform1i writes to the current program, so this one is made current for a moment and
        // the recorded one put back, which keeps boundProgram true. Unit 0 is the one `draw` binds
        // its textures to.
        glUseProgram(program);
        glUniform1i(textureLocation, 0);
        glUseProgram(boundProgram);
    }
    programs.emplace(program, std::make_unique<GlProgram>(program));
    return program;
}

// Programs with the same two sources are shared and counted: a second request returns the same
// handle and makes the count 2, so each successful call needs one releaseProgram.
uint64_t Gles3Backend::createProgram(std::string_view vertexSource,
                                     std::string_view fragmentSource, std::string* error) {
    const uint64_t key = std::hash<std::string_view>{}(vertexSource) * 31u + std::hash<std::string_view>{}(fragmentSource);
    const auto [first, last] = sharedPrograms.equal_range(key);
    for (auto it = first; it != last; ++it) {
        SharedProgram& shared = it->second;
        // Different sources can have the same key, so the full texts are compared before a program
        // is shared.
        if (shared.vertexSource == vertexSource && shared.fragmentSource == fragmentSource) {
            ++shared.references;
            return makeHandle(shared.name);
        }
    }
    std::string message;
    const GLuint program = buildProgram(vertexSource, fragmentSource, &message);
    if (program == 0) {
        androidLog(LogPriority::Error, kLogTag, "shader program failed: " + message);
        if (error) *error = std::move(message);
        return 0;
    }
    sharedPrograms.emplace(key, SharedProgram{std::string(vertexSource), std::string(fragmentSource), program, 1});
    return makeHandle(program);
}

void Gles3Backend::releaseProgram(uint64_t program) {
    const GLuint name = glNameOf(program);
    // The standard programs are needed as fallbacks for as long as the backend lives, and are not
    // released through here.
    if (name == 0 || name == defaultProgram || name == colourProgram) return;
    for (auto it = sharedPrograms.begin(); it != sharedPrograms.end(); ++it) {
        if (it->second.name != name) continue;
        // Other users remain, so the GL program stays; the last release goes on to delete it.
        if (--it->second.references > 0) return;
        sharedPrograms.erase(it);
        break;
    }
    auto found = programs.find(name);
    if (found == programs.end()) return;
    if (boundProgram == name) {
        // GL puts off deleting a program that is current, so it is taken out of use first, and the
        // shadow copy with it.
        glUseProgram(0);
        boundProgram = 0;
    }
    glDeleteProgram(name);
    programs.erase(found);
}

GlProgram& Gles3Backend::programFor(uint64_t handle) {
    const GLuint name = glNameOf(handle);
    if (name != 0) {
        auto found = programs.find(name);
        assert(found != programs.end() && "draw: program was released");
        if (found != programs.end()) return *found->second;
    }
    // 0, or a program of an earlier backend that was not rebuilt: the standard one.
    return *programs.at(defaultProgram);
}

// Makes a framebuffer that draws into `colour`, with a depth and stencil buffer if asked, and
// returns its handle or 0. The texture's own storage is used when it has some; otherwise empty
// storage is made here.
uint64_t Gles3Backend::createTarget(Texture2D& colour, bool depthStencil) {
    const int width = colour.getPixelsWide();
    const int height = colour.getPixelsHigh();
    if (width <= 0 || height <= 0 || width > maxTextureSize || height > maxTextureSize) {
        androidLog(LogPriority::Error, kLogTag,
                   formatString("render target of %dx%d refused", width, height));
        return 0;
    }
    GLuint texture = textureFor(&colour);
    // Remembers who made the texture: on failure, one that existed before must survive, as its
    // owner still holds the handle.
    const bool newTexture = texture == 0;
    clearErrors();
    if (newTexture) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // A null pointer reserves storage without filling it, so the content is undefined until
        // the target is cleared or drawn over.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }

    TargetInfo info;
    info.texture = texture;
    info.width = width;
    info.height = height;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (depthStencil) {
        glGenRenderbuffers(1, &info.depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, info.depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  info.depthStencil);
    }
    const bool noMemory = outOfMemory(reportedTextureMemory, "render targets");
    // The memory error stands in for the status as a value other than GL_FRAMEBUFFER_COMPLETE; it
    // has been logged already, so the branch below stays quiet.
    const GLenum status = noMemory ? GLenum(GL_OUT_OF_MEMORY) : glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Making a target in the middle of a pass must not redirect the draws that follow.
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (!noMemory) {
            androidLog(LogPriority::Error, kLogTag,
                       formatString("render target of %dx%d incomplete (status 0x%x)", width, height,
                                    static_cast<unsigned>(status)));
        }
        glDeleteFramebuffers(1, &framebuffer);
        if (info.depthStencil) glDeleteRenderbuffers(1, &info.depthStencil);
        if (newTexture) glDeleteTextures(1, &texture);
        boundTexture = 0;
        return 0;
    }
    if (newTexture) colour.setBackendHandle(makeHandle(texture));
    // Depth and stencil take four bytes per pixel, like the colour: 1024x512 counts 2097152 bytes
    // for the colour and as much again for them.
    colour.setGpuBytes(textureBytes(width, height, PixelFormat::RGBA8, false) +
                       (info.depthStencil ? std::size_t(width) * std::size_t(height) * 4 : 0));
    targets.emplace(framebuffer, info);
    return makeHandle(framebuffer);
}

// Frees the framebuffer and its depth buffer; the colour texture belongs to the Texture2D and
// stays. Unknown and foreign handles are ignored.
void Gles3Backend::releaseTarget(uint64_t target) {
    auto found = targets.find(glNameOf(target));
    if (found == targets.end()) return;
    GLuint framebuffer = found->first;
    if (found->second.depthStencil) glDeleteRenderbuffers(1, &found->second.depthStencil);
    targets.erase(found);
    // Deleting the bound framebuffer makes GL fall back to framebuffer 0, which is not where an
    // offscreen frame lives, so bindTarget(0) selects the frame again.
    const bool wasCurrent = currentFramebuffer == framebuffer;
    glDeleteFramebuffers(1, &framebuffer);
    if (wasCurrent) bindTarget(0);
}

void Gles3Backend::applyBlend(BlendFunc blend) {
    // Additive blending makes brightness grow with the number of layers on a pixel, so a batch's
    // own blend is overridden.
    if (overdrawView) blend = BlendFunc::additive();
    if (stateKnown && blend == boundBlend) return;
    glBlendFunc(glBlendFactor(blend.src), glBlendFactor(blend.dst));
    boundBlend = blend;
}

void Gles3Backend::applyDepthTest(bool enabled) {
    if (stateKnown && enabled == boundDepthTest) return;
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so of two surfaces at the same depth the one drawn later shows.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    boundDepthTest = enabled;
}

// Skips a bind that would change nothing. GL keeps this binding in the vertex array object, so the
// shadow copy speaks for `vertexArray` and holds while that one is bound.
void Gles3Backend::bindElementBuffer(uint32_t buffer) {
    if (boundElementBuffer == buffer) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    boundElementBuffer = buffer;
}

void Gles3Backend::useProgram(GlProgram& program, const DrawBatch& batch) {
    if (!stateKnown || boundProgram != program.getName()) {
        glUseProgram(program.getName());
        boundProgram = program.getName();
    }
    const glm::mat4 mvp = toFrame(batch.viewProjection);
    // GlProgram compares with what the program holds, so batches with the same matrix send it
    // once. Setting uniforms has to follow glUseProgram, as GL writes them to the current program.
    program.set(GlProgram::Standard::MvpMatrix, 16, &mvp[0][0]);
    if (!batch.uniforms) return;
    for (const UniformValue& uniform : *batch.uniforms) program.set(uniform);
}

glm::mat4 Gles3Backend::toFrame(const glm::mat4& viewProjection) const {
    // The correction goes on the left, after projection, so its shift is scaled by w and holds for
    // perspective views too. Render targets have whole-pixel viewports and need none.
    return drawingToFrame && frameCorrected ? frameCorrection * viewProjection : viewProjection;
}

// Copies a batch into the streaming buffers and gives the byte offsets where its vertices and
// indices begin. False means that GPU memory ran out and the batch must not be drawn.
bool Gles3Backend::stream(const DrawBatch& batch, std::size_t& vertexOffset,
                          std::size_t& indexOffset) {
    // Append into the current buffer storage without waiting for the GPU; when a buffer
    // is full, orphan it (the driver hands out fresh storage while the old one drains)
    // and start again at its beginning.
    bool fits = true;
    auto append = [this, &fits](GLenum kind, std::size_t& capacity, std::size_t& used, const void* data,
                                std::size_t bytes) -> std::size_t {
        if (bytes > capacity || used + bytes > capacity) {
            // With 1048576 bytes and 1040000 used, a batch of 9600 does not fit, so storage of the
            // same size is asked for and filled from 0. A batch of 1200000 exceeds the whole
            // buffer and doubles it to 2097152.
            const std::size_t wanted = bytes > capacity ? std::max(capacity * 2, bytes) : capacity;
            clearErrors();
            glBufferData(kind, static_cast<GLsizeiptr>(wanted), nullptr, GL_STREAM_DRAW);
            used = 0;
            if (outOfMemory(reportedBufferMemory, "vertex buffers")) {
                // Nothing is known of the storage now: the next batch allocates again.
                capacity = 0;
                fits = false;
                return 0;
            }
            capacity = wanted;
        }
        const std::size_t offset = used;
        // GL does not wait for earlier draws here. That works because a range is written once and
        // `used` returns to 0 only with new storage; writing over a used range would disturb draws
        // still in flight.
        void* mapped = glMapBufferRange(kind, static_cast<GLintptr>(offset),
                                        static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                            GL_MAP_UNSYNCHRONIZED_BIT);
        bool written = false;
        if (mapped) {
            std::memcpy(mapped, data, bytes);
            // glUnmapBuffer may report that the content was lost while mapped; the data is then
            // sent again by glBufferSubData, as it is when mapping fails.
            written = glUnmapBuffer(kind) == GL_TRUE;
        }
        if (!written) {
            glBufferSubData(kind, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                            data);
        }
        // Keep every block 4-byte aligned for the next vertex or index run.
        used = offset + ((bytes + 3) & ~std::size_t(3));
        return offset;
    };
    vertexOffset = append(GL_ARRAY_BUFFER, vertexCapacity, vertexUsed, batch.vertices,
                          batch.vertexCount * sizeof(Vertex));
    if (!fits) return false;
    if (batch.quadIndices) {
        // The fixed quad pattern is already in quadIndexBuffer and starts at 0, so a quad batch
        // streams its vertices alone.
        indexOffset = 0;
        return true;
    }
    // `append` writes to whatever is bound to the target, and after a quad batch that is the fixed
    // quad buffer, which must not be overwritten.
    bindElementBuffer(indexBuffer);
    indexOffset = append(GL_ELEMENT_ARRAY_BUFFER, indexCapacity, indexUsed, batch.indices,
                         batch.indexCount * sizeof(uint16_t));
    return fits;
}

// Draws one batch into the current target. Empty batches are ignored, and one whose texture or
// buffer space cannot be had is left out without stopping the frame.
void Gles3Backend::draw(const DrawBatch& batch) {
    if (!batch.vertices || !batch.indices || batch.vertexCount == 0 || batch.indexCount == 0) {
        return;
    }
    assert(batch.vertexCount <= kMaxBatchVertices && "a batch addresses at most 65536 vertices");
#ifndef NDEBUG
    // An index past the batch would read vertices of another batch in the shared buffer, which
    // shows as stray triangles and not as a GL error.
    for (std::size_t i = 0; i < batch.indexCount; ++i) {
        assert(batch.indices[i] < batch.vertexCount && "index past the batch's vertices");
    }
#endif
    // Three quads are 12 vertices and 18 indices. Other counts do not match the fixed pattern,
    // which is used in place of the batch's own indices.
    if (batch.quadIndices && (batch.vertexCount % 4 != 0 || batch.indexCount != batch.vertexCount / 4 * 6)) {
        assert(false && "a quad batch has six indices for every four vertices");
        return;
    }

    // Plain colour with the standard program samples nothing.
    const bool plainColour = !batch.texture && glNameOf(batch.program) == 0;
    GLuint texture = whiteTexture;
    GLuint sampler = 0;
    if (plainColour) {
        // The bound texture and sampler stay as they are.
    } else if (batch.texture) {
        texture = textureFor(batch.texture);
        if (texture == 0) return;  // nothing to sample: skip quietly
        // A copy, so the clamping below applies to this batch and leaves the texture's own
        // settings alone.
        SamplerSettings settings = batch.texture->getSampler();
        if (batch.clampS) settings.wrapS = TextureWrap::Clamp;
        if (batch.clampT) settings.wrapT = TextureWrap::Clamp;
        // Chains are made when a sampler first needs one, so textures drawn without mipmaps do not
        // pay the extra third of memory.
        if (settings.mipmaps != MipmapFilter::None && !batch.texture->hasMipmaps()) {
            buildMipmaps(*batch.texture, texture);
        }
        sampler = samplerFor(settings);
    } else {
        sampler = samplerFor(SamplerSettings{TextureFilter::Nearest, TextureFilter::Nearest,
                                             TextureWrap::Clamp, TextureWrap::Clamp});
    }

    if (!stateKnown) {
        glDisable(GL_DITHER);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        // Must precede the element buffer bind and the attribute pointers, which GL stores in the
        // bound vertex array. The GL_ARRAY_BUFFER binding is not part of it and is set separately.
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    }
    useProgram(plainColour ? *programs.at(colourProgram) : programFor(batch.program), batch);
    if (!plainColour && (!stateKnown || boundTexture != texture)) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
    }
    if (!plainColour && (!stateKnown || boundSampler != sampler)) {
        glBindSampler(0, sampler);
        boundSampler = sampler;
    }
    applyBlend(batch.blend);
    applyDepthTest(batch.depthTest);
    GLenum mode = GL_TRIANGLES;
    if (batch.primitive == DrawBatch::Primitive::Lines) {
        mode = GL_LINES;
        // GLES guarantees no width beyond 1, so the request is held to the range the driver gave:
        // with a range of 1 to 8, a width of 12 is drawn as 8.
        const float width = std::clamp(batch.lineWidth, lineWidthRange[0], lineWidthRange[1]);
        if (!stateKnown || width != boundLineWidth) {
            glLineWidth(width);
            boundLineWidth = width;
        }
    }
    stateKnown = true;

    std::size_t vertexOffset = 0;
    std::size_t indexOffset = 0;
    if (!stream(batch, vertexOffset, indexOffset)) return;
    bindElementBuffer(batch.quadIndices ? quadIndexBuffer : indexBuffer);
    // The batch's place in the buffer goes into the pointers, so its indices can count from 0
    // wherever it was streamed. If it starts at byte 2400, the colours are read from 2412 on, 24
    // bytes apart.
    const auto at = [vertexOffset](std::size_t field) {
        return reinterpret_cast<const void*>(vertexOffset + field);
    };
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, x)));
    // GL_TRUE normalises the bytes, so that 255 reaches the shader as 1.0.
    glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          at(offsetof(Vertex, r)));
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, u)));
    // With an element buffer bound, the last argument is a byte offset into it and not an address.
    glDrawElements(mode, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(indexOffset));
}

// Reads a rectangle of the current target as RGBA bytes, with x and y counted from the top left.
// `rgba` must hold width * height * 4 bytes. A rectangle that leaves the target is refused, not
// cut.
bool Gles3Backend::readPixels(int x, int y, int width, int height, uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > targetWidth ||
        y + height > targetHeight) {
        return false;
    }
    // GL counts rows from the bottom; the caller wants them from the top.
    glReadPixels(x, targetHeight - (y + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (glGetError() != GL_NO_ERROR) return false;
    const std::size_t rowBytes = std::size_t(width) * 4;
    // Swaps rows from the outside in, needing no second buffer: of five rows, 0 and 4 change
    // places, then 1 and 3, and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = rgba + rowBytes * top;
        std::swap_ranges(upper, upper + rowBytes, rgba + rowBytes * bottom);
    }
    return true;
}

}  // namespace engine
