/*
 * Checks the D3DX math helpers against results worked out by hand: rotations, matrix products,
 * inversion, look-at and perspective matrices, quaternions and vector helpers. Each test builds
 * matrices with the library calls and pushes points through them with Transform. The ExpectNear
 * overloads then compare each vector component or matrix element within a small float tolerance.
 * Products read left to right: the left matrix acts on a point first.
 */
#include "Platform/D3DX/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The failure message names the element by one-based row and column, so element (0, 2) prints as
// 13.
void ExpectNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "element " << r + 1 << c + 1;
}

// D3DXVec3TransformCoord treats the point as having w = 1 and divides the result by the w it
// produces. The perspective test depends on this division.
D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

// A quarter turn must move each axis the left-handed way. For example, +y about x goes to +z, and
// +x about y goes to -z.
TEST(D3DXMathTest, RotationsTurnTheAxesLeftHanded)
{
    struct Case {
        // Points at a D3DX rotation builder that takes an output matrix and an angle.
        D3DXMATRIX* (*rotation)(D3DXMATRIX*, float);
        D3DXVECTOR3 in, out;
    };
    const Case cases[] = {
        {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}},
        {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        c.rotation(&m, D3DX_PI / 2);
        ExpectNear(c.out, Transform(c.in, m));
    }
    // The axis (0, 2, 0) is not unit length. Rotating about it must still match RotationY with the
    // same angle, so the axis is normalised first.
    D3DXMATRIX axis, y;
    D3DXVECTOR3 up(0, 2, 0);
    D3DXMatrixRotationAxis(&axis, &up, 0.7f);
    D3DXMatrixRotationY(&y, 0.7f);
    ExpectNear(y, axis);
}

// Scaling by (2, 3, 4) and then moving by (10, 20, 30) takes (1, 1, 1) to (12, 23, 34). In the
// other order it goes to (11, 21, 31) and then to (22, 63, 124).
TEST(D3DXMathTest, ProductsApplyTheLeftMatrixFirst)
{
    D3DXMATRIX scale, move;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixTranslation(&move, 10, 20, 30);
    ExpectNear({12, 23, 34}, Transform({1, 1, 1}, scale * move));
    ExpectNear({22, 63, 124}, Transform({1, 1, 1}, move * scale));
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &scale, &move);
    // Exact equality, not a tolerance: D3DXMatrixMultiply and operator* must produce identical
    // floats.
    EXPECT_TRUE(product == scale * move);
}

// The rotation and translation each have determinant 1 and the scale has 2 * 0.5 * 3 = 3, so the
// product's determinant is 3.
TEST(D3DXMathTest, InverseUndoesAMatrixAndRefusesASingularOne)
{
    D3DXMATRIX rotation, move, scale, inverse, identity;
    D3DXMatrixRotationYawPitchRoll(&rotation, 0.3f, -1.1f, 2.0f);
    D3DXMatrixTranslation(&move, 4, -5, 6);
    D3DXMatrixScaling(&scale, 2, 0.5f, 3);
    D3DXMATRIX m = scale * rotation * move;
    float determinant = 0;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, &determinant, &m));
    EXPECT_NEAR(3.0f, determinant, 1e-4f);
    D3DXMatrixIdentity(&identity);
    ExpectNear(identity, m * inverse);
    // A zero y scale makes the matrix singular. The inverse call must then return null, and it
    // takes a null determinant pointer.
    D3DXMATRIX singular;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&inverse, nullptr, &singular));
}

// An eye at the origin looking along +z with +y up needs no change, so the view matrix is the
// identity.
TEST(D3DXMathTest, LookAtPutsTheTargetOnThePositiveZAxis)
{
    D3DXMATRIX view, identity;
    D3DXVECTOR3 origin(0, 0, 0), forward(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &origin, &forward, &up);
    D3DXMatrixIdentity(&identity);
    ExpectNear(identity, view);

    // The target lies 10 units in front of the eye, so in view space it sits at depth 10 on the z
    // axis.
    D3DXVECTOR3 eye(3, 2, 1), at(3, 2, 11);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectNear({0, 0, 10}, Transform(at, view));
    D3DXVECTOR3 side(0, 2, 0), target(10, 2, 0);
    D3DXMatrixLookAtLH(&view, &side, &target, &up);
    ExpectNear({0, 0, 10}, Transform(target, view));
    // Left-handed: looking along +x, the world's +z lies to the left.
    ExpectNear({-1, 0, 0}, Transform({0, 2, 1}, view));
}

