#pragma once
// Vectors, rotations and colours as the game rules use them. Angles are degrees.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Approximately uses its own literals, so changing this value does not alter that comparison.
inline constexpr float Epsilon = 1e-6f;

// The lower bound is applied first, so with lo above hi the result is hi. A NaN passes through.
[[nodiscard]] inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
[[nodiscard]] inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
[[nodiscard]] inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Linear interpolation with the factor clamped to [0, 1].
[[nodiscard]] inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// t outside [0, 1] extrapolates: from 0 to 10 with t = 1.5 gives 15.
[[nodiscard]] inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// "X approaches T at rate r": X + (T - X) * clamp(r * dt, 0, 1).
[[nodiscard]] inline float Approach(float x, float target, float rate, float dt) {
    // The clamp stops a long frame from overshooting. At rate 10, a dt of 0.02 closes 20% of the
    // gap, while 0.2 would give a factor of 2 and instead lands on the target. The result depends
    // on how time is split into frames.
    return x + (target - x) * Clamp01(rate * dt);
}
// Zero counts as positive, so the result is never 0.
[[nodiscard]] inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// The tolerance grows with the larger magnitude but never drops below 1e-6. Around 1000 it is
// 0.001, so 1000 and 1000.0005 match; values below 1 use the fixed floor.
[[nodiscard]] inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Wraps an angle into (-180, 180].
[[nodiscard]] float DeltaAngle(float current, float target);
// Works on plain numbers and does not wrap: from 350 to 10 it counts down through 180. For angles,
// take the difference from DeltaAngle first.
[[nodiscard]] inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;
    [[nodiscard]] float magnitude() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] float sqrMagnitude() const { return x * x + y * y; }
    [[nodiscard]] Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector2{};
    }
    [[nodiscard]] static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    [[nodiscard]] static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // "(1.00, 0.00)": two decimals, the way the case trace prints vectors.
    [[nodiscard]] std::string ToString() const;
};
// Lets the scalar stand on the left as well.
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    [[nodiscard]] float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    [[nodiscard]] float sqrMagnitude() const { return x * x + y * y + z * z; }
    [[nodiscard]] Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    [[nodiscard]] static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    [[nodiscard]] static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    [[nodiscard]] static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    [[nodiscard]] static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Linear interpolation with the factor clamped to [0, 1].
    [[nodiscard]] static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    [[nodiscard]] static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
    // Angle between two directions in degrees, [0, 180].
    [[nodiscard]] static float Angle(Vector3 a, Vector3 b);
    [[nodiscard]] static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal);
    [[nodiscard]] std::string ToString() const;
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// A rotation stored as axis times the sine of half the angle in x, y, z and the cosine in w. Most
// operations assume unit length and do not check it; long chains of products should pass through
// normalized(), as rounding builds up.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Rotation by Euler angles in degrees: z first, then x, then y (yaw outermost).
    [[nodiscard]] static Quaternion Euler(float x, float y, float z);
    // Accepts the vector that eulerAngles returns, in the same component order.
    [[nodiscard]] static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    [[nodiscard]] static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    [[nodiscard]] static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Normalised linear interpolation; t clamped to [0, 1]; takes the short way round.
    [[nodiscard]] static Quaternion Nlerp(Quaternion a, Quaternion b, float t);
    // The game's blend of rotations is the normalised linear one.
    [[nodiscard]] static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return Nlerp(a, b, t); }
    // Identical to Slerp here, so switching between the two changes nothing.
    [[nodiscard]] static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Nlerp(a, b, t); }
    // Angle in degrees of the rotation that takes a to b: 2 * acos(min(|dot(a, b)|, 1)).
    [[nodiscard]] static float Angle(Quaternion a, Quaternion b);
    // For unit quaternions this is the cosine of half the angle between them, up to sign; Nlerp
    // and Angle build on it.
    [[nodiscard]] static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Negating the vector part inverts a unit quaternion only; any other length would also need
    // dividing by the squared length. FollowCamera uses it to express a world offset in the yaw
    // frame.
    [[nodiscard]] static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    [[nodiscard]] Quaternion normalized() const;
    // Euler angles in degrees, each in [0, 360).
    [[nodiscard]] Vector3 eulerAngles() const;
    [[nodiscard]] Quaternion operator*(Quaternion o) const;
    [[nodiscard]] Vector3 operator*(Vector3 v) const;
    // q and -q turn vectors identically yet compare as different; use Angle to compare rotations.
    constexpr bool operator==(const Quaternion&) const = default;
};

// Channels are floats that are not limited to [0, 1]. The default is opaque black, not
// transparent.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // Alpha is blended like the other channels, and colour is not weighted by it, so fading to
    // clear() also darkens the colour.
    [[nodiscard]] static Color Lerp(Color a, Color b, float t) {
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    constexpr bool operator==(const Color&) const = default;
};

// A rectangle in screen pixels, origin at the bottom left.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    [[nodiscard]] bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    [[nodiscard]] Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Column-major 4x4 matrix for the renderer and for transform maths.
struct Matrix4 {
    // Column c, row r is at m[c * 4 + r], which puts the translation in m[12] to m[14]. The
    // identity default is what inverse() returns for a singular matrix.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    [[nodiscard]] static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    [[nodiscard]] static Matrix4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    // Yields a view matrix, the inverse of a camera's placement, not an object's orientation as
    // LookRotation does.
    [[nodiscard]] static Matrix4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
    // In a * b, b is applied first.
    [[nodiscard]] Matrix4 operator*(const Matrix4& o) const;
    // Includes translation and, for projections, the divide by w.
    [[nodiscard]] Vector3 MultiplyPoint(Vector3 p) const;
    // Leaves out translation, so it suits directions; scale still applies and the length may
    // change.
    [[nodiscard]] Vector3 MultiplyVector(Vector3 v) const;
    [[nodiscard]] Matrix4 inverse() const;
};

// The one seedable source of randomness of a world.
class RandomSource final {
public:
    explicit RandomSource(uint64_t seed = 0x5eed1234abcdULL) { Seed(seed); }
    void Seed(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    [[nodiscard]] float Range(float minInclusive, float maxInclusive);
    [[nodiscard]] float value() { return Range(0.0f, 1.0f); }
    [[nodiscard]] uint64_t NextU64();
    // Where the sequence stands, to go on from there (a continued game's draws as they would
    // have come). An all-zero state, which would draw zeros for ever, is not taken.
    [[nodiscard]] std::array<uint64_t, 2> state() const { return {s_[0], s_[1]}; }
    bool SetState(std::array<uint64_t, 2> s) {
        if (s[0] == 0 && s[1] == 0) return false;
        s_[0] = s[0];
        s_[1] = s[1];
        return true;
    }

private:
    // The constructor replaces these zeros before any draw. Left at zero, the generator would
    // return zero forever.
    uint64_t s_[2] = {0, 0};
};

// Axis-aligned box.
struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};
    [[nodiscard]] Vector3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vector3 size() const { return max - min; }
    [[nodiscard]] bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
};

// A half line from `origin`.
struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    [[nodiscard]] Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
