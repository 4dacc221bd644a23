#include "engine/render/gles3/Gles3Backend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/BackendResources.h"
#include "engine/render/gles3/SpriteShaders.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "gles3";

// Attribute locations shared by every program, so one vertex layout serves them all.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColorAttribute = 1;
constexpr GLuint kTexCoordAttribute = 2;

// Starting sizes of the streaming buffers; they grow when a single batch needs more.
constexpr std::size_t kInitialVertexBytes = 1u << 20;
constexpr std::size_t kInitialIndexBytes = 1u << 18;

static_assert(sizeof(Vertex) == 24, "the vertex layout below assumes a packed 24-byte vertex");
static_assert(offsetof(Vertex, r) == 12 && offsetof(Vertex, u) == 16);

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

GLenum glFactor(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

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

// A GL info log folded into one line: drivers write one message per line.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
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
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        message = shaderLog(shader);
        if (message.empty()) message = "no message from the driver";
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

uint32_t nextSerial() {
    static uint32_t serial = 0;
    return ++serial;
}

}  // namespace

struct Gles3Backend::ProgramInfo {
    GLuint name = 0;
    GLint mvpLocation = -1;
    std::unordered_map<std::string, GLint, StringHash, std::equal_to<>> uniformLocations;

    GLint location(std::string_view uniform) {
        auto found = uniformLocations.find(uniform);
        if (found != uniformLocations.end()) return found->second;
        std::string key(uniform);
        const GLint where = glGetUniformLocation(name, key.c_str());
        uniformLocations.emplace(std::move(key), where);
        return where;
    }
};

std::unique_ptr<Gles3Backend> Gles3Backend::create(std::unique_ptr<GlSurface> surface,
                                                   std::string* error) {
    if (!surface) {
        if (error) *error = "no GL surface";
        return nullptr;
    }
    std::unique_ptr<Gles3Backend> backend(new Gles3Backend(std::move(surface), nextSerial()));
    if (!backend->initialise(error)) return nullptr;
    return backend;
}

Gles3Backend::Gles3Backend(std::unique_ptr<GlSurface> s, uint32_t backendSerial)
    : surface(std::move(s)), serial(backendSerial) {}

bool Gles3Backend::initialise(std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!surface->makeCurrent()) return fail("cannot make the GL context current");

    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2 || major < 3) {
        return fail(std::string("the context is not OpenGL ES 3 (") +
                    (version ? version : "no version") + ")");
    }

    std::string message;
    defaultProgram = buildProgram(kSpriteVertexShader, kSpriteFragmentShader, &message);
    if (defaultProgram == 0) return fail("the standard sprite program failed: " + message);

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineWidthRange);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE0);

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
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);

    if (glGetError() != GL_NO_ERROR) return fail("GL error while setting up the backend");
    bindTarget(0);
    return true;
}

Gles3Backend::~Gles3Backend() {
    forgetBackendResources(*this);
    if (!surface || !surface->makeCurrent()) return;
    releaseMeshResources();
    for (auto& [name, program] : programs) glDeleteProgram(name);
    for (auto& [framebuffer, target] : targets) {
        glDeleteFramebuffers(1, &framebuffer);
        if (target.depthStencil) glDeleteRenderbuffers(1, &target.depthStencil);
    }
    for (GLuint sampler : samplers) {
        if (sampler) glDeleteSamplers(1, &sampler);
    }
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    // Textures uploaded for Texture2D objects go with the context, which the surface
    // destroys next; their stale handles are recognised as foreign by later backends.
}

uint64_t Gles3Backend::makeHandle(uint32_t glName) const {
    return glName == 0 ? 0 : (uint64_t{serial} << 32) | glName;
}

uint32_t Gles3Backend::glNameOf(uint64_t handle) const {
    if ((handle >> 32) != serial) return 0;
    return static_cast<uint32_t>(handle & 0xffffffffu);
}