// With a 90 degree field of view, cot(fov/2) = 1 scales y and 1 / aspect = 0.5 scales x. So (0.1,
// 0.1, 0.1) on the near plane divides by w = 0.1 to give (0.5, 1, 0).
TEST(D3DXMathTest, PerspectiveMapsTheNearAndFarPlanesToDepthZeroAndOne)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 2.0f, 0.1f, 300.0f);
    ExpectNear({0, 0, 0}, Transform({0, 0, 0.1f}, projection));
    ExpectNear({0, 0, 1}, Transform({0, 0, 300.0f}, projection), 1e-4f);
    ExpectNear({0.5f, 1, 0}, Transform({0.1f, 0.1f, 0.1f}, projection), 1e-4f);
}

// A quarter turn about y as a quaternion must give the same matrix as RotationY. Slerp halfway to
// it must give an eighth turn. Negating the quaternion gives the same rotation, so slerp must
// follow the short arc and still reach an eighth turn. Finally, the product quarter * roll must
// match quarterMatrix * rollMatrix.
TEST(D3DXMathTest, QuaternionsAgreeWithMatricesAndSlerpTakesTheShortArc)
{
    D3DXVECTOR3 up(0, 1, 0);
    D3DXQUATERNION quarter, none, half, negated;
    D3DXQuaternionRotationAxis(&quarter, &up, D3DX_PI / 2);
    D3DXQuaternionIdentity(&none);
    D3DXMATRIX fromQuaternion, fromAngle;
    D3DXMatrixRotationQuaternion(&fromQuaternion, &quarter);
    D3DXMatrixRotationY(&fromAngle, D3DX_PI / 2);
    ExpectNear(fromAngle, fromQuaternion);

    D3DXQuaternionSlerp(&half, &none, &quarter, 0.5f);
    D3DXMatrixRotationQuaternion(&fromQuaternion, &half);
    D3DXMatrixRotationY(&fromAngle, D3DX_PI / 4);
    ExpectNear(fromAngle, fromQuaternion);

    negated = D3DXQUATERNION(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    D3DXQuaternionSlerp(&half, &none, &negated, 0.5f);
    D3DXMatrixRotationQuaternion(&fromQuaternion, &half);
    ExpectNear(fromAngle, fromQuaternion);

    D3DXQUATERNION roll, both;
    D3DXVECTOR3 forward(0, 0, 1);
    D3DXQuaternionRotationAxis(&roll, &forward, 0.4f);
    D3DXQuaternionMultiply(&both, &quarter, &roll);
    D3DXMATRIX rollMatrix, bothMatrix, quarterMatrix;
    D3DXMatrixRotationQuaternion(&bothMatrix, &both);
    D3DXMatrixRotationQuaternion(&quarterMatrix, &quarter);
    D3DXMatrixRotationQuaternion(&rollMatrix, &roll);
    ExpectNear(quarterMatrix * rollMatrix, bothMatrix);
}

TEST(D3DXMathTest, VectorHelpers)
{
    // Normalising the zero vector must leave zero in the output, not the output's old (1, 1, 1)
    // and not NaN.
    D3DXVECTOR3 zero, out(1, 1, 1), a(1, 0, 0), b(0, 1, 0), cross;
    D3DXVec3Normalize(&out, &zero);
    ExpectNear({0, 0, 0}, out);
    D3DXVECTOR3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(5.0f, D3DXVec3Length(&v));
    D3DXVec3Normalize(&out, &v);
    ExpectNear({0.6f, 0.8f, 0}, out);
    D3DXVec3Cross(&cross, &a, &b);
    ExpectNear({0, 0, 1}, cross);
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 5, 5, 5);
    D3DXVec3TransformNormal(&out, &a, &move);
    ExpectNear(a, out); // directions ignore the translation
}

} // namespace
