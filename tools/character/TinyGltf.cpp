// tinygltf's implementation, compiled once for the tool and its tests.
#define TINYGLTF_IMPLEMENTATION
#include "tools/character/TinyGltf.h"