void Gles3Backend::beginFrame(int widthPixels, int heightPixels) {
    surface->makeCurrent();
    surface->resizeFrame(std::max(widthPixels, 1), std::max(heightPixels, 1));
    // Something outside the backend may have touched GL between frames; set all again.
    stateKnown = false;
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    bindTarget(0);
}

void Gles3Backend::endFrame() {
    bindTarget(0);
    if (beforePresent) beforePresent();
    surface->present();
}

void Gles3Backend::bindTarget(uint64_t target) {
    GLuint framebuffer = surface->getFrameFramebuffer();
    int width = surface->getFrameWidth();
    int height = surface->getFrameHeight();
    if (target != 0) {
        auto found = targets.find(glNameOf(target));
        assert(found != targets.end() && "bindTarget: not a target of this backend");
        if (found != targets.end()) {
            framebuffer = found->first;
            width = found->second.width;
            height = found->second.height;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    currentFramebuffer = framebuffer;
    targetWidth = width;
    targetHeight = height;
}

void Gles3Backend::clear(Color4F color, bool clearColor, bool clearDepthStencil) {
    GLbitfield mask = 0;
    if (clearColor) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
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
}

uint32_t Gles3Backend::textureFor(Texture2D* texture) {
    const uint32_t existing = glNameOf(texture->getBackendHandle());
    if (existing) return existing;
    const Image& image = texture->getImage();
    if (image.empty() || image.pixels.size() < std::size_t(image.width) * image.height * 4) {
        return 0;
    }
    if (image.width > maxTextureSize || image.height > maxTextureSize) {
        if (reportedOversize.insert(texture->getPath()).second) {
            androidLog(LogPriority::Error, kLogTag,
                       formatString("texture %s is %dx%d, larger than the GPU's %d",
                                    texture->getPath(), image.width, image.height,
                                    maxTextureSize));
        }
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    texture->setBackendHandle(makeHandle(name));
    return name;
}

void Gles3Backend::prepareTexture(Texture2D& texture) { textureFor(&texture); }

void Gles3Backend::releaseTexture(uint64_t handle) {
    GLuint name = glNameOf(handle);
    if (name == 0) return;
    if (boundTexture == name) boundTexture = 0;
    glDeleteTextures(1, &name);
}

uint32_t Gles3Backend::samplerFor(const SamplerSettings& settings) {
    const std::size_t index = ((std::size_t(settings.minFilter) * 2 + std::size_t(settings.magFilter)) * 3 +
                               std::size_t(settings.wrapS)) * 3 + std::size_t(settings.wrapT);
    assert(index < samplers.size());
    GLuint& sampler = samplers[index];
    if (sampler == 0) {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, glFilter(settings.minFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, glFilter(settings.magFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap(settings.wrapS));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap(settings.wrapT));
    }
    return sampler;
}

uint32_t Gles3Backend::buildProgram(std::string_view vertexSource, std::string_view fragmentSource,
                                    std::string* error) {
    std::string message;
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, message);
    if (vertex == 0) {
        if (error) *error = "vertex shader: " + message;
        return 0;
    }
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource, message);
    if (fragment == 0) {
        glDeleteShader(vertex);
        if (error) *error = "fragment shader: " + message;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, kPositionAttribute, "a_position");
    glBindAttribLocation(program, kColorAttribute, "a_color");
    glBindAttribLocation(program, kTexCoordAttribute, "a_texCoord");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        if (error) *error = "link: " + programLog(program);
        glDeleteProgram(program);
        return 0;
    }

    auto info = std::make_unique<ProgramInfo>();
    info->name = program;
    info->mvpLocation = glGetUniformLocation(program, "u_mvpMatrix");
    const GLint textureLocation = glGetUniformLocation(program, "u_texture");
    if (textureLocation >= 0) {
        glUseProgram(program);
        glUniform1i(textureLocation, 0);
        glUseProgram(boundProgram);
    }
    programs.emplace(program, std::move(info));
    return program;
}

