// Material: how a model is drawn, read from a material file. A material has named
// techniques; one of them is selected (the first, until setTechnique picks another) and
// each of its passes draws the whole model once, in order, with its own shader program,
// render state and uniform values. A pass that names no shaders uses the standard
// skinned program (engine/render/gles3/MeshShaders.h lists the inputs every mesh program
// takes). It does not hold textures: the model's texture is bound for every pass.
//
// The file is a property list:
//   <dict>
//     <key>techniques</key>
//     <array>
//       <dict>
//         <key>name</key> <string>outline</string>
//         <key>passes</key>
//         <array>
//           <dict>
//             <key>vertexShader</key>   <string>Shaders3D/outline.vert</string>
//             <key>fragmentShader</key> <string>Shaders3D/outline.frag</string>
//             <key>renderState</key>
//             <dict>
//               <key>cullFace</key>   <string>front</string>  none | back (default) | front
//               <key>depthTest</key>  <true/>                 default true
//               <key>depthWrite</key> <true/>                 default true
//               <key>blend</key>      <string>none</string>   none | premultiplied (default) | alpha | additive
//             </dict>
//             <key>uniforms</key>
//             <dict>
//               <key>u_outlineWidth</key> <real>3</real>          a number, or a list of 2, 3, 4 or 16
//             </dict>
//           </dict>
//         </array>
//       </dict>
//     </array>
//   </dict>
// Shader names are resource names (through the search paths). A missing or malformed
// file, or a shader file that cannot be read, gives no material and one log line naming
// the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderBackend.h"

namespace engine {

struct MaterialPass {
    Ref<GLProgram> program;  // null: the standard skinned program
    MeshRenderState state;
    std::vector<UniformValue> uniforms;
};

struct MaterialTechnique {
    std::string name;
    std::vector<MaterialPass> passes;
};

class Material : public RefCounted {
public:
    static constexpr std::size_t kMaxTechniques = 32;
    static constexpr std::size_t kMaxPasses = 8;
    static constexpr std::size_t kMaxUniforms = 32;

    // The material of the resource file `path` (autoreleased), or null.
    static Material* createWithFilename(std::string_view path);
    // The material of property-list text; `nameForLog` names it in the log line.
    static Material* createWithString(std::string_view text, std::string_view nameForLog);

    // Selects the technique of this name; false (and the selection unchanged) when the
    // material has none of that name.
    bool setTechnique(std::string_view name);
    const MaterialTechnique& getTechnique() const { return techniques[selected]; }
    const std::vector<MaterialTechnique>& getTechniques() const { return techniques; }
    const std::string& getPath() const { return path; }

private:
    friend class Factory;
    Material() = default;
    std::string path;
    std::vector<MaterialTechnique> techniques;  // never empty
    std::size_t selected = 0;
};

}  // namespace engine
