// Box geometry: faces that turn outwards with their UVs in their own atlas cell, and
// weights that blend across a joint so a bent knee stays closed.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "TestRecipe.h"
#include "tools/character/BoxMesh.h"
#include "tools/character/SkinAtlas.h"

namespace {

using namespace character;

// Sends the shared JSON recipe through the real parser, so the tests work on what a file would
// give. A parse failure is recorded here and an empty Recipe returned, as a function with a return
// value cannot use ASSERT.
Recipe small() {
    std::string error;
    auto r = parseRecipe(charactertest::smallRecipe().dump(), "test.json", error);
    EXPECT_TRUE(r) << error;
    return r ? *r : Recipe{};
}

// Compares the winding of each triangle with its stored normal, for body and head alike, then
// checks the head's front face against its atlas cell.
TEST(BoxMesh, EveryTriangleTurnsOutwardsAndLiesInItsAtlasCell) {
    const Recipe r = small();
    std::string error;
    const auto atlas = SkinAtlas::layout(r, error);
    ASSERT_TRUE(atlas) << error;
    for (bool body : {true, false}) {
        const auto mesh = body ? buildBodyMesh(r, *atlas, error) : buildHeadMesh(r, *atlas, error);
        ASSERT_TRUE(mesh) << error;
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const MeshVertex& a = mesh->vertices[mesh->indices[t]];
            const MeshVertex& b = mesh->vertices[mesh->indices[t + 1]];
            const MeshVertex& c = mesh->vertices[mesh->indices[t + 2]];
            // The cross product follows the order of the corners, so a positive dot product means
            // they run counter-clockwise seen from outside. Canvas::draw tells front from back by
            // that order. A triangle without area gives 0 and fails as well.
            const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::dot(n, a.normal), 0.0f) << "triangle " << t / 3 << " turns inwards";
            // All three corners must carry exactly the same normal, so faces that meet at a box
            // edge cannot share vertices there.
            ASSERT_EQ(a.normal, b.normal);
            ASSERT_EQ(a.normal, c.normal);
        }
    }
    // The head's front wears the cloth material; its UVs stay inside that cell.
    const auto head = buildHeadMesh(r, *atlas, error);
    const UvRect front = atlas->uvRect("cloth", Face::Front);
    int frontVertices = 0;
    for (const MeshVertex& v : head->vertices) {
        // Exact comparison is meant: the front is picked out by a normal of precisely +z.
        if (v.normal != glm::vec3(0, 0, 1)) continue;
        ++frontVertices;
        EXPECT_GE(v.uv.x, front.origin.x - 1e-6f);
        EXPECT_LE(v.uv.x, front.origin.x + front.size.x + 1e-6f);
        EXPECT_GE(v.uv.y, front.origin.y - 1e-6f);
        EXPECT_LE(v.uv.y, front.origin.y + front.size.y + 1e-6f);
    }
    // Four corners make one quad. The count also proves that the loop above really checked
    // something.
    EXPECT_EQ(frontVertices, 4);
}