uint64_t Gles3Backend::createProgram(std::string_view vertexSource,
                                     std::string_view fragmentSource, std::string* error) {
    std::string message;
    const GLuint program = buildProgram(vertexSource, fragmentSource, &message);
    if (program == 0) {
        androidLog(LogPriority::Error, kLogTag, "shader program failed: " + message);
        if (error) *error = std::move(message);
        return 0;
    }
    return makeHandle(program);
}

void Gles3Backend::releaseProgram(uint64_t program) {
    const GLuint name = glNameOf(program);
    if (name == 0 || name == defaultProgram) return;
    auto found = programs.find(name);
    if (found == programs.end()) return;
    if (boundProgram == name) {
        glUseProgram(0);
        boundProgram = 0;
    }
    glDeleteProgram(name);
    programs.erase(found);
}

Gles3Backend::ProgramInfo& Gles3Backend::programFor(uint64_t handle) {
    const GLuint name = glNameOf(handle);
    if (name != 0) {
        auto found = programs.find(name);
        assert(found != programs.end() && "draw: program was released");
        if (found != programs.end()) return *found->second;
    }
    // 0, or a program of an earlier backend that was not rebuilt: the standard one.
    return *programs.at(defaultProgram);
}

uint64_t Gles3Backend::createTarget(Texture2D& colour, bool depthStencil) {
    const int width = colour.getPixelsWide();
    const int height = colour.getPixelsHigh();
    if (width <= 0 || height <= 0 || width > maxTextureSize || height > maxTextureSize) {
        androidLog(LogPriority::Error, kLogTag,
                   formatString("render target of %dx%d refused", width, height));
        return 0;
    }
    GLuint texture = textureFor(&colour);
    const bool newTexture = texture == 0;
    if (newTexture) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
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
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        androidLog(LogPriority::Error, kLogTag,
                   formatString("render target of %dx%d incomplete (status 0x%x)", width, height,
                                static_cast<unsigned>(status)));
        glDeleteFramebuffers(1, &framebuffer);
        if (info.depthStencil) glDeleteRenderbuffers(1, &info.depthStencil);
        if (newTexture) glDeleteTextures(1, &texture);
        boundTexture = 0;
        return 0;
    }
    if (newTexture) colour.setBackendHandle(makeHandle(texture));
    targets.emplace(framebuffer, info);
    return makeHandle(framebuffer);
}

void Gles3Backend::releaseTarget(uint64_t target) {
    auto found = targets.find(glNameOf(target));
    if (found == targets.end()) return;
    GLuint framebuffer = found->first;
    if (found->second.depthStencil) glDeleteRenderbuffers(1, &found->second.depthStencil);
    targets.erase(found);
    const bool wasCurrent = currentFramebuffer == framebuffer;
    glDeleteFramebuffers(1, &framebuffer);
    if (wasCurrent) bindTarget(0);
}

void Gles3Backend::applyBlend(BlendFunc blend) {
    if (stateKnown && blend == boundBlend) return;
    glBlendFunc(glFactor(blend.src), glFactor(blend.dst));
    boundBlend = blend;
}

void Gles3Backend::applyDepthTest(bool enabled) {
    if (stateKnown && enabled == boundDepthTest) return;
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    boundDepthTest = enabled;
}

void Gles3Backend::useProgram(ProgramInfo& program, const DrawBatch& batch) {
    if (!stateKnown || boundProgram != program.name) {
        glUseProgram(program.name);
        boundProgram = program.name;
    }
    if (program.mvpLocation >= 0) {
        glUniformMatrix4fv(program.mvpLocation, 1, GL_FALSE, &batch.viewProjection[0][0]);
    }
    if (!batch.uniforms) return;
    for (const UniformValue& uniform : *batch.uniforms) {
        const GLint where = program.location(uniform.name);
        if (where < 0) continue;
        switch (uniform.components) {
        case 1: glUniform1fv(where, 1, uniform.values); break;
        case 2: glUniform2fv(where, 1, uniform.values); break;
        case 3: glUniform3fv(where, 1, uniform.values); break;
        case 4: glUniform4fv(where, 1, uniform.values); break;
        case 16: glUniformMatrix4fv(where, 1, GL_FALSE, uniform.values); break;
        default: assert(false && "uniform with an unsupported number of components"); break;
        }
    }
}

