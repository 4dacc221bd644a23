// The one place tinygltf is compiled. Its file-system callbacks are replaced by ones
// that refuse everything, so a file can never make the loader read another file, and
// images are skipped undecoded.
// tinygltf's writer needs the file streams it does not include itself.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include "engine/render/GltfReader.h"

#include <limits>

#include "engine/core/Excerpt.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/render/JsonBudget.h"

namespace engine::gltf {

namespace {

bool refuseFileExists(const std::string&, void*) { return false; }
// The path comes back as given, so tinygltf expands no home directory or environment variable in
// it.
std::string keepPath(const std::string& path, void*) { return path; }
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "outside file refused: " + path + "\n";
    return false;
}
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing refused\n";
    return false;
}
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // True tells tinygltf that the image was handled. False would count as a failed image and
    // could fail the load of a model whose geometry is fine.
    return true;
}

// tinygltf's first complaint, quoted short: it may repeat a whole buffer URI.
std::string firstLine(const std::string& text) {
    // Without a newline, find gives npos and substr keeps the whole text. An empty text, or one
    // that opens with a newline, gives the fallback wording.
    const std::string_view line = std::string_view(text).substr(0, text.find('\n'));
    return line.empty() ? std::string("not a glTF binary file") : excerpt(line, 120);
}

// MAT2 and MAT3 fall through to 0 and so never match a caller that asks for one component or more.
// glTF pads their columns for small component types, which the packed element layout used here
// does not allow for.
int componentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}

