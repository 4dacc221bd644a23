// GltfReader: reads glTF 2.0 binary (GLB) files into tinygltf's document and takes typed
// arrays out of its accessors with every range checked, for the model and animation
// loaders. Only what is inside the file counts: references to outside files are refused,
// and embedded images are not decoded (models take their textures by path). Include it
// from loader sources only: it brings in tinygltf and its JSON library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The engine compiles tinygltf once (GltfReader.cpp) without file access or image
// codecs; every source that includes it must agree, so it is included through here.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace engine::gltf {

// Largest file read, and the largest count of elements taken from one accessor; a file
// or accessor beyond them is refused rather than allocated for.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;
inline constexpr std::size_t kMaxAccessorElements = 1u << 22;
// The JSON chunk's budget: real models and animations hold a few thousand values (their
// data lies in the binary chunk), and at this many any file's tree stays under ~100 MB.
inline constexpr std::size_t kMaxJsonValues = 1u << 18;
inline constexpr std::size_t kMaxJsonDepth = 64;

// Reads the resource file `path` (through FileUtils); false with the reason in `error`.
bool readFile(std::string_view path, tinygltf::Model& model, std::string& error);
// Reads GLB bytes (version 2 only, the JSON chunk within its budget); false with the
// reason in `error`.
bool readMemory(const uint8_t* data, std::size_t size, tinygltf::Model& model, std::string& error);

// The elements of accessor `index` as floats, `components` per element (normalised
// integers become 0..1 or -1..1). False, with the reason, when the accessor is missing,
// of another shape, sparse, or reaches past its buffer.
bool readFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error);
// Unsigned integer elements (indices, joints): `components` per element.
bool readUnsigned(const tinygltf::Model& model, int index, int components, std::vector<uint32_t>& out,
                  std::string& error);

}  // namespace engine::gltf