// Walks the rings of one leg from hip to ankle and checks how the weight passes from the thigh to
// the shin.
TEST(BoxMesh, WeightsBlendHalfAtTheJointAndNoneASpanAway) {
    const Recipe r = small();
    std::string error;
    const auto atlas = SkinAtlas::layout(r, error);
    const auto mesh = buildBodyMesh(r, *atlas, error);
    ASSERT_TRUE(mesh) << error;
    const int thigh = r.jointIndex("THIGH_L");
    const int shin = r.jointIndex("SHIN_L");
    // Adds up every slot that names the joint. Unused slots name joint 0 with weight 0, so they
    // add nothing even when joint 0 is asked for.
    auto weightOf = [](const MeshVertex& v, int joint) {
        float w = 0;
        for (int k = 0; k < 4; ++k) w += v.joints[k] == joint ? v.weights[k] : 0.0f;
        return w;
    };
    struct Expect {
        float y, thighWeight;
    };
    // The thigh box (7..12) and the shin box (2..7) blend around the knee at 7, span 1.
    const Expect expected[] = {{12, 1}, {8, 1}, {7, 0.5f}, {6, 0}, {2, 0}};
    for (const Expect& e : expected) {
        int found = 0;
        for (const MeshVertex& v : mesh->vertices) {
            // Only the leg on the positive x side is looked at. The heights are small whole
            // numbers, which a float holds exactly, so a ring has to sit precisely at the expected
            // y.
            if (v.position.x <= 0 || v.position.y != e.y || v.position.y > 12) continue;
            if (weightOf(v, thigh) + weightOf(v, shin) < 0.999f) continue;  // not a leg vertex
            ++found;
            EXPECT_NEAR(weightOf(v, thigh), e.thighWeight, 1e-6f) << "at y = " << e.y;
            EXPECT_NEAR(weightOf(v, shin), 1.0f - e.thighWeight, 1e-6f) << "at y = " << e.y;
        }
        // Without this a mesh that lacks the ring would pass, since the loop would have compared
        // nothing.
        EXPECT_GT(found, 0) << "no ring at y = " << e.y;
    }
    for (const MeshVertex& v : mesh->vertices) {
        for (int k = 0; k < 4; ++k) {
            if (v.weights[k] == 0.0f) {
                EXPECT_EQ(v.joints[k], 0) << "an unused slot names joint 0";
            }
        }
    }
}

// Checks the layout by comparing every pair of cells, then paints two skins on the same layout and
// compares one pixel of each material.
TEST(SkinAtlas, CellsFitWithoutOverlapAndSkinsDifferOnlyInTheirPalette) {
    const Recipe r = small();
    std::string error;
    const auto atlas = SkinAtlas::layout(r, error);
    ASSERT_TRUE(atlas) << error;
    std::vector<UvRect> rects;
    for (const char* m : {"skin", "cloth"}) {
        for (Face f : allFaces) rects.push_back(atlas->uvRect(m, f));
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            // Two rectangles are apart if one ends before the other begins on either axis.
            // Touching is allowed: x from 0 to 0.25 and x from 0.25 to 0.5 count as apart.
            const bool apart = rects[i].origin.x + rects[i].size.x <= rects[j].origin.x ||
                               rects[j].origin.x + rects[j].size.x <= rects[i].origin.x ||
                               rects[i].origin.y + rects[i].size.y <= rects[j].origin.y ||
                               rects[j].origin.y + rects[j].size.y <= rects[i].origin.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    const pack::PixelImage pale = atlas->paint(r, r.skins[0]);
    const pack::PixelImage dark = atlas->paint(r, r.skins[1]);
    const UvRect skin = atlas->uvRect("skin", Face::Front);
    const UvRect cloth = atlas->uvRect("cloth", Face::Front);
    auto pixel = [&](const pack::PixelImage& im, const UvRect& rect) {
        // Samples halfway across and three quarters down the cell. With an origin of 0.25, a size
        // of 0.25 and an image 64 wide and high, that is pixel (24, 28).
        const uint8_t* p = im.at(static_cast<int>((rect.origin.x + rect.size.x / 2) * im.width),
                                 static_cast<int>((rect.origin.y + rect.size.y * 0.75f) * im.height));
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    // The two skins must differ in the skin material and agree in the cloth; checking only one of
    // these would let a painter pass that ignores the palette or changes everything.
    EXPECT_NE(pixel(pale, skin), pixel(dark, skin));
    EXPECT_EQ(pixel(pale, cloth), pixel(dark, cloth));
    EXPECT_EQ(pixel(pale, cloth), (std::array<uint8_t, 4>{0x33, 0x66, 0x99, 255})) << "the front face keeps its colour";
}

TEST(SkinAtlas, CellsThatDoNotFitAreRefused) {
    nlohmann::json j = charactertest::smallRecipe();
    j["atlasSize"] = 32;
    std::string error;
    const auto r = parseRecipe(j.dump(), "test.json", error);
    // The recipe itself must parse with the small atlas, so that the refusal below can only come
    // from the layout.
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(SkinAtlas::layout(*r, error));
    EXPECT_NE(error.find("32 pixel atlas"), std::string::npos) << error;
}

}  // namespace
