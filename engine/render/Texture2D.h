// Texture2D: an image known to the renderer. Its size is known without a GPU; the backend
// uploads the pixels on first use and hands back an opaque handle. A texture decoded from
// a file (its source file set) gives its CPU copy up once it is on the GPU and decodes
// the file again when a new context needs it; any other texture keeps its pixels, which
// its owner may change row by row (the backend then uploads only those rows). Sampler
// settings (filtering, mipmaps, wrap per axis) live here and are applied by the backend
// when it draws. Every live texture counts its CPU and GPU bytes for the memory report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/RefCounted.h"
#include "engine/render/Image.h"
#include "engine/render/KtxImage.h"

namespace engine {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat, MirroredRepeat };
// Filtering between mipmap levels when the texture is drawn smaller than its size; None
// samples the full-size image alone (and makes no mipmaps).
enum class MipmapFilter { None, Nearest, Linear };

struct SamplerSettings {
    TextureFilter minFilter = TextureFilter::Linear;
    TextureFilter magFilter = TextureFilter::Linear;
    TextureWrap wrapS = TextureWrap::Clamp;
    TextureWrap wrapT = TextureWrap::Clamp;
    MipmapFilter mipmaps = MipmapFilter::None;
    bool operator==(const SamplerSettings&) const = default;

    // Linear filtering within and between mipmap levels.
    static constexpr SamplerSettings trilinear(TextureWrap s = TextureWrap::Clamp, TextureWrap t = TextureWrap::Clamp) {
        return {TextureFilter::Linear, TextureFilter::Linear, s, t, MipmapFilter::Linear};
    }
};

class Texture2D : public RefCounted {
public:
    // A texture from decoded pixels (autoreleased); null for an empty image.
    static Texture2D* createWithImage(Image image, std::string path = {});
    // A texture from block-compressed levels, read from the KTX file `compressedFile`
    // made from the image file `path` (full paths; the texture goes by the image's name);
    // null for an empty image. Its pixels stay compressed on the GPU; getImage() is empty.
    static Texture2D* createWithCompressed(CompressedImage image, std::string path, std::string compressedFile);
    ~Texture2D() override;

    int getPixelsWide() const { return width; }
    int getPixelsHigh() const { return height; }
    PixelFormat getFormat() const { return format; }
    // Size in points: pixels divided by the content scale factor in force.
    Size getContentSize() const;
    const std::string& getPath() const { return path; }

    const SamplerSettings& getSampler() const { return sampler; }
    void setSampler(const SamplerSettings& settings) { sampler = settings; }
    void setWrap(TextureWrap s, TextureWrap t) { sampler.wrapS = s; sampler.wrapT = t; }

    // The image can be decoded again from `path` (a full path): the backend may drop the
    // CPU copy after upload. Set by the texture cache.
    void setReloadableFromFile(bool reloadable) { reloadableFromFile = reloadable; }
    bool isReloadableFromFile() const { return reloadableFromFile; }
    // Makes the pixels again for a texture composed in code (an atlas of image files):
    // with it the backend may drop the CPU copy too. It must give the same size and format.
    using ImageSource = std::function<Image()>;
    void setImageSource(ImageSource source) { imageSource = std::move(source); }
    // The CPU copy can be had again after dropImage (from the file or the image source).
    bool canReloadImage() const { return (reloadableFromFile && !path.empty()) || imageSource != nullptr; }

    // For the render backend: the CPU pixels (empty once dropped), and the backend's
    // handle (0 = not on the GPU). A new handle forgets the GPU size and mipmaps.
    const Image& getImage() const { return image; }
    // Compressed textures: their format and levels (empty once dropped).
    bool isCompressed() const { return compressed; }
    const std::string& getCompressedFile() const { return compressedFile; }
    // Turns a compressed texture into the texture of its image file (a GL that refuses the
    // compressed levels gets these pixels instead), decoded now; false (and unchanged)
    // when the file cannot be read or does not decode to the same size.
    bool fallBackToImage();
    const CompressedImage& getCompressedImage() const { return compressedImage; }
    void dropImage();
    // Decodes the source file (or asks the image source) again when the CPU copy was
    // dropped; false when there is no copy and neither can give one (logged by the decoder).
    bool reloadImage();
    uint64_t getBackendHandle() const { return backendHandle; }
    void setBackendHandle(uint64_t handle);

    // For the owner of a texture that keeps its pixels: writable pixels; rows changed
    // are reported with markRowsChanged and reach the GPU at the next draw.
    Image& editImage() { return image; }
    void markRowsChanged(int firstRow, int rowCount);
    bool hasChangedRows() const { return changedEnd > changedBegin; }
    // [first, end) of the rows changed since the last upload.
    int getChangedRowsBegin() const { return changedBegin; }
    int getChangedRowsEnd() const { return changedEnd; }
    void clearChangedRows() { changedBegin = changedEnd = 0; }

    // For the backend: bytes of the GPU copy (mipmaps included), whether it has mipmaps,
    // and whether an upload failed (out of GPU memory: the texture is not drawn and the
    // upload is not tried again in this context).
    void setGpuBytes(std::size_t bytes) { gpuBytes = bytes; }
    std::size_t getGpuBytes() const { return gpuBytes; }
    void setHasMipmaps(bool built) { mipmapsBuilt = built; }
    bool hasMipmaps() const { return mipmapsBuilt; }
    // `backendSerial` names the backend (context) the upload failed in.
    void markUploadFailed(uint32_t backendSerial) { uploadFailedIn = backendSerial; }
    bool didUploadFailIn(uint32_t backendSerial) const { return uploadFailedIn != 0 && uploadFailedIn == backendSerial; }
    std::size_t getCpuBytes() const;

    // For render targets: a texture with no CPU pixels, whose storage the backend owns.
    static Texture2D* createRenderTarget(int pixelsWide, int pixelsHigh);

    // Every live texture, in no particular order (for memory reports).
    static void forEachLive(const std::function<void(const Texture2D&)>& visit);

    // Called for every texture that had a backend handle when it is destroyed, so that
    // the backend can free the GPU copy. Set by the Renderer.
    using ReleaseHook = void (*)(uint64_t backendHandle);
    static void setReleaseHook(ReleaseHook hook);
    static ReleaseHook getReleaseHook();

private:
    friend class Factory;
    Texture2D();
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA8;
    std::string path;
    Image image;
    bool compressed = false;
    CompressedImage compressedImage;
    std::string compressedFile;
    SamplerSettings sampler;
    uint64_t backendHandle = 0;
    bool reloadableFromFile = false;
    ImageSource imageSource;
    bool mipmapsBuilt = false;
    uint32_t uploadFailedIn = 0;
    std::size_t gpuBytes = 0;
    int changedBegin = 0;
    int changedEnd = 0;
};

}  // namespace engine