void Gles3Backend::stream(const DrawBatch& batch, std::size_t& vertexOffset,
                          std::size_t& indexOffset) {
    // Append into the current buffer storage without waiting for the GPU; when a buffer
    // is full, orphan it (the driver hands out fresh storage while the old one drains)
    // and start again at its beginning.
    auto append = [](GLenum kind, std::size_t& capacity, std::size_t& used, const void* data,
                     std::size_t bytes) {
        if (bytes > capacity) {
            capacity = std::max(capacity * 2, bytes);
            glBufferData(kind, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
            used = 0;
        } else if (used + bytes > capacity) {
            glBufferData(kind, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
            used = 0;
        }
        const std::size_t offset = used;
        void* mapped = glMapBufferRange(kind, static_cast<GLintptr>(offset),
                                        static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                            GL_MAP_UNSYNCHRONIZED_BIT);
        bool written = false;
        if (mapped) {
            std::memcpy(mapped, data, bytes);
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
    indexOffset = append(GL_ELEMENT_ARRAY_BUFFER, indexCapacity, indexUsed, batch.indices,
                         batch.indexCount * sizeof(uint16_t));
}

void Gles3Backend::draw(const DrawBatch& batch) {
    if (!batch.vertices || !batch.indices || batch.vertexCount == 0 || batch.indexCount == 0) {
        return;
    }
    assert(batch.vertexCount <= 65536 && "a batch addresses at most 65536 vertices");
#ifndef NDEBUG
    for (std::size_t i = 0; i < batch.indexCount; ++i) {
        assert(batch.indices[i] < batch.vertexCount && "index past the batch's vertices");
    }
#endif

    GLuint texture = whiteTexture;
    GLuint sampler = 0;
    if (batch.texture) {
        texture = textureFor(batch.texture);
        if (texture == 0) return;  // nothing to sample: skip quietly
        sampler = samplerFor(batch.texture->getSampler());
    } else {
        sampler = samplerFor(SamplerSettings{TextureFilter::Nearest, TextureFilter::Nearest,
                                             TextureWrap::Clamp, TextureWrap::Clamp});
    }

    if (!stateKnown) {
        glDisable(GL_DITHER);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    }
    useProgram(programFor(batch.program), batch);
    if (!stateKnown || boundTexture != texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
    }
    if (!stateKnown || boundSampler != sampler) {
        glBindSampler(0, sampler);
        boundSampler = sampler;
    }
    applyBlend(batch.blend);
    applyDepthTest(batch.depthTest);
    GLenum mode = GL_TRIANGLES;
    if (batch.primitive == DrawBatch::Primitive::Lines) {
        mode = GL_LINES;
        const float width = std::clamp(batch.lineWidth, lineWidthRange[0], lineWidthRange[1]);
        if (!stateKnown || width != boundLineWidth) {
            glLineWidth(width);
            boundLineWidth = width;
        }
    }
    stateKnown = true;

    std::size_t vertexOffset = 0;
    std::size_t indexOffset = 0;
    stream(batch, vertexOffset, indexOffset);
    const auto at = [vertexOffset](std::size_t field) {
        return reinterpret_cast<const void*>(vertexOffset + field);
    };
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, x)));
    glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          at(offsetof(Vertex, r)));
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, u)));
    glDrawElements(mode, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(indexOffset));
}

bool Gles3Backend::readPixels(int x, int y, int width, int height, uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > targetWidth ||
        y + height > targetHeight) {
        return false;
    }
    // GL counts rows from the bottom; the caller wants them from the top.
    glReadPixels(x, targetHeight - (y + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (glGetError() != GL_NO_ERROR) return false;
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = rgba + rowBytes * top;
        std::swap_ranges(upper, upper + rowBytes, rgba + rowBytes * bottom);
    }
    return true;
}

}  // namespace engine
