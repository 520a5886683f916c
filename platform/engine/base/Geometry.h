// Points, sizes, rectangles and transforms, in the engine's y-up point space.
#pragma once

#include <cmath>

namespace engine {

// Value types for 2D layout, and the matrices that carry the same transforms in 4x4 form. Rect
// joins a Vec2 corner and a Size extent, and AffineTransform moves points and rectangles from one
// space to another. Operations return new values, apart from the compound assignments on Vec2 and
// the out parameter of Mat4::inverse. The equality operators compare floats exactly, so computed
// positions are better compared with fuzzyEquals.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    Vec2 normalized() const;
    // Angle of the vector in radians, counter-clockwise from +x.
    float angle() const { return std::atan2(y, x); }
    bool fuzzyEquals(const Vec2& o, float tolerance) const {
        // The tolerance holds for each axis by itself, so the accepted region is a square: with 1,
        // an offset of (1, 1) passes although it is about 1.41 long.
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }

    static const Vec2 ZERO, ANCHOR_MIDDLE, ANCHOR_BOTTOM_LEFT, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT,
        ANCHOR_TOP_RIGHT, ANCHOR_MIDDLE_LEFT, ANCHOR_MIDDLE_RIGHT, ANCHOR_MIDDLE_TOP, ANCHOR_MIDDLE_BOTTOM;
};

inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    explicit constexpr operator Vec2() const { return {width, height}; }

    static const Size ZERO;
};

struct Rect {
    // The corner with the smallest x and y as long as the size isn't negative; the methods below
    // don't reorder the edges.
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.f; }
    float getMaxY() const { return origin.y + size.height; }

    // Edges count as inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis and negates the answer. Touching edges count as meeting, so
    // (0, 0, 10, 10) and (10, 0, 5, 5) intersect.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const;
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }

    static const Rect ZERO;
};

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults are the identity. (a, b) is where the unit x vector goes and (c, d) where the
    // unit y vector goes, before the translation; the brace initialisers below rely on this member
    // order.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Inline, as are the steps below: every node's box in every frame goes through them.
    Rect applyToRect(const Rect& r) const;
    // this applied after `first`: (this * first)(p) == this(first(p)).
    AffineTransform concat(const AffineTransform& f) const {
        // With this a move by (10, 0) and `f` a scale by 2, a is 2 and tx is 10, so x = 3 goes to
        // 16. The other way round tx is 20 and 3 goes to 26.
        return {a * f.a + c * f.b,        b * f.a + d * f.b,        a * f.c + c * f.d,
                b * f.c + d * f.d,        a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
    }
    AffineTransform inverted() const;
    // The move acts before this transform, so it is measured in the space the transform starts
    // from: on a scale of 2, translated(5, 0) gives tx = 10.
    AffineTransform translated(float x, float y) const { return concat(AffineTransform{1, 0, 0, 1, x, y}); }
    // Rotation by `radians` counter-clockwise, applied before this transform.
    AffineTransform rotated(float radians) const;
    // The same rotation from its sine and cosine, taken once by a caller that keeps them.
    AffineTransform rotated(float sine, float cosine) const {
        // A sine of 1 and a cosine of 0 send (1, 0) to (0, 1), a quarter turn.
        return concat(AffineTransform{cosine, sine, -sine, cosine, 0, 0});
    }
    AffineTransform scaled(float sx, float sy) const { return concat(AffineTransform{sx, 0, 0, sy, 0, 0}); }
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }

    static const AffineTransform IDENTITY;
};

// The smallest upright rectangle around four points.
inline Rect boundsOf(const Vec2 (&corners)[4]) {
    // Starting from a corner instead of 0 keeps the origin out of the result when the points all
    // lie to one side of it.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = p.x < minX ? p.x : minX;
        maxX = maxX < p.x ? p.x : maxX;
        minY = p.y < minY ? p.y : minY;
        maxY = maxY < p.y ? p.y : maxY;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

inline Rect AffineTransform::applyToRect(const Rect& r) const {
    // All four corners are needed because rotation or shear can make any of them the extreme one:
    // a unit square turned by 45 degrees has bounds about 1.41 wide.
    const Vec2 corners[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                             apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    return boundsOf(corners);
}

// A column-major 4x4 matrix, as GL expects it.
struct Mat4 {
    // Identity by default, which the factory functions rely on: they set just the elements that
    // can differ from it.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 fromAffine(const AffineTransform& t);
    static Mat4 translation(float x, float y, float z);
    static Mat4 scale(float x, float y, float z);
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4& o) const;
    // Returns false (and leaves out alone) when the matrix is singular.
    bool inverse(Mat4& out) const;
    Vec2 transformPoint(const Vec2& p) const;
    AffineTransform toAffine() const;

    static const Mat4 IDENTITY;
};

// The factor is pi / 180, so 180 degrees gives about 3.14159.
inline float degreesToRadians(float degrees) { return degrees * 0.01745329252f; }
inline float radiansToDegrees(float radians) { return radians * 57.29577951f; }

}  // namespace engine
