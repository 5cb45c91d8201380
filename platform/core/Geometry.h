// Points, sizes, rectangles, ranges and affine transforms in points (double),
// with the rectangle arithmetic the reading views rely on: a rectangle
// contains its minimum edges and not its maximum ones, the null rectangle is
// the result of an empty intersection, and `integral` rounds outwards.
#pragma once

#include <cstdint>
#include <limits>

namespace plat {

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    friend bool operator==(const Rect&, const Rect&) = default;

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const { return size.width < 0 ? -size.width : size.width; }
    double height() const { return size.height < 0 ? -size.height : size.height; }
    Rect standardized() const;
    bool isNull() const;
    bool isEmpty() const;
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    Rect intersection(const Rect& r) const;  // null when they do not meet
    Rect unionWith(const Rect& r) const;
    Rect integral() const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;

    static Rect null();
    static Rect zero() { return Rect(); }
};

// NSNotFound stands for "no location".
constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();

struct Range {
    int64_t location = 0, length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const Transform&, const Transform&) = default;
    static Transform identity() { return Transform(); }
    static Transform scale(double sx, double sy) { return Transform{sx, 0, 0, sy, 0, 0}; }
    static Transform translation(double x, double y) { return Transform{1, 0, 0, 1, x, y}; }
    static Transform rotation(double radians);
    bool isIdentity() const { return *this == Transform(); }
    Transform concat(const Transform& then) const;  // this, then `then`
    Transform inverted() const;
    Point apply(Point p) const;
    Rect apply(const Rect& r) const;  // bounding box
};

}  // namespace plat
