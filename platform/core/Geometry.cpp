// Rectangle and transform arithmetic.
#include "core/Geometry.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Computes rectangles and affine transforms as new values, leaving its operands unchanged. A size
// may be negative, so the edge methods order both ends of each side and the rectangle operations
// compare those edges instead of the raw origin. The null rectangle is marked by an infinite
// origin and is tested before edges are combined, because infinity minus infinity is NaN.
constexpr double kInf = std::numeric_limits<double>::infinity();
}

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }

Rect Rect::standardized() const { return Rect(minX(), minY(), width(), height()); }

Rect Rect::null() { return Rect(kInf, kInf, 0, 0); }

bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

bool Rect::contains(Point p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

// Maximum edges may coincide here, unlike for a point, so a rectangle contains itself.
bool Rect::contains(const Rect& r) const {
    if (isNull() || r.isNull()) return false;
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

Rect Rect::intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    // Only a real gap gives null. (0,0,10,10) and (10,0,5,10) share the edge x = 10 and yield
    // (10,0,0,10), which intersects then rejects for its zero width.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& r) const {
    Rect i = intersection(r);
    return !i.isNull() && i.size.width > 0 && i.size.height > 0;
}

Rect Rect::unionWith(const Rect& r) const {
    if (isNull()) return r.standardized();
    if (r.isNull()) return standardized();
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// (0.5,0.5,1,1) spans 0.5 to 1.5 on both axes and becomes (0,0,2,2).
Rect Rect::integral() const {
    if (isNull()) return null();
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return null();
    Rect s = standardized();
    Rect r(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    // A side may shrink to exactly zero: width 10 inset by 5 stays a rectangle, inset by 6 would
    // be -2 and gives null.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return null();
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Transform Transform::rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return Transform{c, s, -s, c, 0, 0};
}

// Order matters: scale by 2 then translate by 10 takes x = 1 to 12, the reverse order takes it to
// 22.
Transform Transform::concat(const Transform& t) const {
    return Transform{a * t.a + b * t.c,           a * t.b + b * t.d,
                     c * t.a + d * t.c,           c * t.b + d * t.d,
                     tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

Transform Transform::inverted() const {
    double det = a * d - b * c;
    // A singular transform has no inverse and comes back unchanged.
    if (det == 0) return *this;
    return Transform{d / det,  -b / det, -c / det, a / det,
                     (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Point Transform::apply(Point p) const {
    return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

// Rotation can make any corner the extreme one, so all four are mapped.
Rect Transform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace plat
