/*
 * Builds, blends and converts rotations, and builds, multiplies and inverts 4×4 matrices; it also
 * parses hex colours. Matrices are indexed m[column][row] with the translation in column 3 and act
 * on column vectors, so in a product the right-hand matrix applies first. Public angles are in
 * degrees and become radians only inside. Rotations without a usable axis or length become the
 * identity instead of dividing by zero.
 */
#include "common/Math.hpp"

#include <algorithm>
#include <cstring>

// Compares axis by axis, not by distance: with eps 0.1, points 0.09 apart on all three axes are
// equal although they lie about 0.156 apart.
bool NearlyEqual(Vec3 a, Vec3 b, float eps)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg)
{
    Quat qx = AngleAxis(xDeg, Vec3::Right());
    Quat qy = AngleAxis(yDeg, Vec3::Up());
    Quat qz = AngleAxis(zDeg, Vec3::Forward());
    // The rightmost factor acts first: roll about z, then pitch about x, then heading about y.
    // EulerAngles takes rotations apart in this same order, so the two must change together.
    return qy * qx * qz;
}

Quat Quat::AngleAxis(float deg, Vec3 axis)
{
    Vec3 n = axis.Normalized();
    if (n.SqrLength() == 0.0f)
        return Identity();
    // A quaternion holds half the angle: 90 degrees about up uses 45 and gives about (0, 0.707, 0,
    // 0.707).
    float half = deg * Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace
{
// Turns three perpendicular unit axes into a quaternion. Each branch takes a root for one
// component, with s four times that component, and divides the others by it. The tests pick a
// component that is not near zero: for a half turn about y the diagonal is (-1, 1, -1), so the
// third branch gets s = 4 and y = 1, where the first would divide by 0.
Quat FromBasis(Vec3 right, Vec3 up, Vec3 forward)
{
    // Columns are the images of +X, +Y, +Z.
    float m00 = right.x, m01 = up.x, m02 = forward.x;
    float m10 = right.y, m11 = up.y, m12 = forward.y;
    float m20 = right.z, m21 = up.z, m22 = forward.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}
} // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up)
{
    Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0.0f)
        return Identity();
    // The operand order matters: up × forward gives +x for the default axes, and swapping them
    // would mirror the basis.
    Vec3 r = Cross(up, f);
    if (r.SqrLength() < 1e-12f)
    {
        // Looking straight along `up`: any right vector will do; pick one that is stable.
        r = Cross(std::fabs(f.z) < 0.9f ? Vec3::Forward() : Vec3::Right(), f);
    }
    r = r.Normalized();
    // Up is rebuilt from the other two axes, so the caller's `up` need not be perpendicular to
    // `forward`; it only sets the roll.
    Vec3 u = Cross(f, r);
    return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to)
{
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Dot(a, b);
    if (d >= 1.0f - 1e-7f)
        return Identity();
    // Opposite directions have no cross product to turn about. Any axis perpendicular to `a` gives
    // a valid half turn, so +x is tried first and +y is used when `a` itself lies along x.
    if (d <= -1.0f + 1e-7f)
    {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.SqrLength() < 1e-8f)
            axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    // The cross product has length sin θ and the last term is 1 + cos θ, which is the half-angle
    // quaternion times 2cos(θ/2); normalizing removes that factor without any trigonometry. At 90
    // degrees both parts are 1 and become about 0.707. A zero input vector leaves (0, 0, 0, 1), no
    // rotation.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Vec3 Quat::EulerAngles() const
{
    // For q = qy * qx * qz the rotation matrix element m12 = -sin(x).
    Quat q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    // The limit is reached about a quarter of a degree from straight up or down.
    if (std::fabs(sinX) >= 0.99999f)
    {
        // Gimbal lock: fold all of the roll into the heading.
        ex = std::copysign(90.0f, sinX);
        // The heading terms of the other branch both shrink to zero at this pitch, so the heading
        // is read from two different matrix elements.
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Rad2Deg;
        ez = 0.0f;
    }
    else
    {
        ex = std::asin(sinX) * Rad2Deg;
        // Both arguments carry the same positive factor, the cosine of the pitch; it cancels in
        // atan2 and the quadrant survives. The roll below works the same way.
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Rad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Rad2Deg;
    }
    // Brings an angle into 0 up to but not including 360: -30 becomes 330. A tiny negative angle
    // plus 360 rounds to exactly 360, which the last test turns into 0.
    auto wrap = [](float a)
    {
        a = std::fmod(a, 360.0f);
        if (a < 0.0f)
            a += 360.0f;
        return a >= 360.0f ? 0.0f : a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat Quat::Normalized() const
{
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f)
        return Identity();
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::Inverse() const
{
    // The squared length, so the conjugate divided by it is the true inverse even for a quaternion
    // that is not of unit length.
    float n = x * x + y * y + z * z + w * w;
    if (n < 1e-12f)
        return Identity();
    return {-x / n, -y / n, -z / n, w / n};
}

float Angle(const Quat& a, const Quat& b)
{
    // atan2 of the relative rotation keeps small angles exact, where acos of a dot near 1 does not.
    Quat r = a.Normalized().Conjugate() * b.Normalized();
    float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // A quaternion and its negative are the same rotation; the absolute value treats them alike
    // and keeps the result between 0 and 180.
    return 2.0f * std::atan2(v, std::fabs(r.w)) * Rad2Deg;
}

bool SameRotation(const Quat& a, const Quat& b, float degEps)
{
    return Angle(a, b) <= degEps;
}

Quat Slerp(const Quat& a, const Quat& b, float t)
{
    return SlerpUnclamped(a, b, Clamp01(t));
}

// Does not clamp t, so values outside 0 to 1 continue along the same arc.
Quat SlerpUnclamped(const Quat& a, const Quat& bIn, float t)
{
    Quat b = bIn;
    float cosTheta = Dot(a, b);
    // Negating b keeps its rotation but brings it to the same side as a, so the blend takes the
    // shorter way round.
    if (cosTheta < 0.0f)
    {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations sin θ approaches 0 and the weights below would become unstable,
    // so the components are blended linearly and normalized. This branch also catches dot products
    // that rounding has pushed above 1, which acos cannot take.
    if (cosTheta > 0.9995f)
    {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDeg)
{
    float angle = Angle(from, to);
    // Returns the target itself when it is within reach, so repeated calls arrive exactly; the
    // second test keeps the division below away from zero.
    if (angle <= maxDeg || angle < 1e-6f)
        return to;
    // The allowed share of the whole turn: 30 of 90 degrees gives t = 1/3. A negative maxDeg is
    // clamped to 0 by Slerp, so the rotation never backs away from the target.
    return Slerp(from, to, maxDeg / angle);
}

// Accepts '#' followed by six or eight hex digits in either case. `out` is written only after
// every digit has parsed, so a failed call leaves it as it was.
bool Color::FromHex(const char* hex, Color& out)
{
    if (!hex || hex[0] != '#')
        return false;
    size_t n = std::strlen(hex + 1);
    if (n != 6 && n != 8)
        return false;
    // Alpha starts at 255, so the six-digit form is opaque.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i)
    {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k)
        {
            char c = hex[1 + i * 2 + k];
            unsigned d;
            if (c >= '0' && c <= '9')
                d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = unsigned(c - 'A' + 10);
            else
                return false;
            // The first digit of a pair ends up as the high one: 7F becomes 7 × 16 + 15 = 127,
            // about 0.498 after the division.
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

// Scales first, then rotates, then translates. Each of the first three columns is a rotated axis
// times that axis's scale, and the rotation is normalized first so that drift in its length does
// not leak into the scale.
Mat4 Mat4::TRS(Vec3 t, const Quat& rIn, Vec3 s)
{
    Quat r = rIn.Normalized();
    float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
    float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
    float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
    Mat4 o;
    o.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    o.m[0][1] = (2 * (xy + wz)) * s.x;
    o.m[0][2] = (2 * (xz - wy)) * s.x;
    o.m[0][3] = 0;
    o.m[1][0] = (2 * (xy - wz)) * s.y;
    o.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    o.m[1][2] = (2 * (yz + wx)) * s.y;
    o.m[1][3] = 0;
    o.m[2][0] = (2 * (xz + wy)) * s.z;
    o.m[2][1] = (2 * (yz - wx)) * s.z;
    o.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    o.m[2][3] = 0;
    o.m[3][0] = t.x;
    o.m[3][1] = t.y;
    o.m[3][2] = t.z;
    o.m[3][3] = 1;
    return o;
}

Mat4 Mat4::Translation(Vec3 t)
{
    return TRS(t, Quat::Identity(), Vec3::One());
}

// The camera looks along -z, and depth maps to -1 at zNear and 1 at zFar after the divide by w.
// The field of view is vertical: at 90 degrees f is 1, and aspect narrows only x. aspect must not
// be 0, and zNear and zFar must differ.
Mat4 Mat4::Perspective(float fovYDeg, float aspect, float zNear, float zFar)
{
    float f = 1.0f / std::tan(fovYDeg * Deg2Rad * 0.5f);
    Mat4 o;
    std::memset(o.m, 0, sizeof o.m);
    o.m[0][0] = f / aspect;
    o.m[1][1] = f;
    o.m[2][2] = (zFar + zNear) / (zNear - zFar);
    // Copies the negated view depth into w, which is what makes distant points shrink in the
    // divide.
    o.m[2][3] = -1.0f;
    o.m[3][2] = 2.0f * zFar * zNear / (zNear - zFar);
    return o;
}

// Builds the world-to-camera matrix: its rows are the camera's side, up and backward axes. `up`
// may lean but must not be parallel to the view direction, or there is no side axis.
Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up)
{
    Vec3 f = (target - eye).Normalized();
    Vec3 s = Cross(f, up).Normalized();
    Vec3 u = Cross(s, f);
    Mat4 o;
    o.m[0][0] = s.x;
    o.m[1][0] = s.y;
    o.m[2][0] = s.z;
    o.m[0][1] = u.x;
    o.m[1][1] = u.y;
    o.m[2][1] = u.z;
    o.m[0][2] = -f.x;
    o.m[1][2] = -f.y;
    o.m[2][2] = -f.z;
    // Minus the eye's position along each camera axis, so the eye itself lands on the origin.
    o.m[3][0] = -Dot(s, eye);
    o.m[3][1] = -Dot(u, eye);
    o.m[3][2] = Dot(f, eye);
    return o;
}

namespace
{
using Lanes = float __attribute__((vector_size(16)));

// Column `b` of a product: the columns of the left side weighted by b's four values, summed in k
// order from zero, each lane adding exactly as one float would, so the product has the same bits
// as the plain triple loop (every transform refresh runs this). Written out: the compiler kept
// an inner loop as one, twice the instructions.
Lanes ProductColumn(const Lanes (&col)[4], const float (&b)[4])
{
    Lanes sum = {0, 0, 0, 0};
    sum += col[0] * b[0];
    sum += col[1] * b[1];
    sum += col[2] * b[2];
    sum += col[3] * b[3];
    return sum;
}
} // namespace

Mat4 Mat4::operator*(const Mat4& b) const
{
    Lanes col[4];
    // Copied with memcpy, so the vector type asks no particular alignment or type of the matrix's
    // storage.
    std::memcpy(col, m, sizeof col);
    Mat4 o;
    for (int c = 0; c < 4; ++c)
    {
        const Lanes sum = ProductColumn(col, b.m[c]);
        std::memcpy(o.m[c], &sum, sizeof sum);
    }
    return o;
}

// Yields the translation of this matrix times one whose last column is (t, 1), without working out
// the other three columns. It shares ProductColumn with the full product, so both give the same
// bits. There is no divide by w, unlike MultiplyPoint.
Vec3 Mat4::ProductTranslation(Vec3 t) const
{
    Lanes col[4];
    std::memcpy(col, m, sizeof col);
    const float b[4] = {t.x, t.y, t.z, 1.0f};
    const Lanes sum = ProductColumn(col, b);
    return {sum[0], sum[1], sum[2]};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const
{
    float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
    float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
    float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
    float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
    // Affine matrices give w = 1 and skip the divide; w = 0 has no finite point, so the undivided
    // values are returned.
    if (w != 1.0f && w != 0.0f)
        return {x / w, y / w, z / w};
    return {x, y, z};
}

// For directions: the translation column is left out, while rotation and scale still apply, so the
// length can change.
Vec3 Mat4::MultiplyVector(Vec3 v) const
{
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

// Inverts by cofactors: inv gets the transposed cofactors of the flat array and is then divided by
// the determinant. It handles any invertible matrix, projections included, not only transforms
// from TRS.
Mat4 Mat4::Inverse() const
{
    const float* a = &m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four cofactors already computed, so the determinant costs only four more products.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 o;
    // A matrix this close to singular yields a default-constructed Mat4. The limit is absolute, so
    // tiny scales count too: a uniform scale of 1e-7 has a determinant of 1e-21 and falls below
    // it.
    if (std::fabs(det) < 1e-20f)
        return o;
    float invDet = 1.0f / det;
    float* out = &o.m[0][0];
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] * invDet;
    return o;
}
