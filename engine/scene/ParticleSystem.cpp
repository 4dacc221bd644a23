/*
 * Builds an emitter from a property-list dictionary, then simulates a fixed pool of particles on
 * the CPU and hands them to the renderer as one batch of textured quads. Loading runs once and in
 * order: capacity and emitter type, looks, the settings of that type, blending, texture, buffers,
 * and then the per-frame update is scheduled. Each update emits, ages and moves particles; draw
 * turns the survivors into vertices. Both rely on live particles filling slots 0 to particleCount
 * - 1 without gaps. A particle keeps the origin it was born at, and the position type decides in
 * which space that origin is stored and later drawn.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <unordered_set>

#include <glm/matrix.hpp>

#include "engine/core/Base64.h"
#include "engine/core/Excerpt.h"
#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Inflate.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Random.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/JsonString.h"

namespace engine {

namespace {

// An embedded texture is a small image: a few megabytes unpacked is already generous.
constexpr std::size_t kMaxEmbeddedImageBytes = 16u << 20;

// A system is made again for every burst (a coin's sparks), so each problem of a file is
// logged once, not once a burst: per resource root, file and message.
void logFile(const std::string& file, std::string_view message) {
    // Allocated once and not deleted, so the set is still usable if something logs while static
    // objects are being destroyed.
    static auto* reported = new std::unordered_set<std::string>();
    const std::string line = "particle file '" + excerpt(file, 200) + "': " + std::string(message);
    // insert reports false for a line seen before, which ends the call. The resource root is part
    // of the key, so the same problem found under another root is logged again.
    if (!reported->insert(FileUtils::getInstance().getResourceRoot() + "\n" + line).second) return;
    androidLog(LogPriority::Error, "engine", line);
}

// The blend factor of a GL enum value, for the factors the renderer knows. Compared as
// a number first: a file may hold any value, and only whole small ones name a factor.
std::optional<BlendFactor> blendFactorOf(float value) {
    // NaN fails both comparisons and is refused here. The range test must come before the cast,
    // because converting a float that does not fit an int is undefined. 770 passes as 0x0302,
    // while 770.5 is refused by the floor test.
    if (!(value >= 0.0f && value <= float(0xffff)) || value != std::floor(value)) return std::nullopt;
    switch (static_cast<int>(value)) {
    case 0: return BlendFactor::Zero;
    case 1: return BlendFactor::One;
    case 0x0302: return BlendFactor::SrcAlpha;
    case 0x0303: return BlendFactor::OneMinusSrcAlpha;
    case 0x0306: return BlendFactor::DstColor;
    case 0x0307: return BlendFactor::OneMinusDstColor;
    default: return std::nullopt;
    }
}

// Not a number (a change over a life too short to divide by) counts as 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Texture from the base64 of a gzip- or zlib-compressed PNG (or of a plain PNG).
Texture2D* textureFromEmbeddedData(const std::string& base64, const std::string& file, std::string& error) {
    // Error text goes back through `error` instead of being logged here, so the caller logs one
    // line under the file's name.
    const std::optional<std::vector<uint8_t>> packed = decodeBase64(base64);
    if (!packed || packed->empty()) {
        error = "textureImageData is not base64";
        return nullptr;
    }
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> png;
    // The size test guards std::equal, which reads 8 bytes of `packed`. Data starting with the PNG
    // signature skips decompression.
    if (packed->size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, packed->begin())) {
        png = *packed;
    } else {
        // The limit caps the unpacked size at 16 MiB, so a small stream cannot expand without
        // bound in memory.
        std::optional<std::vector<uint8_t>> unpacked = inflateBytes(packed->data(), packed->size(), kMaxEmbeddedImageBytes);
        if (!unpacked) {
            error = "textureImageData is not a gzip stream of an image (broken, truncated or too large)";
            return nullptr;
        }
        png = std::move(*unpacked);
    }
    Image image = Image::decodePng(png.data(), png.size(), file + " (textureImageData)");
    if (image.empty()) {
        error = "textureImageData does not hold a PNG image";
        return nullptr;
    }
    return Texture2D::createWithImage(std::move(image), file + "#textureImageData");
}

}  // namespace

// Reads the numbers of a particle dictionary, remembering the first key that is not a
// number so that the file can be refused with one line naming it.
class ParticleSystem::NumberReader {
public:
    // Keeps a reference, not a copy: the dictionary must outlive the reader.
    explicit NumberReader(const ValueMap& dictionary) : map(dictionary) {}

    // A missing key is no error and gives the fallback. A bad value also gives the fallback but is
    // remembered, so callers can read many keys in a row and test firstBadKey once at the end.
    float get(std::string_view key, float fallback = 0.0f) {
        const auto it = map.find(key);
        if (it == map.end()) return fallback;
        const std::optional<double> number = numberOf(it->second);
        // The bound of 1e30 lies well inside float's range of about 3.4e38, so the cast below
        // stays finite. The finite test also catches strings such as "nan" and "inf", which strtod
        // accepts.
        if (!number || !std::isfinite(*number) || std::fabs(*number) > 1.0e30) {
            // Later bad keys do not replace the first, so the order of the get calls decides which
            // key is named.
            if (badKey.empty()) badKey = std::string(key);
            return fallback;
        }
        return static_cast<float>(*number);
    }

    // Tells a missing key from one that holds 0, which get alone cannot do.
    bool has(std::string_view key) const { return map.find(key) != map.end(); }
    // The first key whose value was not a finite number, or "".
    const std::string& firstBadKey() const { return badKey; }

private:
    // Numbers may be written as <integer>, <real> or <string>; a string must hold a
    // number and nothing else but surrounding spaces.
    static std::optional<double> numberOf(const Value& value) {
        switch (value.getType()) {
        case Value::Type::Int:
        case Value::Type::Float:
        case Value::Type::Double: return value.asDouble();
        case Value::Type::Bool: return value.asBool() ? 1.0 : 0.0;
        case Value::Type::String: {
            const std::string& text = value.asString();
            const char* begin = text.c_str();
            char* end = nullptr;
            // strtod sets errno on a range error but does not clear it on success, so an old
            // ERANGE would otherwise refuse a good number.
            errno = 0;
            const double parsed = std::strtod(begin, &end);
            // `end == begin` means that no digits were read, as with "" or "abc". Leading spaces
            // are skipped by strtod itself.
            if (end == begin || errno == ERANGE) return std::nullopt;
            while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
            // Anything left after the trailing spaces refuses the string: "12 " gives 12, "12px"
            // gives nothing.
            if (*end != '\0') return std::nullopt;
            return parsed;
        }
        case Value::Type::Null:
        case Value::Type::Vector:
        case Value::Type::Map: break;
        }
        return std::nullopt;
    }

    const ValueMap& map;
    std::string badKey;
};

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() = default;

// Returns null after one logged line when the file cannot be used. The resolved path is passed on
// beside the given name because loadTexture looks for an image next to the real file, while log
// lines use the name the caller knows.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    FileUtils& files = FileUtils::getInstance();
    const std::string fullPath = files.fullPathForFilename(plistFile);
    if (fullPath.empty()) {
        logFile(plistFile, "not found");
        return nullptr;
    }
    const std::string text = files.getStringFromFile(plistFile);
    if (text.empty()) {
        logFile(plistFile, "empty or unreadable");
        return nullptr;
    }
    const Value root = plist::parse(text);
    if (root.getType() != Value::Type::Map || root.asValueMap().empty()) {
        logFile(plistFile, "not a property list with a dictionary of particle settings");
        return nullptr;
    }
    return Factory::make<ParticleSystem>(
        [&](ParticleSystem& system) { return system.initWithDictionary(root.asValueMap(), fullPath, plistFile); });
}

// With no resolved path, loadTexture skips the search beside the plist and builds its cache key
// for an embedded image from `fileForLog` instead.
ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary, const std::string& fileForLog) {
    return Factory::make<ParticleSystem>(
        [&](ParticleSystem& system) { return system.initWithDictionary(dictionary, std::string(), fileForLog); });
}

// The order of steps matters: readCapacity sets the emitter mode that readEmitterMode branches on
// and the particle count that the emission rate and makeQuads use. The update is scheduled last,
// after the steps that can refuse the file.
bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& resolvedFile,
                                        const std::string& fileForLog) {
    if (!Node::init()) return false;
    file = fileForLog;
    // The numbers are read in one order, so that a file with several bad values is
    // always refused naming the same first one.
    NumberReader read(dictionary);
    if (!readCapacity(read)) return false;
    readLooks(read);
    readEmitterMode(read);
    const float blendSource = read.get("blendFuncSource", 1.0f);
    const float blendDestination = read.get("blendFuncDestination", float(0x0303));
    // One test covers the reads since readCapacity. It comes before the lifespan test because an
    // unreadable lifespan was read as 0 and would be reported as not positive.
    if (!read.firstBadKey().empty()) {
        logFile(file, read.firstBadKey() + " is not a number");
        return false;
    }
    if (!(life > 0.0f)) {
        logFile(file, formatString("particleLifespan %g is not positive", double(life)));
        return false;
    }
    // Emits one full pool per mean lifetime: 100 particles living 2 seconds give 50 a second,
    // which keeps the pool about full. The test above rules out division by zero.
    emissionRate = float(totalParticles) / life;
    chooseBlend(blendSource, blendDestination);
    if (!loadTexture(dictionary, resolvedFile, fileForLog)) return false;
    makeQuads();
    scheduleUpdate();
    return true;
}

bool ParticleSystem::readCapacity(NumberReader& read) {
    if (!read.has("maxParticles")) {
        logFile(file, "no maxParticles");
        return false;
    }
    const float maxParticles = read.get("maxParticles");
    // Must precede the range test: a value that is not a number came back as 0 and would be
    // reported as out of range.
    if (!read.firstBadKey().empty()) {
        logFile(file, "maxParticles is not a number");
        return false;
    }
    // Written as a negated comparison so that NaN would fail too. A fraction above 1 is accepted
    // and cut down, 10.7 becoming 10; 0.5 is refused.
    if (!(maxParticles >= 1.0f) || maxParticles > float(kMaxParticles)) {
        logFile(file, formatString("maxParticles %g is outside 1..%d", double(maxParticles), kMaxParticles));
        return false;
    }
    totalParticles = static_cast<int>(maxParticles);

    // Text that is not a number reads as 0 and passes as gravity here; the later firstBadKey test
    // in initWithDictionary then refuses the file.
    const float emitterType = read.get("emitterType", 0.0f);
    if (emitterType != 0.0f && emitterType != 1.0f) {
        logFile(file, formatString("emitterType %g is neither 0 (gravity) nor 1 (radius)", double(emitterType)));
        return false;
    }
    emitterMode = emitterType == 0.0f ? EmitterMode::Gravity : EmitterMode::Radius;
    return true;
}

// Fills the settings shared by both emitter modes. Nothing is refused here: bad values leave their
// fallback and are reported by the caller.
void ParticleSystem::readLooks(NumberReader& read) {
    duration = read.get("duration", kDurationInfinity);
    // Folds negative durations into the one marker, since update compares with it exactly.
    if (duration < 0.0f) duration = kDurationInfinity;
    life = read.get("particleLifespan");
    lifeVar = read.get("particleLifespanVariance");
    angle = read.get("angle");
    angleVar = read.get("angleVariance");

    // A braced list is evaluated left to right, so red is read before green, green before blue,
    // and so on; the arguments of an ordinary call have no such fixed order.
    startColor = {read.get("startColorRed"), read.get("startColorGreen"), read.get("startColorBlue"),
                  read.get("startColorAlpha")};
    startColorVar = {read.get("startColorVarianceRed"), read.get("startColorVarianceGreen"),
                     read.get("startColorVarianceBlue"), read.get("startColorVarianceAlpha")};
    endColor = {read.get("finishColorRed"), read.get("finishColorGreen"), read.get("finishColorBlue"),
                read.get("finishColorAlpha")};
    endColorVar = {read.get("finishColorVarianceRed"), read.get("finishColorVarianceGreen"),
                   read.get("finishColorVarianceBlue"), read.get("finishColorVarianceAlpha")};

    startSize = read.get("startParticleSize");
    startSizeVar = read.get("startParticleSizeVariance");
    // A missing end size becomes a marker that initParticle recognises by exact comparison, and
    // the particle then keeps its start size.
    endSize = read.get("finishParticleSize", kStartSizeEqualToEndSize);
    endSizeVar = read.get("finishParticleSizeVariance");
    startSpin = read.get("rotationStart");
    startSpinVar = read.get("rotationStartVariance");
    endSpin = read.get("rotationEnd");
    endSpinVar = read.get("rotationEndVariance");

    // The editor's emitter position places the node; callers usually move it after.
    setPosition(read.get("sourcePositionx"), read.get("sourcePositiony"));
    positionVariance = {read.get("sourcePositionVariancex"), read.get("sourcePositionVariancey")};
}

// Reads only the group of the chosen mode, so a bad value under a key of the other mode does not
// refuse the file.
void ParticleSystem::readEmitterMode(NumberReader& read) {
    if (emitterMode == EmitterMode::Gravity) {
        gravityMode.gravity = {read.get("gravityx"), read.get("gravityy")};
        gravityMode.speed = read.get("speed");
        gravityMode.speedVar = read.get("speedVariance");
        gravityMode.radialAccel = read.get("radialAcceleration");
        gravityMode.radialAccelVar = read.get("radialAccelVariance");
        gravityMode.tangentialAccel = read.get("tangentialAcceleration");
        gravityMode.tangentialAccelVar = read.get("tangentialAccelVariance");
        gravityMode.rotationIsDir = read.get("rotationIsDir") != 0.0f;
    } else {
        // Particles start at the maximum radius and travel towards the minimum. Without minRadius
        // the marker makes them stay at the radius they start with.
        radiusMode.startRadius = read.get("maxRadius");
        radiusMode.startRadiusVar = read.get("maxRadiusVariance");
        radiusMode.endRadius = read.get("minRadius", kStartRadiusEqualToEndRadius);
        radiusMode.endRadiusVar = read.get("minRadiusVariance");
        radiusMode.rotatePerSecond = read.get("rotatePerSecond");
        radiusMode.rotatePerSecondVar = read.get("rotatePerSecondVariance");
    }
}

// An unknown factor is not fatal. Both factors are replaced together, so a known one is never
// paired with a substitute.
void ParticleSystem::chooseBlend(float source, float destination) {
    const std::optional<BlendFactor> sourceFactor = blendFactorOf(source);
    const std::optional<BlendFactor> destinationFactor = blendFactorOf(destination);
    if (sourceFactor && destinationFactor) {
        // Textures and tints are premultiplied, so "source × alpha" is already in the colour.
        blendFunc = {*sourceFactor == BlendFactor::SrcAlpha ? BlendFactor::One : *sourceFactor, *destinationFactor};
    } else {
        androidLog(LogPriority::Warn, "engine",
                   "particle file '" + file + "': unsupported blend function, drawing with normal blending");
        blendFunc = BlendFunc::premultiplied();
    }
}

// Sizes the buffers for the full pool once, so that update and draw need not allocate. The indices
// depend on the slot alone and stay valid whichever particle occupies it.
void ParticleSystem::makeQuads() {
    particles.resize(static_cast<std::size_t>(totalParticles));
    quadVertices.resize(static_cast<std::size_t>(totalParticles) * 4);
    quadIndices.resize(static_cast<std::size_t>(totalParticles) * 6);
    for (int i = 0; i < totalParticles; ++i) {
        // The highest index of slot i is i × 4 + 3, so 16-bit indices reach at most 16384
        // particles.
        const auto base = static_cast<uint16_t>(i * 4);
        uint16_t* out = quadIndices.data() + static_cast<std::size_t>(i) * 6;
        // Two triangles share the edge between corners 1 and 2. Slot 1 has base 4 and gets 4, 5, 6
        // and 6, 5, 7. The corner order must match the one draw writes.
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = static_cast<uint16_t>(base + 2);
        out[4] = static_cast<uint16_t>(base + 1);
        out[5] = static_cast<uint16_t>(base + 3);
    }
}

// Fails when neither source gives a texture. Both keys may be present, in which case a missing or
// undecodable file falls through to the embedded image.
bool ParticleSystem::loadTexture(const ValueMap& dictionary, const std::string& resolvedFile,
                                 const std::string& fileForLog) {
    std::string textureName;
    if (const auto it = dictionary.find("textureFileName"); it != dictionary.end()) {
        textureName = it->second.asString();
    }
    std::string embedded;
    if (const auto it = dictionary.find("textureImageData"); it != dictionary.end()) {
        embedded = it->second.asString();
    }
    if (textureName.empty() && embedded.empty()) {
        logFile(fileForLog, "neither textureFileName nor textureImageData");
        return false;
    }
    // A named file wins; the embedded image is the fallback when the file is not there.
    if (!textureName.empty()) {
        // First through the search paths, taken from the plist's folder (so that density
        // folders give their own copy), then the file lying beside the plist itself.
        FileUtils& files = FileUtils::getInstance();
        // Keeps the trailing slash: "fx/coin.plist" gives "fx/", so "spark.png" is looked up as
        // "fx/spark.png". A name without a slash gives an empty folder.
        const std::size_t slash = fileForLog.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : fileForLog.substr(0, slash + 1);
        // An absolute name skips both lookups, so such a file can load only through its embedded
        // image.
        const bool absolute = textureName.front() == '/' || textureName.front() == '\\';
        std::string texturePath = absolute ? std::string() : files.fullPathForFilename(folder + textureName);
        if (texturePath.empty() && !absolute && !resolvedFile.empty()) {
            texturePath = files.fullPathBesideFile(textureName, resolvedFile);
        }
        if (!texturePath.empty()) {
            if (Texture2D* found = TextureCache::getInstance().addImageAtResolvedPath(texturePath)) {
                texture.reset(found);
                return true;
            }
        }
        if (embedded.empty()) {
            logFile(fileForLog, "texture '" + textureName + "' is missing or broken");
            return false;
        }
    }
    // Decoded once per file and contents, then shared through the texture cache.
    TextureCache& cache = TextureCache::getInstance();
    // Size and hash of the text are part of the key, so changed contents under the same path do
    // not pick up the earlier image.
    const std::string key = (resolvedFile.empty() ? fileForLog : resolvedFile) + "#textureImageData#" +
                            std::to_string(embedded.size()) + ":" + std::to_string(std::hash<std::string>{}(embedded));
    if (Texture2D* known = cache.getTextureForKey(key)) {
        texture.reset(known);
        return true;
    }
    std::string error;
    Texture2D* decoded = textureFromEmbeddedData(embedded, fileForLog, error);
    if (!decoded) {
        logFile(fileForLog, error);
        return false;
    }
    // Stored under the key looked up above, so the next system made from the same data skips
    // decoding.
    cache.addTexture(key, decoded);
    texture.reset(decoded);
    return true;
}

// --- Emission ---------------------------------------------------------------------------

void ParticleSystem::stopSystem() {
    active = false;
    emitCounter = 0.0f;
}

// Starts emission and the duration afresh, but leaves living particles in place, so they still
// take up room in the pool.
void ParticleSystem::resetSystem() {
    active = true;
    elapsed = 0.0f;
    emitCounter = 0.0f;
}

// A rate of 0 stops emission without stopping the system: update sees an interval of 0 and skips
// the emitting step, while elapsed time still counts.
void ParticleSystem::setEmissionRate(float perSecond) { emissionRate = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f; }

// Negative or non-finite values mean endless. 0 is kept as a real duration: the first update may
// still emit, because emission comes before the duration test, and then stops.
void ParticleSystem::setDuration(float seconds) {
    duration = (std::isfinite(seconds) && seconds >= 0.0f) ? seconds : kDurationInfinity;
}

// Affects particles born from now on. The emission rate, derived from the life at loading, is not
// recomputed.
void ParticleSystem::setLife(float seconds) { life = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f; }

void ParticleSystem::setLifeVar(float seconds) { lifeVar = std::isfinite(seconds) ? seconds : 0.0f; }

// Null returns to the shared generator.
void ParticleSystem::setRandom(Random* randomGenerator) { generator = randomGenerator; }

void ParticleSystem::setTexture(Texture2D* newTexture) { texture.reset(newTexture); }

float ParticleSystem::draw01() {
    Random& source = generator ? *generator : random();
    return static_cast<float>(source.random01());
}

// Stretches 0..1 to -1..1, so 0.75 becomes 0.5. A variance is therefore a distance to either side
// of its base value.
float ParticleSystem::drawMinus1To1() { return draw01() * 2.0f - 1.0f; }

// The result is stored with each newborn particle, and draw must undo the same choice of space.
// Free particles stay behind in the world when the system moves, relative ones follow the parent,
// and grouped ones need no origin because they follow the system.
glm::vec3 ParticleSystem::currentOrigin() const {
    switch (positionType) {
    case PositionType::Free: return glm::vec3(getNodeToWorldTransform() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    case PositionType::Relative: return glm::vec3(getNodeToParentTransform() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    case PositionType::Grouped: break;
    }
    return glm::vec3(0.0f);
}

void ParticleSystem::addParticle(const glm::vec3& origin) {
    if (particleCount >= totalParticles) return;
    // Takes the first slot past the live range. It may hold a dead particle's data, so
    // initParticle has to overwrite what the current mode uses.
    Particle& p = particles[static_cast<std::size_t>(particleCount++)];
    initParticle(p);
    p.origin = origin;
}

// Rolls start and end values and stores the start with a change per second, so update only adds.
// With a life of 2 seconds, an alpha going from 1 to 0 gets a change of -0.5. Adding, removing or
// moving a draw shifts the random values of those after it.
void ParticleSystem::initParticle(Particle& p) {
    // The order of draws is fixed, so that a seeded run gives the same particles.
    p.timeToLive = std::max(0.0f, life + lifeVar * drawMinus1To1());
    p.position = {sourcePosition.x + positionVariance.x * drawMinus1To1(),
                  sourcePosition.y + positionVariance.y * drawMinus1To1()};

    // Each channel is drawn in its own statement, which fixes the order red, green, blue, alpha.
    // Both ends are clamped before the change is derived, so it leads to a colour that can be
    // shown.
    const auto vary = [this](const Color4F& base, const Color4F& var) {
        const float r = clamp01(base.r + var.r * drawMinus1To1());
        const float g = clamp01(base.g + var.g * drawMinus1To1());
        const float b = clamp01(base.b + var.b * drawMinus1To1());
        const float a = clamp01(base.a + var.a * drawMinus1To1());
        return Color4F{r, g, b, a};
    };
    const Color4F start = vary(startColor, startColorVar);
    const Color4F end = vary(endColor, endColorVar);
    // A particle that dies at once changes nothing before it goes.
    const float perSecond = p.timeToLive > 0.0f ? 1.0f / p.timeToLive : 0.0f;
    p.color = start;
    p.colorDelta = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond, (end.b - start.b) * perSecond,
                    (end.a - start.a) * perSecond};

    const float sizeStart = std::max(0.0f, startSize + startSizeVar * drawMinus1To1());
    p.size = sizeStart;
    // This branch takes no draw, so the marker also shifts the random sequence for what follows.
    if (endSize == kStartSizeEqualToEndSize) {
        p.sizeDelta = 0.0f;
    } else {
        const float sizeEnd = std::max(0.0f, endSize + endSizeVar * drawMinus1To1());
        p.sizeDelta = (sizeEnd - sizeStart) * perSecond;
    }

    const float spinStart = startSpin + startSpinVar * drawMinus1To1();
    const float spinEnd = endSpin + endSpinVar * drawMinus1To1();
    p.rotation = spinStart;
    p.rotationDelta = (spinEnd - spinStart) * perSecond;

    // One draw serves both modes: the heading of the velocity in gravity mode, the starting angle
    // on the circle in radius mode.
    const float direction = degreesToRadians(angle + angleVar * drawMinus1To1());
    if (emitterMode == EmitterMode::Gravity) {
        const float speed = gravityMode.speed + gravityMode.speedVar * drawMinus1To1();
        p.direction = {std::cos(direction) * speed, std::sin(direction) * speed};
        p.radialAccel = gravityMode.radialAccel + gravityMode.radialAccelVar * drawMinus1To1();
        p.tangentialAccel = gravityMode.tangentialAccel + gravityMode.tangentialAccelVar * drawMinus1To1();
        // Replaces the rolled start rotation but keeps its change per second. atan2 counts
        // counter-clockwise and rotations here are clockwise, hence the minus: a particle heading
        // straight up, at 90 degrees, gets -90. It is set at birth and does not follow later
        // turns.
        if (gravityMode.rotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.direction.y, p.direction.x));
    } else {
        const float radiusStart = radiusMode.startRadius + radiusMode.startRadiusVar * drawMinus1To1();
        // The end radius is drawn only when one was given; otherwise it copies the rolled start,
        // and the change per second is 0.
        const float radiusEnd = radiusMode.endRadius == kStartRadiusEqualToEndRadius
                                    ? radiusStart
                                    : radiusMode.endRadius + radiusMode.endRadiusVar * drawMinus1To1();
        p.radius = radiusStart;
        p.deltaRadius = (radiusEnd - radiusStart) * perSecond;
        p.angle = direction;
        p.radiansPerSecond =
            degreesToRadians(radiusMode.rotatePerSecond + radiusMode.rotatePerSecondVar * drawMinus1To1());
    }
}

// --- Node -------------------------------------------------------------------------------

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Removal with cleanup stopped the updates; a system added again goes on.
    scheduleUpdate();
}

// Emission comes before ageing, so a particle born in this call is also aged and moved by the full
// `dt`. A zero, negative or NaN step does nothing.
void ParticleSystem::update(float dt) {
    if (!(dt > 0.0f)) return;

    if (active) {
        const float interval = emissionRate > 0.0f ? 1.0f / emissionRate : 0.0f;
        // A full pool does not save up particles for later.
        if (interval > 0.0f && particleCount < totalParticles) {
            // Carries the remainder between frames so that the mean rate does not depend on the
            // frame rate. At 50 a second the interval is 0.02: a step of 0.05 emits two particles
            // and leaves about 0.01.
            emitCounter += dt;
            if (emitCounter > interval) {
                // Computed once for the whole batch, and only when something is due, since it
                // builds a transform.
                const glm::vec3 origin = currentOrigin();
                while (particleCount < totalParticles && emitCounter > interval) {
                    addParticle(origin);
                    emitCounter -= interval;
                }
            }
        }
        elapsed += dt;
        // Runs after this frame's emission. The marker test keeps endless systems from ending,
        // whatever its value.
        if (duration != kDurationInfinity && elapsed >= duration) stopSystem();
    }

    // The index advances only for survivors. When a slot is refilled from the end, the same index
    // is looked at again, because the moved particle has not been aged in this frame yet.
    for (int i = 0; i < particleCount;) {
        Particle& p = particles[static_cast<std::size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // The last particle takes the slot of the dead one.
            p = particles[static_cast<std::size_t>(--particleCount)];
            continue;
        }
        if (emitterMode == EmitterMode::Gravity) {
            Vec2 radial;
            const float distance = std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y);
            // A particle exactly on the centre has no outward direction; dividing by 0 would put
            // NaN into its velocity and position for good.
            if (distance > 0.0f) radial = {p.position.x / distance, p.position.y / distance};
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1), so
            // a positive value pushes particles counter-clockwise round the centre.
            const Vec2 tangential{-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel};
            const Vec2 acceleration{radial.x * p.radialAccel + tangential.x + gravityMode.gravity.x,
                                    radial.y * p.radialAccel + tangential.y + gravityMode.gravity.y};
            // Velocity changes first and the new velocity then moves the particle, so acceleration
            // already acts within this step.
            p.direction.x += acceleration.x * dt;
            p.direction.y += acceleration.y * dt;
            p.position.x += p.direction.x * dt;
            p.position.y += p.direction.y * dt;
        } else {
            p.angle += p.radiansPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Position is computed afresh from angle and radius, which overwrites the varied birth
            // position. The minus signs put angle 0 on the left: radius 100 gives an offset of
            // (-100, 0).
            p.position = {-std::cos(p.angle) * p.radius + sourcePosition.x, -std::sin(p.angle) * p.radius + sourcePosition.y};
        }
        // Rounding may carry a channel slightly past 0 or 1; draw clamps it before use.
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        ++i;
    }

    // A system with an endless duration gets here only after stopSystem, because `active`
    // otherwise stays true.
    if (!active && particleCount == 0 && autoRemoveOnFinish && getParent() != nullptr) {
        unscheduleUpdate();
        // May destroy this system: nothing of it is touched afterwards.
        removeFromParentAndCleanup(true);
    }
}

// Rebuilds the vertices of the live particles on each call, from the state update left behind.
// Nothing is submitted when none are alive.
void ParticleSystem::draw(Renderer& renderer, const glm::mat4& m, uint32_t) {
    if (particleCount == 0) return;

    // The particle's centre in world space: its birth place in the space of its position
    // type plus its offset from there, turned and scaled by the system's transform.
    glm::mat4 originToWorld(1.0f);
    switch (positionType) {
    case PositionType::Free: break;  // origins are in world space already
    case PositionType::Relative: {
        // The parent's transform, as this visit places it.
        const glm::mat4& toParent = getNodeToParentTransform();
        // Scaled to nothing: no particle shows.
        if (glm::determinant(toParent) == 0.0f) return;
        // `m` is the parent's placement times `toParent`, so multiplying by the inverse leaves the
        // parent's placement, the space in which currentOrigin stored these origins. The
        // determinant test above guards the inverse.
        originToWorld = m * glm::inverse(toParent);
        break;
    }
    // Grouped origins are zero, so this gives the system's present position and living particles
    // move along with it.
    case PositionType::Grouped: originToWorld = m; break;
    }
    const float opacity = float(displayedOpacity) / 255.0f;
    const float tintR = float(displayedColor.r) / 255.0f;
    const float tintG = float(displayedColor.g) / 255.0f;
    const float tintB = float(displayedColor.b) / 255.0f;
    // Adding 0.5 rounds to the nearest byte where the cast alone would cut: 0.5 becomes 128, not
    // 127.
    const auto toByte = [](float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); };

    for (int i = 0; i < particleCount; ++i) {
        const Particle& p = particles[static_cast<std::size_t>(i)];
        const glm::vec4 birth = originToWorld * glm::vec4(p.origin, 1.0f);
        const float half = p.size * 0.5f;
        // Clockwise degrees, as node rotations.
        const float turn = -degreesToRadians(p.rotation);
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        // Corners in the system's space: top-left, bottom-left, top-right, bottom-right.
        const float cornerX[4] = {-half, -half, half, half};
        // Counter-clockwise rotation below and the index pattern of makeQuads both depend on this
        // corner order.
        const float cornerY[4] = {half, -half, half, -half};
        const float cornerU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // V is 0 at the top corners, so the first row of the image appears at the top of the
        // particle.
        const float cornerV[4] = {0.0f, 1.0f, 0.0f, 1.0f};

        const float alpha = clamp01(p.color.a) * opacity;
        // Premultiplied textures need the tint scaled by alpha too, or a fading particle would
        // keep adding its full colour. With the flag off, alpha fades alone.
        const float colourScale = opacityModifyRgb ? alpha : 1.0f;
        const uint8_t r = toByte(clamp01(p.color.r) * tintR * colourScale);
        const uint8_t g = toByte(clamp01(p.color.g) * tintG * colourScale);
        const uint8_t b = toByte(clamp01(p.color.b) * tintB * colourScale);
        const uint8_t a = toByte(alpha);

        Vertex* out = quadVertices.data() + static_cast<std::size_t>(i) * 4;
        for (int k = 0; k < 4; ++k) {
            // The corner is turned about the particle's own centre first and then shifted by its
            // offset, so spin does not swing the particle round the emitter.
            const float lx = p.position.x + cornerX[k] * c - cornerY[k] * s;
            const float ly = p.position.y + cornerX[k] * s + cornerY[k] * c;
            Vertex& v = out[k];
            // glm indexes as m[column][row]. Only the first two columns are used: the translation
            // in column 3 is left out because `birth` already carries the placement. The system's
            // rotation and scale thus act on the offset, for free particles too.
            v.x = birth.x + m[0][0] * lx + m[1][0] * ly;
            v.y = birth.y + m[0][1] * lx + m[1][1] * ly;
            v.z = birth.z + m[0][2] * lx + m[1][2] * ly;
            v.r = r;
            v.g = g;
            v.b = b;
            v.a = a;
            v.u = cornerU[k];
            v.v = cornerV[k];
        }
    }
    // Sends only the live front part of the buffers: 4 vertices and 6 indices per particle.
    renderer.addTriangles(texture.get(), 0, blendFunc, quadVertices.data(), static_cast<std::size_t>(particleCount) * 4,
                          quadIndices.data(), static_cast<std::size_t>(particleCount) * 6);
}

void ParticleSystem::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Node::describe(fields);
    // Values are JSON text, so the number and the boolean go in bare while the file name has to be
    // quoted.
    fields.emplace_back("particles", formatString("%d", particleCount));
    fields.emplace_back("active", active ? "true" : "false");
    if (!file.empty()) fields.emplace_back("file", jsonQuote(file));
}

}  // namespace engine
