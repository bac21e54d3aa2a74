// The start's camera flight over the game's own courses: the eye never enters the scenery.
#include "Engine/EngineFixture.h"

#include "DX8/AnimationSet.h"
#include "Engine/Roadside/AmbientObjectList.h"

#include <cmath>

namespace {

using StartFlight = EngineTest::EngineFixture;

TEST_F(StartFlight, TheEyeStaysClearOfTheScenery)
{
    for (int index = 0; index < scenarios->GetSize(); ++index) {
        Start(index);
        std::unique_ptr<DX8::CAnimation> path;
        // Any error reported while loading the flight fails the test through Reported.
        Reported([&] { path = pool->GetAnimation("StartAnimation.x", "Animation1", 30); });
        ASSERT_TRUE(path);
        DX8::CAnimationPlayback flight;
        flight.Init(path.get(), false);
        flight.SetLoop(0);
        // Placed as the start sequence places it.
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, -30.0f, 0.0f, 195.0f);
        Engine::CAmbientObjectList* objects = engine->GetAllObjects();
        int samples = 0;
        while (!flight.IsFinished() && samples < 1000) {
            // The flight's matrix is applied first and the placement translation after it, in D3DX
            // row-vector order.
            const D3DXMATRIX camera = flight.GetMatrix() * place;
            const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
            D3DXVECTOR3 eye;
            // Transforming the origin yields the eye's position in world space.
            D3DXVec3TransformCoord(&eye, &origin, &camera);
            for (int i = 0; i < objects->GetSize(); ++i) {
                CSharedPtr<Engine::CAmbientObject> object = objects->GetAt(i);
                const Engine::C2DPoint at = object->GetPosition();
                // A little room round each, for the near plane.
                const bool inside = std::fabs(eye.x - at.x) < object->GetHalfWidth() + 0.5 &&
                                    std::fabs(eye.z - at.y) < object->GetHalfLength() + 0.5 &&
                                    eye.y < object->GetHeight() + 0.5;
                // Objects 0.5 high or less are ignored, so the eye may pass over flat scenery.
                ASSERT_FALSE(inside && object->GetHeight() > 0.5)
                    << "scenario " << index << ", " << flight.GetTime() << " s: the eye (" << eye.x << ", " << eye.y
                    << ", " << eye.z << ") inside object " << object->GetObjectNumber() << " at (" << at.x << ", "
                    << at.y << ")";
            }
            flight.Advance(1.0f / 30.0f);
            ++samples;
        }
        // More than 60 samples at 1/30 s each means the flight lasted over two seconds.
        EXPECT_GT(samples, 60);
        flight.Release();
        // The engine is dropped before the next scenario is started.
        engine.reset();
    }
}

} // namespace
