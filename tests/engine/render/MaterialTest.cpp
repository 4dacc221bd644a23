// Material files: the shipped outline material, technique selection, and no material
// (one log line naming the file) for files that are missing or wrong in any part.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/gles3/GlBlendFactor.h"
#include "support/EngineFixture.h"

namespace engine::test {
namespace {

// Tests here write materials as property lists and load them back by file name. The helper pastes
// the pass entries in unchanged, so a test can break one of them while the rest of the file stays
// valid.
class MaterialTest : public testing_support::EngineFixture {
protected:
    // A material file of one technique "plain" with these pass entries.
    void writeMaterial(const std::string& name, const std::string& passes) {
        // The second technique has a single empty pass, which loads with the default state. It
        // gives the selection test something to switch to and is no cause for refusal in the
        // broken files.
        writeResource(name, "<plist><dict><key>techniques</key><array>"
                            "<dict><key>name</key><string>plain</string><key>passes</key><array>" +
                                passes + "</array></dict>"
                                         "<dict><key>name</key><string>second</string><key>passes</key>"
                                         "<array><dict/></array></dict>"
                                         "</array></dict></plist>");
    }
};

TEST_F(MaterialTest, TheShippedOutlineMaterialHasAHullPassAndATexturedPass) {
    // Switches from the fixture's resources to the shipped ones, so it must come before the load.
    FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
    Material* material = Material::createWithFilename("Shaders/materials/outline.material");
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->setTechnique("outline"));
    const MaterialTechnique& outline = material->getTechnique();
    ASSERT_EQ(outline.passes.size(), 2u);
    const MaterialPass& hull = outline.passes[0];
    ASSERT_TRUE(hull.program);
    EXPECT_NE(hull.program->getVertexSource().find("u_outlineWidth"), std::string::npos);
    // The hull shows only its back faces; with its front faces drawn it would cover the model
    // instead of showing as a rim around it.
    EXPECT_EQ(hull.state.cull, MeshRenderState::Cull::Front);
    EXPECT_TRUE(hull.state.depthTest);
    ASSERT_EQ(hull.uniforms.size(), 2u);
    const MaterialPass& textured = outline.passes[1];
    EXPECT_FALSE(textured.program);  // the standard skinned program
    EXPECT_EQ(textured.state.cull, MeshRenderState::Cull::Back);
}

// Each blend a material names, as the GL factors it draws with: compared with GL's own
// enums, so that a wrong constant in the engine's blend functions cannot pass.
TEST_F(MaterialTest, EachBlendNameGivesItsGlFactors) {
    struct Case {
        const char* blend;
        bool enabled;
        GLenum source, destination;
    };
    const Case cases[] = {
        {"additive", true, GL_ONE, GL_ONE},
        {"premultiplied", true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {"alpha", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {"none", false, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},  // off: the factors are not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        const std::string name = std::string("blend-") + c.blend + ".material";
        // The pass names no shaders and no other state, so the blend is all that differs between
        // these files.
        writeMaterial(name, std::string("<dict><key>renderState</key><dict><key>blend</key><string>") + c.blend +
                                "</string></dict></dict>");
        Material* material = Material::createWithFilename(name);
        ASSERT_NE(material, nullptr);
        // No technique has been chosen, so this is the first one, "plain", which holds the pass
        // written above.
        const MeshRenderState& state = material->getTechnique().passes[0].state;
        EXPECT_EQ(state.blend, c.enabled);
        if (!c.enabled) continue;
        EXPECT_EQ(glBlendFactor(state.blendFunc.src), c.source);
        EXPECT_EQ(glBlendFactor(state.blendFunc.dst), c.destination);
    }
}

TEST_F(MaterialTest, ReadsRenderStatesAndUniformsAndSelectsTechniquesByName) {
    writeResource("shaders/a.vert", "vertex");
    writeResource("shaders/a.frag", "fragment");
    // The uniforms mix a lone integer with an array of reals to cover both forms a value can take.
    writeMaterial("m.material",
                  "<dict><key>vertexShader</key><string>shaders/a.vert</string>"
                  "<key>fragmentShader</key><string>shaders/a.frag</string>"
                  "<key>renderState</key><dict><key>cullFace</key><string>none</string>"
                  "<key>depthTest</key><false/><key>depthWrite</key><false/>"
                  "<key>blend</key><string>additive</string></dict>"
                  "<key>uniforms</key><dict><key>u_width</key><integer>3</integer>"
                  "<key>u_tint</key><array><real>0.5</real><real>0.25</real><real>1</real></array></dict></dict>");
    Material* material = Material::createWithFilename("m.material");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getTechnique().name, "plain");  // the first until another is chosen
    const MaterialPass& pass = material->getTechnique().passes[0];
    EXPECT_EQ(pass.program->getVertexSource(), "vertex");
    EXPECT_EQ(pass.state.cull, MeshRenderState::Cull::None);
    EXPECT_FALSE(pass.state.depthTest);
    EXPECT_FALSE(pass.state.depthWrite);
    EXPECT_TRUE(pass.state.blend);
    ASSERT_EQ(pass.uniforms.size(), 2u);
    // The file lists u_width first but u_tint is expected first, so the uniforms do not follow the
    // order of the file.
    EXPECT_EQ(pass.uniforms[0].name, "u_tint");
    EXPECT_EQ(pass.uniforms[0].components, 3);
    EXPECT_FLOAT_EQ(pass.uniforms[0].values[1], 0.25f);
    // A lone number becomes one component, and the integer 3 is read as a float.
    EXPECT_EQ(pass.uniforms[1].components, 1);
    EXPECT_FLOAT_EQ(pass.uniforms[1].values[0], 3.0f);

    // An unknown name returns false and leaves the current technique in place, so a caller that
    // ignores the result stays with the old one.
    EXPECT_FALSE(material->setTechnique("outline"));
    EXPECT_EQ(material->getTechnique().name, "plain");
    EXPECT_TRUE(material->setTechnique("second"));
    EXPECT_EQ(material->getTechnique().name, "second");
    // The empty pass has the default state and takes over nothing from "plain", which turned off
    // culling and both depth flags.
    EXPECT_EQ(material->getTechnique().passes[0].state, MeshRenderState{});
}

TEST_F(MaterialTest, AMissingOrMalformedFileGivesNoMaterialAndOneLogLine) {
    // This shader exists so that half and lost fail on the fragment side: half gives no fragment
    // shader, and lost names one that is not there.
    writeResource("shaders/a.vert", "vertex");
    writeResource("empty.material", "");
    writeResource("text.material", "not a plist at all");
    writeResource("array.material", "<plist><array/></plist>");
    writeResource("none.material", "<plist><dict><key>techniques</key><array/></dict></plist>");
    // The pass in this file is fine; it is the technique that lacks a name.
    writeResource("nameless.material",
                  "<plist><dict><key>techniques</key><array><dict><key>passes</key><array><dict/></array>"
                  "</dict></array></dict></plist>");
    writeMaterial("half.material", "<dict><key>vertexShader</key><string>shaders/a.vert</string></dict>");
    writeMaterial("lost.material", "<dict><key>vertexShader</key><string>shaders/a.vert</string>"
                                   "<key>fragmentShader</key><string>shaders/none.frag</string></dict>");
    writeMaterial("cull.material",
                  "<dict><key>renderState</key><dict><key>cullFace</key><string>sideways</string></dict></dict>");
    writeMaterial("blend.material",
                  "<dict><key>renderState</key><dict><key>blend</key><string>mix</string></dict></dict>");
    // A flag has to be a plist boolean; the string "yes" is not taken as true.
    writeMaterial("flag.material",
                  "<dict><key>renderState</key><dict><key>depthTest</key><string>yes</string></dict></dict>");
    // Five numbers are one more than the four components of a GLSL vec4.
    writeMaterial("five.material", "<dict><key>uniforms</key><dict><key>u</key><array><real>1</real><real>1</real>"
                                   "<real>1</real><real>1</real><real>1</real></array></dict></dict>");
    writeMaterial("word.material", "<dict><key>uniforms</key><dict><key>u</key><string>red</string></dict></dict>");
    // The empty string leaves "plain" with no passes, and that refuses the whole file even though
    // "second" is valid.
    writeMaterial("passless.material", "");
    // missing.material is the one name in this list that was not written above.
    for (const char* name : {"missing.material", "empty.material", "text.material", "array.material", "none.material",
                             "nameless.material", "half.material", "lost.material", "cull.material", "blend.material",
                             "flag.material", "five.material", "word.material", "passless.material"}) {
        SCOPED_TRACE(name);
        // Opened inside the loop so that each file's lines are counted from zero.
        LogCapture log;
        EXPECT_EQ(Material::createWithFilename(name), nullptr);
        EXPECT_EQ(log.count(name), 1);
        // This holds for lost.material too, where the file that cannot be found is the shader: the
        // single line has to name the material, with no second line about the shader.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

}  // namespace
}  // namespace engine::test
