// The one way this tool includes tinygltf: no image decoding or encoding (the character's
// files carry no images, its textures are PNGs of their own), so stb is not needed.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
