/*
 * Pins the conventions and numeric edges of the quaternion, matrix and colour code: Euler order
 * and ranges, the way positive angles turn, slerp inside and past its ends, and hex parsing.
 * Rotations that may come back with either sign are compared with SameRotation, because q and -q
 * turn a vector alike. The matrix product is compared bit by bit instead.
 */
#include "common/Math.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

TEST(Quat, EulerRoundTripsInZxyOrder)
{
    const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {10, 200, 300}, {-20, -30, -40}, {89, 10, 0}};
    for (Vec3 e : cases)
    {
        Quat q = Quat::Euler(e);
        // The angles read back may differ from e, so the rotations are compared: {-20, -30, -40}
        // has to come back within [0, 360), for instance as 340, 330, 320.
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_TRUE(SameRotation(q, back)) << e.x << "," << e.y << "," << e.z;
        Vec3 angles = q.EulerAngles();
        for (float a : {angles.x, angles.y, angles.z})
        {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
    // Z applies first, then X, then Y.
    Quat composed = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(20, Vec3::Right()) *
                    Quat::AngleAxis(60, Vec3::Forward());
    EXPECT_TRUE(SameRotation(Quat::Euler(20, 40, 60), composed));
    // Near gimbal lock the angles still describe the same rotation.
    EXPECT_TRUE(
        SameRotation(Quat::Euler(Quat::Euler(90, 30, 20).EulerAngles()), Quat::Euler(90, 30, 20), 0.1f));
}

TEST(Quat, RotatesVectorsTheWayTheAxesSay)
{
    // One quarter turn per axis fixes the sign of each; a flipped sign would survive the round
    // trips above.
    EXPECT_TRUE(NearlyEqual(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right()));
    EXPECT_TRUE(NearlyEqual(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down()));
    EXPECT_TRUE(NearlyEqual(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up()));
    Quat q = Quat::Euler(12, 34, 56);
    EXPECT_TRUE(NearlyEqual(q.Inverse() * (q * Vec3{1, 2, 3}), {1, 2, 3}));
}

TEST(Quat, LookRotationFacesItsTarget)
{
    // {0, 1, 0} and {0, -1, 0} are parallel to the up axis, where a cross product with up is zero
    // and gives no side direction.
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}, {-3, 0.5f, 2}};
    for (Vec3 d : dirs)
    {
        Quat q = Quat::LookRotation(d);
        EXPECT_TRUE(NearlyEqual(q * Vec3::Forward(), d.Normalized())) << d.x << "," << d.y << "," << d.z;
    }
    EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
    // Up stays up when the direction allows it.
    EXPECT_TRUE(NearlyEqual(Quat::LookRotation({1, 0, 1}) * Vec3::Up(), Vec3::Up()));
}

TEST(Quat, SlerpAndRotateTowards)
{
    Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Quat::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.0f), a));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1.0f), b));
    // The short way round, whatever the sign of the quaternion.
    Quat negB{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and negB is negative, -cos 45; blending without flipping a sign would
    // go the long way and land at a yaw of -135 instead of 45.
    EXPECT_TRUE(SameRotation(Slerp(a, negB, 0.5f), Quat::Euler(0, 45, 0)));
    EXPECT_NEAR(Angle(a, RotateTowards(a, b, 30)), 30.0f, 0.01f);
    EXPECT_TRUE(SameRotation(RotateTowards(a, b, 120), b));
}

TEST(Quat, SlerpUnclampedCarriesOnPastTheEndsWhereSlerpStops)
{
    struct Case
    {
        // Yaws in degrees: the unclamped one is toYaw * t, as 90 * 1.5 = 135; the clamped one
        // holds t to [0, 1], giving 90.
        float toYaw, t, unclampedYaw, clampedYaw;
    };
    // 90 degrees takes the sine weights; 2 degrees the normalised lerp of nearly equal rotations.
    const Case cases[] = {{90, 1.5f, 135, 90},
                          {90, -0.5f, -45, 0},
                          {90, 0.25f, 22.5f, 22.5f},
                          {2, 2.0f, 4, 2},
                          {2, -1.0f, -2, 0}};
    for (const Case& c : cases)
    {
        Quat a = Quat::Identity(), b = Quat::Euler(0, c.toYaw, 0);
        EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, c.t), Quat::Euler(0, c.unclampedYaw, 0), 0.05f))
            << c.toYaw << " at " << c.t;
        EXPECT_TRUE(SameRotation(Slerp(a, b, c.t), Quat::Euler(0, c.clampedYaw, 0), 0.05f))
            << c.toYaw << " at " << c.t;
    }
}

TEST(Mat4, InverseAndTrsAgree)
{
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
    Vec3 p{0.5f, -1, 2};
    EXPECT_TRUE(NearlyEqual(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p));
    EXPECT_TRUE(
        NearlyEqual(Mat4::TRS({1, 2, 3}, Quat::Identity(), Vec3::One()).MultiplyPoint({0, 0, 0}), {1, 2, 3}));
}

// Replays of recorded runs depend on every transform landing on the same bits: the product must
// round exactly as a float sum in k order from zero would (no fused multiply-adds, no reordering).
TEST(Mat4, ProductHasTheBitsOfThePlainSum)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-100, 100);
    for (int trial = 0; trial < 200; ++trial)
    {
        Mat4 a, b;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                // Trial 0 fills a with negative zeros: a sum begun at +0 ends as +0, while one
                // begun with the first product could end as -0. Only memcmp tells the two apart;
                // == does not.
                a.m[c][r] = trial == 0 ? -0.0f : any(rng) / 7;
                b.m[c][r] = any(rng) / 3;
            }
        const Mat4 o = a * b;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                // The volatile makes the compiler store the sum after each term, so it cannot
                // reorder the additions.
                volatile float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum = sum + a.m[k][r] * b.m[c][k];
                const float want = sum;
                EXPECT_EQ(std::memcmp(&o.m[c][r], &want, sizeof want), 0) << trial << " " << c << " " << r;
            }
    }
}

TEST(Color, ParsesHex)
{
    Color c;
    ASSERT_TRUE(Color::FromHex("#ff8000", c));
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.g, 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // Eight digits add alpha: 0x80 is 128, and 128 / 255 = 0.502. With six digits alpha is 1.
    ASSERT_TRUE(Color::FromHex("#00000080", c));
    EXPECT_NEAR(c.a, 0.502f, 0.001f);
    for (const char* bad : {"ff8000", "#ff80", "#gg0000", "", "#ff800000ff"})
        EXPECT_FALSE(Color::FromHex(bad, c)) << bad;
}
