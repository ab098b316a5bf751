// Plane geometry and colour shared by every asset generator: points, colours and the signed distances that
// shapes are filled from. Header-only, so each generator stays a single program.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace art {

constexpr double PI = 3.14159265358979323846;

struct Vec2 {
    double x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double length(Vec2 a) { return std::sqrt(dot(a, a)); }

struct Rgb {
    double r = 0, g = 0, b = 0;
};
inline Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Share of a pixel inside a shape, from the signed distance (in pixels, negative inside) at its centre: a
// one-pixel ramp gives smooth edges without supersampling.
inline double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

inline double segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    double h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}

// Signed distance to a simple polygon, negative inside (crossing-number sign).
inline double polygonDistance(Vec2 p, const std::vector<Vec2>& poly) {
    double best = dot(p - poly[0], p - poly[0]);
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 e = poly[j] - poly[i], w = p - poly[i];
        Vec2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
        best = std::min(best, dot(b, b));
        bool below = p.y >= poly[i].y, aboveNext = p.y < poly[j].y;
        bool crossesLeft = e.x * w.y > e.y * w.x;
        if ((below && aboveNext && crossesLeft) || (!below && !aboveNext && !crossesLeft)) inside = !inside;
    }
    return (inside ? -1.0 : 1.0) * std::sqrt(best);
}

} // namespace art