// 0 marks a type that cannot be read, and locate() refuses the accessor on it. Otherwise the size
// is both the step between components and part of the range check.
int componentBytes(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

// Where the accessor's elements lie: checked against the view and the buffer.
struct Span {
    // Points into the model's own buffer, so a span is good only while the model lives and its
    // buffers are unchanged.
    const unsigned char* first = nullptr;
    std::size_t count = 0;
    // Bytes from the start of one element to the start of the next; never less than one element's
    // size once locate() has filled it.
    std::size_t stride = 0;
    int componentType = 0;
    bool normalized = false;
};

// Both readers go through here before they touch any data. The checks follow the chain from
// accessor to view to buffer, proving each index before it is used, and `span` is written only
// after the last one, so a refusal leaves it as it was.
bool locate(const tinygltf::Model& model, int index, int components, Span& span, std::string& error) {
    if (index < 0 || std::size_t(index) >= model.accessors.size()) {
        error = formatString("accessor %d does not exist", index);
        return false;
    }
    const tinygltf::Accessor& accessor = model.accessors[std::size_t(index)];
    // A sparse accessor keeps replacement values in other views, to be laid over the base data.
    // Reading the base alone would give wrong numbers without an error.
    if (accessor.sparse.isSparse) {
        error = formatString("accessor %d is sparse", index);
        return false;
    }
    if (componentCount(accessor.type) != components) {
        error = formatString("accessor %d has %d components, %d expected", index, componentCount(accessor.type),
                             components);
        return false;
    }
    const int bytes = componentBytes(accessor.componentType);
    if (bytes == 0) {
        error = formatString("accessor %d has an unknown component type", index);
        return false;
    }
    // Checked before any arithmetic on the count. With the stride limit of 252 below, the largest
    // reach is 4194303 * 252 + 64 = 1056964420 bytes, which fits even a 32-bit size_t.
    if (accessor.count > kMaxAccessorElements) {
        error = formatString("accessor %d has too many elements", index);
        return false;
    }
    // glTF lets an accessor go without a view, meaning all zeros; such an accessor is refused
    // here, with its index of -1 caught by the first test.
    if (accessor.bufferView < 0 || std::size_t(accessor.bufferView) >= model.bufferViews.size()) {
        error = formatString("accessor %d has no buffer view", index);
        return false;
    }
    const tinygltf::BufferView& view = model.bufferViews[std::size_t(accessor.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= model.buffers.size()) {
        error = formatString("accessor %d has no buffer", index);
        return false;
    }
    const std::vector<unsigned char>& data = model.buffers[std::size_t(view.buffer)].data;
    const std::size_t elementBytes = std::size_t(bytes) * std::size_t(components);
    // A byteStride of 0 means tightly packed: a VEC3 of floats then steps by 12 bytes.
    const std::size_t stride = view.byteStride == 0 ? elementBytes : view.byteStride;
    // Every size below is bounded (counts by kMaxAccessorElements, offsets by the buffer),
    // so the sums cannot wrap once each part is checked against the buffer's size.
    if (stride < elementBytes || stride > 252 || view.byteOffset > data.size() ||
        view.byteLength > data.size() - view.byteOffset || accessor.byteOffset > view.byteLength) {
        error = formatString("accessor %d lies outside its buffer", index);
        return false;
    }
    // Cannot wrap below zero, because the accessor's offset was just held to the view's length.
    const std::size_t available = view.byteLength - accessor.byteOffset;
    // The last element needs only its own bytes, not a whole stride: three float VEC3s at stride
    // 16 take 2 * 16 + 12 = 44 bytes, not 48. A count of 0 must skip the sum, since count - 1
    // would wrap.
    if (accessor.count > 0 && (accessor.count - 1) * stride + elementBytes > available) {
        error = formatString("accessor %d reaches past its buffer view", index);
        return false;
    }
    span.first = data.data() + view.byteOffset + accessor.byteOffset;
    span.count = accessor.count;
    span.stride = stride;
    span.componentType = accessor.componentType;
    span.normalized = accessor.normalized;
    return true;
}

// A GLB file opens with "glTF", its version and length, then the JSON chunk's length and
// type; all little-endian 32-bit words.
constexpr std::size_t kHeaderBytes = 20;
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"

// Built byte by byte, so neither the alignment of `at` nor the machine's byte order matters: 02 00
// 00 00 gives 2. Each byte is widened first so that the shift by 24 stays unsigned.
uint32_t word(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The header checked, and the JSON chunk held to its budget before tinygltf builds a tree
// of it: a 60 MB flat array would otherwise take gigabytes.
bool checkHeaderAndJson(const uint8_t* data, std::size_t size, std::string& error) {
    // The size test has to come first: memcmp and the words read below reach up to byte 19.
    if (size < kHeaderBytes || std::memcmp(data, "glTF", 4) != 0) {
        error = "not a glTF binary file";
        return false;
    }
    const uint32_t version = word(data + 4);
    if (version != 2) {
        error = "glTF binary version " + std::to_string(version) + " (only version 2 is read)";
        return false;
    }
    // A claim by the file, not yet a fact. It is compared with size - 20, which cannot wrap after
    // the test above, so a 100-byte file may claim at most 80 bytes of JSON.
    const uint32_t jsonBytes = word(data + 12);
    if (word(data + 16) != kJsonChunk || jsonBytes > size - kHeaderBytes) {
        error = "the JSON chunk is missing or cut short";
        return false;
    }
    const std::string_view json(reinterpret_cast<const char*>(data + kHeaderBytes), jsonBytes);
    return withinJsonBudget(json, {kMaxJsonValues, kMaxJsonDepth}, error);
}

template <typename T>
T load(const unsigned char* at) {
    // Copied rather than read through a cast pointer, as an element may lie at an address not
    // aligned for T. The bytes are taken in the machine's own order, which must be little-endian
    // like glTF's data.
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

}  // namespace

// The cheap refusals come first and leave `model` untouched. Once parsing has begun the model is
// reset, so after a later failure it may be empty or half filled and must not be used.
bool readMemory(const uint8_t* data, std::size_t size, tinygltf::Model& model, std::string& error) {
    if (data == nullptr || size == 0) {
        error = "empty file";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = "file of " + std::to_string(size) + " bytes is larger than " + std::to_string(kMaxFileBytes);
        return false;
    }
    if (!checkHeaderAndJson(data, size, error)) return false;
    tinygltf::TinyGLTF loader;
    // Both hooks must be in place before the load call, since tinygltf uses them while it resolves
    // the URIs of buffers and images.
    loader.SetFsCallbacks({&refuseFileExists, &keepPath, &refuseRead, &refuseWrite, nullptr});
    loader.SetImageLoader(&skipImage, nullptr);
    std::string err;
    std::string warn;
    model = tinygltf::Model();
    // The narrowing cast loses nothing, because the size was held to kMaxFileBytes above. The last
    // argument is the base directory, empty because no outside file is to be found.
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(size), "")) {
        error = firstLine(err);
        return false;
    }
    return true;
}

bool readFile(std::string_view path, tinygltf::Model& model, std::string& error) {
    const std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(path);
    // A file that is absent and one of no bytes look the same here, hence the shared message.
    if (bytes.empty()) {
        error = "missing or empty";
        return false;
    }
    // `bytes` may go when this returns: the model holds its buffer data in vectors of its own.
    return readMemory(bytes.data(), bytes.size(), model, error);
}

// Steps by the span's stride between elements and by the component size within one, and packs the
// results without gaps. For float VEC3s at stride 32, component 1 of element 2 is read at byte 2 *
// 32 + 4 = 68 and written to out[7].
bool readFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error) {
    Span span;
    if (!locate(model, index, components, span, error)) return false;
    out.resize(span.count * std::size_t(components));
    const int bytes = componentBytes(span.componentType);
    for (std::size_t i = 0; i < span.count; ++i) {
        const unsigned char* element = span.first + i * span.stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* at = element + std::size_t(c) * std::size_t(bytes);
            float value = 0.0f;
            switch (span.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: value = load<float>(at); break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                value = span.normalized ? float(load<uint8_t>(at)) / 255.0f : float(load<uint8_t>(at));
                break;
            case TINYGLTF_COMPONENT_TYPE_BYTE:
                // Signed bytes run from -128 to 127, so -128 / 127 would come out just under -1;
                // the max brings it back to -1.
                value = span.normalized ? std::max(float(load<int8_t>(at)) / 127.0f, -1.0f) : float(load<int8_t>(at));
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                value = span.normalized ? float(load<uint16_t>(at)) / 65535.0f : float(load<uint16_t>(at));
                break;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
                value = span.normalized ? std::max(float(load<int16_t>(at)) / 32767.0f, -1.0f)
                                        : float(load<int16_t>(at));
                break;
            // 32-bit unsigned integers pass locate() but end here. `out` has its new size by then,
            // so its contents mean nothing after this failure.
            default:
                error = formatString("accessor %d cannot be read as numbers", index);
                return false;
            }
            out[i * std::size_t(components) + std::size_t(c)] = value;
        }
    }
    return true;
}

bool readUnsigned(const tinygltf::Model& model, int index, int components, std::vector<uint32_t>& out,
                  std::string& error) {
    Span span;
    if (!locate(model, index, components, span, error)) return false;
    const int bytes = componentBytes(span.componentType);
    // Signed and float accessors also pass locate(), and their bits would turn into meaningless
    // indices. Refusing them before the resize leaves `out` as it was.
    if (span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        error = formatString("accessor %d does not hold unsigned integers", index);
        return false;
    }
    out.resize(span.count * std::size_t(components));
    for (std::size_t i = 0; i < span.count; ++i) {
        const unsigned char* element = span.first + i * span.stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* at = element + std::size_t(c) * std::size_t(bytes);
            uint32_t value = 0;
            // The width alone is enough to choose the type, as only the three unsigned ones get
            // this far; 4 bytes cannot be a float here.
            if (bytes == 1) value = load<uint8_t>(at);
            else if (bytes == 2) value = load<uint16_t>(at);
            else value = load<uint32_t>(at);
            out[i * std::size_t(components) + std::size_t(c)] = value;
        }
    }
    return true;
}

}  // namespace engine::gltf
