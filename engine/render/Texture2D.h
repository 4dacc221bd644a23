// Texture2D: an image known to the renderer. Its size is known without a GPU: the CPU
// copy of the pixels is kept until the render backend has uploaded it, and the backend
// hands back an opaque handle. Sampler settings (filtering, wrap per axis) live here and
// are applied by the backend when it draws.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/RefCounted.h"
#include "engine/render/Image.h"

namespace engine {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat, MirroredRepeat };

struct SamplerSettings {
    TextureFilter minFilter = TextureFilter::Linear;
    TextureFilter magFilter = TextureFilter::Linear;
    TextureWrap wrapS = TextureWrap::Clamp;
    TextureWrap wrapT = TextureWrap::Clamp;
    bool operator==(const SamplerSettings&) const = default;
};

class Texture2D : public RefCounted {
public:
    // A texture from decoded pixels (autoreleased); null for an empty image.
    static Texture2D* createWithImage(Image image, std::string path = {});
    ~Texture2D() override;

    int getPixelsWide() const { return width; }
    int getPixelsHigh() const { return height; }
    // Size in points: pixels divided by the content scale factor in force.
    Size getContentSize() const;
    const std::string& getPath() const { return path; }

    const SamplerSettings& getSampler() const { return sampler; }
    void setSampler(const SamplerSettings& settings) { sampler = settings; }
    void setWrap(TextureWrap s, TextureWrap t) { sampler.wrapS = s; sampler.wrapT = t; }

    // For the render backend: pixels still waiting for upload (empty once uploaded when
    // the backend asked to drop them), and the backend's handle (0 = not on the GPU).
    const Image& getImage() const { return image; }
    void dropImage();
    uint64_t getBackendHandle() const { return backendHandle; }
    void setBackendHandle(uint64_t handle) { backendHandle = handle; }

    // For render targets: a texture with no CPU pixels, whose storage the backend owns.
    static Texture2D* createRenderTarget(int pixelsWide, int pixelsHigh);

    // Called for every texture that had a backend handle when it is destroyed, so that
    // the backend can free the GPU copy. Set by the Renderer.
    using ReleaseHook = void (*)(uint64_t backendHandle);
    static void setReleaseHook(ReleaseHook hook);
    static ReleaseHook getReleaseHook();

private:
    Texture2D() = default;
    int width = 0;
    int height = 0;
    std::string path;
    Image image;
    SamplerSettings sampler;
    uint64_t backendHandle = 0;
};

}  // namespace engine
