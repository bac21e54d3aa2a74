// Every triangle of the road's cross-sections must face the rider: the device culls the back
// faces, so a triangle wound the wrong way is a hole through which the sky shows.
#include "Engine/Road/Road.h"
#include "GameData/CourseData.h"
#include "GameData/ScenarioData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Engine::CRoad;

namespace {

D3DXVECTOR3 At(const DX8::D3DVERTEX& v) { return {v.x, v.y, v.z}; }

// The normal of the side the device draws: front faces run clockwise seen from the viewer.
D3DXVECTOR3 FrontNormal(const DX8::D3DVERTEX* t)
{
    const D3DXVECTOR3 a = At(t[0]);
    const D3DXVECTOR3 b = At(t[1]) - a;
    const D3DXVECTOR3 c = At(t[2]) - a;
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &b, &c);
    D3DXVec3Normalize(&n, &n);
    return n;
}

TEST(RoadFacesTest, EveryTriangleFacesUpOrTowardsTheRoadOnBothSides)
{
    // A straight road along z: a bay between 100 and 250, then a crosswalk, an intersection, a
    // railroad crossing and rough lanes on either side.
    CRoad road;
    GameData::CCourseData course;
    for (const auto& [z, kind] : std::vector<std::pair<double, int>>{
             {-100, 0}, {100, 1}, {150, 2}, {200, 3}, {250, 0}, {600, 0}, {900, 0}}) {
        course.Coordinates.insert(course.Coordinates.end(), {0.0, 0.0, z, static_cast<double>(kind)});
    }
    GameData::CScenarioData scenario;
    scenario.RoadTexture = "road.bmp";
    road.Build(course, scenario);
    road.AddCrosswalk(405.0);
    road.AddCrossing(510.0);
    road.AddRailroadCrossing(610.0);
    for (int lane : {-2, 2}) {
        auto record = std::make_unique<GameData::CRoadSurfInfo>();
        record->Kind = 1;
        record->Lane = lane;
        record->Start = 650.0;
        record->End = 670.0;
        course.RoadSurfaces.Add(std::move(record));
    }
    road.AddSurfaceSections(course);
    ASSERT_GE(road.GetLength(), 700.0);
    const double hw = road.GetHalfWidth();

    const struct Case {
        const char* kind;
        double s;
        bool roadside; // ground, sidewalk and kerb beside the roadway
    } cases[] = {
        {"plain", 300.0, true},       {"bay taper in", 110.0, true}, {"bay", 170.0, true},
        {"bay taper out", 220.0, true}, {"crosswalk", 400.0, true},  {"railroad crossing", 600.0, true},
        {"rough lanes", 650.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<DX8::D3DVERTEX> triangles;
        road.AddSection(c.s, 0, triangles);
        ASSERT_FALSE(triangles.empty());
        ASSERT_EQ(triangles.size() % 3, 0u);
        // Counted per side (0 left, 1 right): road surface, roadside beyond the kerb, kerb faces.
        int surface[2] = {0, 0}, roadside[2] = {0, 0}, kerb[2] = {0, 0};
        for (std::size_t i = 0; i < triangles.size(); i += 3) {
            const DX8::D3DVERTEX* t = &triangles[i];
            const D3DXVECTOR3 n = FrontNormal(t);
            const float x = (t[0].x + t[1].x + t[2].x) / 3.0f;
            const int side = x > 0.0f ? 1 : 0;
            const std::string where = "triangle " + std::to_string(i / 3) + " at x " + std::to_string(x);
            if (n.y > 0.99f) {
                ++(std::fabs(x) < hw ? surface : roadside)[side];
            } else {
                // A kerb face: upright, turned towards the road.
                EXPECT_NEAR(n.y, 0.0f, 1e-3f) << where;
                EXPECT_LT(n.x * x, 0.0f) << where << " faces away from the road";
                ++kerb[side];
            }
            // The normals the device lights by lie on the drawn side.
            for (int k = 0; k < 3; ++k) {
                const D3DXVECTOR3 vertexNormal(t[k].nx, t[k].ny, t[k].nz);
                EXPECT_GT(D3DXVec3Dot(&vertexNormal, &n), 0.99f) << where << " vertex " << k;
            }
        }
        for (int side : {0, 1}) {
            SCOPED_TRACE(side ? "right" : "left");
            EXPECT_GT(surface[side], 0);
            EXPECT_EQ(roadside[side] > 0, c.roadside);
            EXPECT_EQ(kerb[side] > 0, c.roadside);
        }
        EXPECT_EQ(surface[0], surface[1]) << "the road surface is symmetric";
        EXPECT_EQ(roadside[0], roadside[1]);
        EXPECT_EQ(kerb[0], kerb[1]);
    }

    // An intersection leaves its band to the intersection object.
    std::vector<DX8::D3DVERTEX> triangles;
    road.AddSection(500.0, 0, triangles);
    EXPECT_TRUE(triangles.empty());
}

} // namespace
