// Writes the tower game's meshes ("assets/meshes/*.obj") and the textures they are painted with
// ("assets/textures/*.png"). The game draws without lighting, so every face gets its own region of its atlas,
// painted with the light of one fixed sun: a flat-shaded, outlined low-poly look.
//
// Conventions of the game: a building fills one cell, [0, 1] in x and z from the corner at the origin, y from
// 0 up to at most one storey, its front facing -x. Faces are counter-clockwise seen from outside (the game
// culls the others). OBJ texture rows count upwards; the engine flips them back.
// Run from the repository root.

#include "Canvas.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using namespace art;
namespace pal = art::palette;

namespace {

// Output folders are relative to the working directory, which is why the tool runs from the
// repository root.
const std::string MESHES = "assets/meshes/";
const std::string TEXTURES = "assets/textures/";

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// Component-wise product, used to apply a model's scale to its points.
Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalize(Vec3 a) { return a * (1.0 / std::sqrt(dot(a, a))); }

// What a painter knows about the texel it colours. s runs along the face, t up it (world units of the scaled
// model); ls, lt are measured from the face's lower left; p is the point in the scaled model.
struct Surface {
    double s, t, ls, lt, width, height;
    Vec3 p, normal;
    // Index of the face within its model; painters add it to noise seeds so neighbouring faces get
    // different grain.
    int face;
    double pixel; // world units per texel
};

struct Material {
    // Returns the base colour of a texel; Atlas::paint then applies floor occlusion, lighting and
    // the outline.
    std::function<Rgb(const Surface&)> paint;
    double outline = 1.0; // strength of the darkened face border
    bool occlusion = true; // darken vertical faces near the floor
};
using Mat = std::shared_ptr<Material>;

// Materials are shared pointers so many faces can use one painter; faces whose Mat is null are
// only painted through an override or kept out of atlases.
Mat material(std::function<Rgb(const Surface&)> paint, double outline = 1.0, bool occlusion = true) {
    return std::make_shared<Material>(Material{std::move(paint), outline, occlusion});
}
Mat flat(Rgb colour, double outline = 1.0) {
    return material([colour](const Surface&) { return colour; }, outline);
}

// Points are in model units; their order decides which side is the front when the game culls.
struct Face {
    std::vector<Vec3> points;
    Mat mat;
};

struct Model {
    std::string name;
    std::vector<Face> faces;
    Vec3 scale{1, 1, 1}; // how the game scales the mesh: sets texel density and painter units
    // Atlas::paint darkens near-vertical faces close to y = 0 only when this flag and the
    // material's occlusion are both set.
    bool floorShadow = true;
};

// Newell's method: the sum is twice the area vector, pointing out of the side from which the
// points run counter-clockwise. The quad (0,0,0), (1,0,0), (1,0,1), (0,0,1) sums to n.y = -2, so
// it faces down.
Vec3 newellNormal(const std::vector<Vec3>& p) {
    Vec3 n;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3 &a = p[i], &b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return normalize(n);
}

Vec3 centroid(const std::vector<Vec3>& p) {
    Vec3 c;
    for (const Vec3& v : p) c = c + v;
    // A plain average of the vertices, which for the convex faces used here lies inside the face.
    return c * (1.0 / p.size());
}

// Adds a planar convex polygon, turned so that it faces along the hint.
void addFace(Model& m, std::vector<Vec3> points, const Mat& mat, Vec3 outward) {
    // Reverses the points when their normal points against the hint, so callers may list the
    // points in either order and the hint only has to lie on the outer side.
    if (dot(newellNormal(points), outward) < 0) std::reverse(points.begin(), points.end());
    m.faces.push_back({std::move(points), mat});
}

// A face of a convex solid: faces away from a point inside it.
void addSolidFace(Model& m, std::vector<Vec3> points, const Mat& mat, Vec3 inside) {
    // For a convex solid, the direction from an interior point to a face's centroid always lies on
    // the outer side of that face.
    Vec3 out = centroid(points) - inside;
    addFace(m, std::move(points), mat, out);
}

struct BoxMats {
    Mat sides, top, bottom;
};

// An axis-aligned box; faces without a material are left out.
void box(Model& m, Vec3 a, Vec3 b, const BoxMats& mats) {
    // The box centre serves as the interior point for all six faces.
    Vec3 c = (a + b) * 0.5;
    // Picks a corner of the box by three bits: 0 takes the coordinate from a, 1 from b.
    auto v = [&](int i, int j, int k) { return Vec3{i ? b.x : a.x, j ? b.y : a.y, k ? b.z : a.z}; };
    if (mats.top) addSolidFace(m, {v(0, 1, 0), v(1, 1, 0), v(1, 1, 1), v(0, 1, 1)}, mats.top, c);
    if (mats.bottom) addSolidFace(m, {v(0, 0, 0), v(1, 0, 0), v(1, 0, 1), v(0, 0, 1)}, mats.bottom, c);
    if (mats.sides) {
        addSolidFace(m, {v(0, 0, 0), v(0, 1, 0), v(0, 1, 1), v(0, 0, 1)}, mats.sides, c);
        addSolidFace(m, {v(1, 0, 0), v(1, 1, 0), v(1, 1, 1), v(1, 0, 1)}, mats.sides, c);
        addSolidFace(m, {v(0, 0, 0), v(1, 0, 0), v(1, 1, 0), v(0, 1, 0)}, mats.sides, c);
        addSolidFace(m, {v(0, 0, 1), v(1, 0, 1), v(1, 1, 1), v(0, 1, 1)}, mats.sides, c);
    }
}
void box(Model& m, Vec3 a, Vec3 b, const Mat& all, bool bottom = false) {
    // Sides and top always get the material; the bottom is added only on request, since most boxes
    // stand on something.
    box(m, a, b, BoxMats{all, all, bottom ? all : nullptr});
}

// A convex outline in a plane through `origin`, spanned by axes u and v, pushed along `depth`.
void extrude(Model& m, const std::vector<Vec2>& outline, Vec3 origin, Vec3 u, Vec3 v, Vec3 depth, const Mat& caps,
             const Mat& sides, bool backCap = true) {
    // The front outline lies in the plane at origin, the back is displaced by depth, and the
    // midpoint of their centroids is inside the prism; the outline must be convex for that
    // orientation test to hold.
    std::vector<Vec3> front, back;
    for (Vec2 q : outline) {
        Vec3 p = origin + u * q.x + v * q.y;
        front.push_back(p);
        back.push_back(p + depth);
    }
    Vec3 inside = (centroid(front) + centroid(back)) * 0.5;
    addSolidFace(m, front, caps, inside);
    // Without the back cap the prism is open at that end.
    if (backCap) addSolidFace(m, back, caps, inside);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        std::size_t j = (i + 1) % outline.size();
        // One quad per outline edge joins matching front and back points.
        addSolidFace(m, {front[i], front[j], back[j], back[i]}, sides, inside);
    }
}

// A solid of revolution about a vertical axis, as n-sided rings: (height, radius) from bottom to top.
// bandMat picks the material of each side facet from its ring and segment index.
void lathe(Model& m, Vec3 base, const std::vector<Vec2>& profile, int sides,
           const std::function<Mat(int ring, int segment)>& bandMat, const Mat& top, const Mat& bottom,
           double turn = 0) {
    // Profile x is the height and y the radius; the angle is turn + 2πk/sides, so k = sides lands
    // on the same point as k = 0 and closes the ring.
    auto ringPoint = [&](std::size_t r, int k) {
        double a = turn + 2 * PI * k / sides;
        return Vec3{base.x + profile[r].y * std::cos(a), base.y + profile[r].x, base.z + profile[r].y * std::sin(a)};
    };
    for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
        for (int k = 0; k < sides; ++k) {
            std::vector<Vec3> facet;
            facet.push_back(ringPoint(r, k));
            facet.push_back(ringPoint(r, k + 1));
            // A ring of zero radius collapses to a point, so the quad loses a corner and becomes a
            // triangle: a pointed top drops the duplicate upper corner, a pointed bottom drops the
            // first lower one.
            if (profile[r + 1].y > 1e-9) facet.push_back(ringPoint(r + 1, k + 1));
            facet.push_back(ringPoint(r + 1, k));
            if (profile[r].y <= 1e-9) facet.erase(facet.begin());
            Vec3 c = centroid(facet);
            // The hint points horizontally from the axis to the facet's centroid, so facets face
            // outwards even on narrowing profiles.
            addFace(m, facet, bandMat(static_cast<int>(r), k), Vec3{c.x - base.x, 0, c.z - base.z});
        }
    }
    // A cap is added only when a material is given and its ring has a radius; the top cap faces +y
    // and the bottom -y.
    auto cap = [&](std::size_t r, const Mat& mat, double dir) {
        if (!mat || profile[r].y <= 1e-9) return;
        std::vector<Vec3> ring;
        for (int k = 0; k < sides; ++k) ring.push_back(ringPoint(r, k));
        addFace(m, ring, mat, Vec3{0, dir, 0});
    };
    cap(profile.size() - 1, top, 1);
    cap(0, bottom, -1);
}

// A square beam between two points (ropes, rails, posts at an angle).
void beam(Model& m, Vec3 a, Vec3 b, double width, const Mat& mat) {
    Vec3 axis = normalize(b - a);
    // Uses x as the helper axis when the beam is nearly vertical, since a cross product with an
    // almost parallel y would be close to zero.
    Vec3 helper = std::fabs(axis.y) > 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    // u and v are perpendicular to the beam and to each other, each half the width long, so the
    // unit square below spans the full width.
    Vec3 u = normalize(cross(axis, helper)) * (width / 2), v = normalize(cross(axis, u)) * (width / 2);
    std::vector<Vec2> square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Extrudes the square from a along b - a, capped at both ends.
    extrude(m, square, a, u, v, b - a, mat, mat);
}

// ---------------------------------------------------------------------------------------------------------
// Light and painting

const Vec3 SUN = normalize({-0.62, 0.9, 0.38});
const Vec3 FILL = normalize({0.35, 0.15, -0.92});

// Brightness is 0.5 plus up to 0.4 from the sun, 0.1 from the fill light and 0.1 from the sky. An
// upward normal gets sun ≈ 0.778, fill ≈ 0.151 and sky 1, so f ≈ 0.5 + 0.311 + 0.015 + 0.1 =
// 0.926.
double lightOf(Vec3 n) {
    double sun = std::max(0.0, dot(n, SUN)), fill = std::max(0.0, dot(n, FILL)), sky = 0.5 + 0.5 * n.y;
    return 0.5 + 0.4 * sun + 0.1 * fill + 0.1 * sky;
}

Rgb lit(Rgb base, Vec3 n) {
    double f = lightOf(n);
    // Warmth is 0 at brightness 0.55 or below and 1 at 1.0 or above; the upward face's 0.926 gives
    // about 0.84, so lit faces lean warm and shaded ones cool.
    double warmth = std::clamp((f - 0.55) / 0.45, 0.0, 1.0);
    Rgb tint = mix(Rgb{0.9, 0.94, 1.05}, Rgb{1.04, 1.0, 0.94}, warmth);
    return base * f * tint;
}

// Face frame: v points up the face (or towards -z on a floor), u to the right seen from outside.
void faceAxes(Vec3 n, Vec3& u, Vec3& v) {
    Vec3 up{0, 1, 0};
    // Floors and ceilings have no "up" within their plane, so v is fixed to -z for a floor and +z
    // for a ceiling.
    if (std::fabs(n.y) > 0.999)
        v = n.y > 0 ? Vec3{0, 0, -1} : Vec3{0, 0, 1};
    else
        v = normalize(up - n * dot(n, up));
    // u = v × n puts u to the right seen from outside: the front normal (-1,0,0) with v = (0,1,0)
    // gives u = (0,0,1), so s grows towards +z on the front.
    u = cross(v, n);
}

// A pixel rectangle in the atlas, padding included.
struct Region {
    int x = 0, y = 0, w = 0, h = 0;
};

// Layout of one face in an atlas: its scaled normal and frame, its (s,t) bounds and outline, and
// where it was packed.
struct Placement {
    const Model* model;
    std::size_t face;
    Vec3 normal, u, v;
    double smin, smax, tmin, tmax;
    std::vector<Vec2> outline; // (s, t) of the face's points
    Region region;
};

class Atlas {
public:
    // width is in pixels, density in texels per world unit of the scaled model, pad in texels
    // added on every side of each face.
    Atlas(int width, double density, int pad = 4) : width(width), density(density), pad(pad) {}

    // Keeps only a pointer, so the model must outlive the atlas and every later paint or uvs call.
    void add(const Model& model) { models.push_back(&model); }

    // Shelf packing, tallest regions first.
    void pack() {
        for (const Model* m : models)
            for (std::size_t i = 0; i < m->faces.size(); ++i) {
                Placement p{m, i, {}, {}, {}, 1e9, -1e9, 1e9, -1e9, {}, {}};
                std::vector<Vec3> pts;
                // Faces are laid out at the game's scale so that texel density is the same in
                // world units on every model.
                for (const Vec3& q : m->faces[i].points) pts.push_back(q * m->scale);
                p.normal = newellNormal(pts);
                faceAxes(p.normal, p.u, p.v);
                for (const Vec3& q : pts) {
                    Vec2 st{dot(q, p.u), dot(q, p.v)};
                    p.outline.push_back(st);
                    p.smin = std::min(p.smin, st.x);
                    p.smax = std::max(p.smax, st.x);
                    p.tmin = std::min(p.tmin, st.y);
                    p.tmax = std::max(p.tmax, st.y);
                }
                // A face 0.72 units wide at density 128 needs ceil(92.16) = 93 texels plus 8 of
                // padding, so 101 pixels.
                p.region.w = static_cast<int>(std::ceil((p.smax - p.smin) * density)) + 2 * pad;
                p.region.h = static_cast<int>(std::ceil((p.tmax - p.tmin) * density)) + 2 * pad;
                if (p.region.w > width) fail("face too wide for its atlas in " + m->name);
                placements.push_back(p);
            }
        std::vector<Placement*> order;
        for (Placement& p : placements) order.push_back(&p);
        // Tallest first; the stable sort keeps model and face order among equal heights, so the
        // layout comes out the same on every run.
        std::stable_sort(order.begin(), order.end(),
                         [](const Placement* a, const Placement* b) { return a->region.h > b->region.h; });
        // Shelf packing: regions fill a row left to right, and one that does not fit starts a new
        // row below the tallest region of the current row. The pointers stay valid because
        // placements is not resized after they are taken.
        int x = 0, y = 0, shelf = 0;
        for (Placement* p : order) {
            if (x + p->region.w > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            p->region.x = x;
            p->region.y = y;
            x += p->region.w;
            shelf = std::max(shelf, p->region.h);
        }
        // Rounds the atlas height up to a multiple of 16, so 300 rows become 304.
        height = (y + shelf + 15) / 16 * 16;
    }

    // Paints every face with its material under the given light; `inward` paints the back of each face
    // instead (the wall seen from inside the floor).
    Image paint(const std::function<Mat(const Placement&)>& override = nullptr, bool inward = false) const {
        // Opaque grey fills the unused parts of the atlas.
        Image image(width, height, {0.5, 0.5, 0.5, 1});
        for (const Placement& p : placements) {
            const Face& face = p.model->faces[p.face];
            // The override supplies the material for every face, as the walls need (their faces
            // carry none); without one, every face must have a material.
            Mat mat = override ? override(p) : face.mat;
            // Inward flips only the normal given to the painter and the light; the layout stays
            // the same, so one set of texture coordinates serves both pictures.
            Vec3 normal = inward ? p.normal * -1.0 : p.normal;
            // The point along the normal at the plane's distance; since s = dot(q,u) and t =
            // dot(q,v), adding u·s + v·t gives back the point in the scaled model.
            Vec3 origin = p.normal * dot(face.points[0] * p.model->scale, p.normal);
            double texel = 1.0 / density;
            double edgeWidth = 1.5 * texel;
            for (int py = p.region.y; py < p.region.y + p.region.h; ++py)
                for (int px = p.region.x; px < p.region.x + p.region.w; ++px) {
                    Surface s;
                    // Pixel centres map to (s,t) with s growing rightwards from smin and t falling
                    // from tmax down the image. Padding texels land outside the face and are
                    // painted too, so filtering at edges picks up matching colour.
                    s.s = p.smin + (px + 0.5 - p.region.x - pad) * texel;
                    s.t = p.tmax - (py + 0.5 - p.region.y - pad) * texel;
                    s.ls = s.s - p.smin;
                    s.lt = s.t - p.tmin;
                    s.width = p.smax - p.smin;
                    s.height = p.tmax - p.tmin;
                    s.p = origin + p.u * s.s + p.v * s.t;
                    s.normal = normal;
                    s.face = static_cast<int>(p.face);
                    s.pixel = texel;
                    Rgb c = mat->paint(s);
                    // Faces with |normal.y| below 0.7 are darkened to 0.8 at the floor, reaching
                    // full brightness by y = 0.14.
                    if (mat->occlusion && p.model->floorShadow && std::fabs(normal.y) < 0.7)
                        c = c * (0.8 + 0.2 * smoothstep(0.0, 0.14, s.p.y));
                    c = lit(c, normal);
                    double inside = -polygonDistance({s.s, s.t}, p.outline);
                    // border is 1 at and beyond the face's edge and falls to 0 within 1.5 texels
                    // inside it; the outline strength scales how far it darkens towards 0.58.
                    double border = 1.0 - smoothstep(0.0, edgeWidth, inside);
                    c = mix(c, c * 0.58, border * mat->outline);
                    image.at(px, py) = {c.r, c.g, c.b, 1};
                }
        }
        return image;
    }

    // Texture coordinates of a face's points, OBJ style (rows counted from the bottom).
    std::vector<Vec2> uvs(const Model& m, std::size_t face) const {
        // A linear search over all placements, matching on the model's address and the face index.
        for (const Placement& p : placements) {
            if (p.model != &m || p.face != face) continue;
            std::vector<Vec2> out;
            for (Vec2 st : p.outline) {
                double u = (p.region.x + pad + (st.x - p.smin) * density) / width;
                double row = p.region.y + pad + (p.tmax - st.y) * density;
                out.push_back({u, 1.0 - row / height});
            }
            return out;
        }
        fail("face not in atlas: " + m.name);
    }

    // height stays 0 until pack runs; paint and uvs need pack first.
    int width, height = 0;
    double density;
    int pad;
    std::vector<const Model*> models;
    std::vector<Placement> placements;
};

std::string number(double v) {
    // Values too small to show in five decimals become zero, which avoids writing "-0.00000".
    if (std::fabs(v) < 5e-7) v = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.5f", v);
    return buffer;
}

void writeText(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte; the stream state is checked after writing.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) fail("cannot write " + path);
}

// One OBJ object; every face has vertices of its own. With `loose`, every triangle has corners of its own
// too, so that reversing the whole vertex list (as the game does for the inside of the walls) turns each
// triangle round, whatever order the OBJ reader triangulates in. Texture coordinates come from the atlas, or
// from `uvOf` when there is none.
void writeObj(const Model& m, const Atlas* atlas, const std::function<Vec2(Vec3)>& uvOf = nullptr,
              bool loose = false) {
    // Positions, texture coordinates and normals go into separate streams because OBJ indices
    // count each kind from 1 over the whole file; count numbers each corner's position and texture
    // coordinate together, and face i uses normal i + 1.
    std::ostringstream v, vt, vn, f;
    std::size_t count = 0;
    auto corner = [&](const Vec3& p, Vec2 t, std::size_t normal) {
        v << "v " << number(p.x) << " " << number(p.y) << " " << number(p.z) << "\n";
        vt << "vt " << number(t.x) << " " << number(t.y) << "\n";
        ++count;
        f << " " << count << "/" << count << "/" << normal;
    };
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        const Face& face = m.faces[i];
        std::vector<Vec2> uv;
        for (const Vec3& p : face.points) uv.push_back(uvOf ? uvOf(p) : Vec2{0, 0});
        // When an atlas is given its coordinates replace those from uvOf; with neither, every
        // corner gets (0,0).
        if (atlas) uv = atlas->uvs(m, i);
        Vec3 n = newellNormal(face.points);
        vn << "vn " << number(n.x) << " " << number(n.y) << " " << number(n.z) << "\n";
        if (loose) {
            // Fans from the first point: a quad gives triangles (0,1,2) and (0,2,3).
            for (std::size_t k = 1; k + 1 < face.points.size(); ++k) {
                f << "f";
                for (std::size_t c : {std::size_t{0}, k, k + 1}) corner(face.points[c], uv[c], i + 1);
                f << "\n";
            }
            continue;
        }
        f << "f";
        for (std::size_t k = 0; k < face.points.size(); ++k) corner(face.points[k], uv[k], i + 1);
        f << "\n";
    }
    writeText(MESHES + m.name + ".obj",
              "# tower game mesh, made by tools/game-assets/make_game_models.cpp\no " + m.name + "\n" + v.str() +
                  vt.str() + vn.str() + "s off\n" + f.str());
}

// ---------------------------------------------------------------------------------------------------------
// Painters

Rgb grainy(Rgb base, const Surface& s, double amount, int seed) {
    // Noise varies faster along t (×40) than s (×9), so the grain streaks run along s; the ±0.5
    // noise times amount 0.1 gives up to ±5%, and the face index varies the seed per face.
    double n = tiledNoise(s.s * 9, s.t * 40, 64, seed + s.face) - 0.5;
    return base * (1 + n * amount);
}

// Boards running along s (horizontal), `boards` per unit of t.
Mat planks(Rgb base, double boardsPerUnit, int seed, double seamDark = 0.72) {
    return material([=](const Surface& s) {
        double row = s.t * boardsPerUnit;
        int index = static_cast<int>(std::floor(row));
        double f = row - index;
        // Each row gets its own shift so board ends do not line up between rows; boards are 1/1.1
        // units long.
        double shift = hash01(index, 3, seed) * 0.9;
        double along = s.s * 1.1 + shift;
        double seamAlong = along - std::floor(along);
        Rgb c = base * (0.92 + 0.16 * hash01(index, static_cast<int>(std::floor(along)), seed));
        c = grainy(c, s, 0.1, seed);
        // The distance to the board's edge in texels: at 10 boards per unit and 1/128 unit per
        // texel a board is 12.8 texels tall, and its outer texel on each side is darkened.
        double seam = std::min(f, 1 - f) * (1 / boardsPerUnit) / s.pixel;
        if (seam < 1.0 || std::min(seamAlong, 1 - seamAlong) * (1 / 1.1) / s.pixel < 0.8) c = c * seamDark;
        return c;
    });
}

// Vertical boards.
Mat boards(Rgb base, double boardsPerUnit, int seed) {
    return material([=](const Surface& s) {
        double col = s.s * boardsPerUnit;
        int index = static_cast<int>(std::floor(col));
        double f = col - index;
        Rgb c = base * (0.93 + 0.14 * hash01(index, 7, seed));
        c = grainy(c, s, 0.08, seed);
        // Darkens within 0.9 texel of each vertical joint; every board gets its own shade from its
        // column index.
        if (std::min(f, 1 - f) / boardsPerUnit / s.pixel < 0.9) c = c * 0.74;
        return c;
    });
}

// Rows of roof tiles with a shadow under each row.
Mat tiles(Rgb base, double rowsPerUnit, double tilesPerUnit, int seed) {
    return material([=](const Surface& s) {
        // Rows are counted from the face's lower edge (lt), so every roof slab starts a full row
        // at its eave.
        double row = s.lt * rowsPerUnit;
        int index = static_cast<int>(std::floor(row));
        double f = row - index;
        // Odd rows are shifted half a tile to stagger the joints.
        double along = s.s * tilesPerUnit + (index % 2) * 0.5;
        double g = along - std::floor(along);
        Rgb c = base * (0.94 + 0.12 * hash01(index, static_cast<int>(std::floor(along)), seed));
        // f is 0 at a row's lower edge, which is darkened to 0.8, brightening to full by 0.35 of
        // the row.
        c = c * (0.8 + 0.2 * smoothstep(0.0, 0.35, f));
        if (std::min(g, 1 - g) / tilesPerUnit / s.pixel < 0.7) c = c * 0.8;
        return c;
    });
}

// Stripes across s, for awnings, balloons and hulls.
Mat stripes(Rgb a, Rgb b, double perUnit, double offset = 0) {
    return material([=](const Surface& s) {
        double k = s.s * perUnit + offset;
        // C++ % keeps the sign, but odd negatives give -1 and even ones 0, so the stripes still
        // alternate across s = 0.
        return (static_cast<int>(std::floor(k)) % 2 == 0) ? a : b;
    });
}

struct Window {
    // A round window takes its diameter from the s extent.
    double s0, t0, s1, t1; // local face coordinates
    bool lit;
    bool round = false;
};

// A wall colour with windows and a door cut into it.
Mat facade(Rgb wall, std::vector<Window> windows, Rgb frame, std::function<bool(const Surface&)> door = nullptr,
           Rgb doorColour = pal::woodDark) {
    return material([=](const Surface& s) {
        Rgb c = grainy(wall, s, 0.05, 11);
        // The door is tested first, so it covers any window it overlaps.
        if (door && door(s)) {
            // The door's shade changes every 1/40 unit across the face, like vertical boards.
            c = doorColour * (0.95 + 0.1 * hash01(static_cast<int>(s.ls * 40), 1, 5));
            return c;
        }
        // The first window containing the point decides its colour.
        for (const Window& w : windows) {
            double fw = 0.028;
            Vec2 q{s.ls, s.lt};
            double d;
            if (w.round) {
                Vec2 c0{(w.s0 + w.s1) / 2, (w.t0 + w.t1) / 2};
                d = length(q - c0) - (w.s1 - w.s0) / 2;
            } else {
                d = boxDistance(q, {w.s0, w.t0}, {w.s1, w.t1});
            }
            if (d < 0) {
                // The glass shades from bottom to top; the 1e-9 keeps a zero-height window from
                // dividing by zero.
                Rgb glass = w.lit ? mix(pal::glassLit, hex("#ffb45a"), (q.y - w.t0) / (w.t1 - w.t0 + 1e-9))
                                  : mix(pal::glassDark, hex("#6f93ad"), (q.y - w.t0) / (w.t1 - w.t0 + 1e-9));
                c = glass;
                double midS = (w.s0 + w.s1) / 2, midT = (w.t0 + w.t1) / 2;
                // The frame is a band fw wide inside the edge plus a vertical mullion, and for
                // rectangular windows a horizontal transom too.
                if (-d < fw || std::fabs(q.x - midS) < fw * 0.45 || (!w.round && std::fabs(q.y - midT) < fw * 0.45))
                    c = frame;
                return c;
            }
            // The sill is a 0.03 strip under a rectangular window, reaching 0.025 past each side.
            if (!w.round && q.y < w.t0 && q.y > w.t0 - 0.03 && q.x > w.s0 - 0.025 && q.x < w.s1 + 0.025)
                return frame * 0.9; // sill
        }
        return c;
    });
}

Mat stoneBlocks(Rgb base, int seed) {
    return material([=](const Surface& s) {
        double rowH = 0.11;
        int row = static_cast<int>(std::floor(s.t / rowH));
        double f = s.t / rowH - row;
        // Blocks are 0.11 tall and 0.2 long, with odd rows shifted half a block.
        double along = s.s / 0.2 + (row % 2) * 0.5;
        double g = along - std::floor(along);
        Rgb c = base * (0.9 + 0.18 * hash01(row, static_cast<int>(std::floor(along)), seed));
        // Mortar joints are darkened within 0.8 texel of each block edge.
        if (std::min(f, 1 - f) * rowH / s.pixel < 0.8 || std::min(g, 1 - g) * 0.2 / s.pixel < 0.8) c = c * 0.72;
        return c;
    });
}

// ---------------------------------------------------------------------------------------------------------
// Buildings

Model support() {
    // A stone plinth, a shaft of blocks, a collar and a plank top, stacked in that order up to y =
    // 1.
    Model m{"support", {}, {1, 1, 1}, true};
    Mat blocks = stoneBlocks(pal::stone, 2);
    Mat cap = flat(pal::stone * 1.05);
    box(m, {0.14, 0.0, 0.14}, {0.86, 0.1, 0.86}, BoxMats{flat(pal::stoneDark), cap, nullptr});
    box(m, {0.24, 0.1, 0.24}, {0.76, 0.84, 0.76}, BoxMats{blocks, nullptr, nullptr});
    box(m, {0.18, 0.84, 0.18}, {0.82, 0.9, 0.82}, BoxMats{flat(pal::stoneDark), nullptr, flat(pal::stoneDark)});
    box(m, {0.08, 0.9, 0.08}, {0.92, 1.0, 0.92}, BoxMats{planks(pal::wood, 10, 4), planks(pal::woodLight, 8, 5),
                                                       flat(pal::woodDark)});
    return m;
}

Model balloon() {
    Model m{"balloon", {}, {1, 1, 1}, true};
    // Mooring deck with a winch post on the outer (-x) side.
    box(m, {0.08, 0.0, 0.08}, {0.92, 0.06, 0.92}, BoxMats{flat(pal::woodDark), planks(pal::woodLight, 8, 21), nullptr});
    box(m, {0.12, 0.06, 0.4}, {0.22, 0.26, 0.6}, flat(pal::wood));
    // Basket.
    box(m, {0.38, 0.06, 0.38}, {0.62, 0.2, 0.62}, BoxMats{boards(pal::woodLight, 24, 8), flat(pal::woodDark), nullptr});
    // Ropes up to the envelope.
    Mat rope = flat(pal::parchment * 0.85, 0.5);
    for (auto [x, z] : std::vector<std::pair<double, double>>{{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}})
        beam(m, {x, 0.2, z}, {0.5 + (x - 0.5) * 1.2, 0.5, 0.5 + (z - 0.5) * 1.2}, 0.018, rope);
    // Envelope: red and cream gores, a mustard band.
    std::vector<Vec2> profile{{0.46, 0.06}, {0.53, 0.16}, {0.61, 0.25}, {0.71, 0.3}, {0.82, 0.3}, {0.91, 0.25},
                              {0.97, 0.15}, {1.0, 0.05}};
    Mat redGore = flat(pal::red), creamGore = flat(pal::cream), band = flat(pal::mustard);
    // Ring 1 (the second band of the profile) is the mustard band; other facets alternate red and
    // cream by segment. A turn of π/10 is half a segment of the ten-sided ring.
    lathe(
        m, {0.5, 0, 0.5}, profile, 10,
        [&](int ring, int segment) {
            if (ring == 1) return band;
            return segment % 2 == 0 ? redGore : creamGore;
        },
        flat(pal::red), flat(pal::woodDark), PI / 10);
    return m;
}

Window win(double s0, double t0, double s1, double t1, bool lit, bool round = false) {
    return {s0, t0, s1, t1, lit, round};
}

// A house body with a gable roof whose ridge runs along x, so the gable faces the front (-x).
void gableHouse(Model& m, double x0, double x1, double z0, double z1, double eave, double ridge, Mat front,
                Mat back, Mat sides, Mat roof, Mat roofEdge) {
    double zm = (z0 + z1) / 2;
    std::vector<Vec2> pentagon{{z0, 0}, {z1, 0}, {z1, eave}, {zm, ridge}, {z0, eave}};
    auto end = [&](double x, const Mat& mat) {
        std::vector<Vec3> pts;
        for (Vec2 q : pentagon) pts.push_back({x, q.y, q.x});
        addFace(m, pts, mat, {x < (x0 + x1) / 2 ? -1.0 : 1.0, 0, 0});
    };
    end(x0, front);
    end(x1, back);
    addFace(m, {{x0, 0, z0}, {x1, 0, z0}, {x1, eave, z0}, {x0, eave, z0}}, sides, {0, 0, -1});
    addFace(m, {{x0, 0, z1}, {x1, 0, z1}, {x1, eave, z1}, {x0, eave, z1}}, sides, {0, 0, 1});
    // Roof slabs with an overhang.
    double over = 0.05, th = 0.035;
    // The overhang is carried down the slope: room-1 has eave 0.5, ridge 0.84 and z 0.16..0.84, so
    // the slope is 1 and the slab edge sits at 0.45.
    double slope = (ridge - eave) / (zm - z0);
    double ez0 = z0 - over, ey0 = eave - over * slope;
    for (int side = 0; side < 2; ++side) {
        double zEdge = side == 0 ? ez0 : z1 + over;
        // The slab's cross-section is convex, so the point midway between its two end outlines is
        // inside it and orients all five faces.
        std::vector<Vec2> slab{{zEdge, ey0}, {zm, ridge}, {zm, ridge + th}, {zEdge, ey0 + th}};
        std::vector<Vec3> a, b;
        for (Vec2 q : slab) {
            a.push_back({x0 - over, q.y, q.x});
            b.push_back({x1 + over, q.y, q.x});
        }
        Vec3 inside = (centroid(a) + centroid(b)) * 0.5;
        addSolidFace(m, {a[2], a[3], b[3], b[2]}, roof, inside);     // top
        addSolidFace(m, {a[0], a[1], b[1], b[0]}, roofEdge, inside); // underside
        addSolidFace(m, a, roofEdge, inside);
        addSolidFace(m, b, roofEdge, inside);
        addSolidFace(m, {a[0], a[3], b[3], b[0]}, roofEdge, inside); // eave edge
    }
}

Model room1() {
    Model m{"room-1", {}, {1, 1, 1}, true};
    Rgb frame = pal::woodDark;
    auto door = [](const Surface& s) { return s.ls > 0.43 && s.ls < 0.63 && s.lt < 0.4; };
    Mat front = facade(pal::cream, {win(0.1, 0.2, 0.3, 0.42, true), win(0.32, 0.52, 0.44, 0.64, true, true)}, frame,
                       door, pal::teal);
    Mat back = facade(pal::cream, {win(0.3, 0.2, 0.46, 0.4, false)}, frame);
    Mat sides = facade(pal::cream, {win(0.2, 0.18, 0.38, 0.4, true), win(0.48, 0.18, 0.62, 0.4, false)}, frame);
    gableHouse(m, 0.14, 0.86, 0.16, 0.84, 0.5, 0.84, front, back, sides, tiles(pal::terracotta, 11, 9, 3),
               flat(pal::woodDark));
    // The chimney stands on the roof; its top is drawn in ink so the flue reads as a dark opening.
    box(m, {0.58, 0.6, 0.22}, {0.7, 0.95, 0.34}, BoxMats{stoneBlocks(pal::rose, 9), flat(pal::ink * 1.4), nullptr});
    // Door step.
    box(m, {0.08, 0.0, 0.56}, {0.14, 0.04, 0.8}, flat(pal::stone));
    return m;
}

Model room2() {
    Model m{"room-2", {}, {1, 1, 1}, true};
    Rgb frame = pal::cream;
    auto door = [](const Surface& s) { return s.ls > 0.12 && s.ls < 0.3 && s.lt < 0.36; };
    Mat front = facade(pal::plasterBlue,
                       {win(0.4, 0.14, 0.56, 0.34, true), win(0.12, 0.48, 0.28, 0.66, true),
                        win(0.4, 0.48, 0.56, 0.66, false)},
                       frame, door, pal::red);
    Mat sides =
        facade(pal::plasterBlue, {win(0.14, 0.46, 0.3, 0.64, false), win(0.38, 0.46, 0.54, 0.64, true)}, frame);
    Mat plain = facade(pal::plasterBlue, {win(0.24, 0.46, 0.42, 0.64, true)}, frame);
    double x0 = 0.18, x1 = 0.82, z0 = 0.18, z1 = 0.82, top = 0.72;
    Vec3 inside{0.5, 0.3, 0.5};
    // The walls are separate quads, not a box, so the roof covers the top and no bottom is drawn.
    addSolidFace(m, {{x0, 0, z0}, {x0, top, z0}, {x0, top, z1}, {x0, 0, z1}}, front, inside);
    addSolidFace(m, {{x1, 0, z0}, {x1, top, z0}, {x1, top, z1}, {x1, 0, z1}}, plain, inside);
    addSolidFace(m, {{x0, 0, z0}, {x1, 0, z0}, {x1, top, z0}, {x0, top, z0}}, sides, inside);
    addSolidFace(m, {{x0, 0, z1}, {x1, 0, z1}, {x1, top, z1}, {x0, top, z1}}, sides, inside);
    // Storey band and a hipped slate roof.
    box(m, {x0 - 0.02, 0.4, z0 - 0.02}, {x1 + 0.02, 0.43, z1 + 0.02}, BoxMats{flat(pal::cream), flat(pal::cream),
                                                                         flat(pal::cream)});
    double o = 0.05;
    // a, b, c and d are the eave corners with the overhang; the ridge r0-r1 runs along z, so the
    // roof has two trapezoids on the ±x sides and two triangles at the ends.
    Vec3 a{x0 - o, top, z0 - o}, b{x1 + o, top, z0 - o}, c{x1 + o, top, z1 + o}, d{x0 - o, top, z1 + o};
    Vec3 r0{0.5, 0.95, 0.42}, r1{0.5, 0.95, 0.58};
    Mat roof = tiles(pal::slate, 12, 10, 6);
    Vec3 roofInside{0.5, 0.8, 0.5};
    addSolidFace(m, {a, d, r1, r0}, roof, roofInside);
    addSolidFace(m, {b, r0, r1, c}, roof, roofInside);
    addSolidFace(m, {a, r0, b}, roof, roofInside);
    addSolidFace(m, {d, c, r1}, roof, roofInside);
    // The underside of the overhang faces down so it shows from below.
    addFace(m, {a, b, c, d}, flat(pal::woodDark), {0, -1, 0});
    // Flower box under the front window.
    box(m, {0.13, 0.11, 0.56}, {0.18, 0.15, 0.8}, flat(pal::wood));
    box(m, {0.13, 0.15, 0.57}, {0.17, 0.19, 0.79}, flat(pal::leaf, 0.6));
    return m;
}

Model room3() {
    Model m{"room-3", {}, {1, 1, 1}, true};
    Rgb frame = pal::woodDark;
    auto door = [](const Surface& s) { return s.ls > 0.44 && s.ls < 0.62 && s.lt < 0.36; };
    double x0 = 0.12, x1 = 0.88, z0 = 0.14, z1 = 0.86, hf = 0.6, hb = 0.42;
    // Lean-to: high at the front, sloping down to the back.
    Mat front = facade(pal::sage, {win(0.1, 0.2, 0.32, 0.4, true, true)}, frame, door, pal::mustard);
    Mat back = facade(pal::sage, {win(0.28, 0.16, 0.44, 0.3, false)}, frame);
    Mat sides = facade(pal::sage, {win(0.16, 0.18, 0.32, 0.36, true)}, frame);
    Vec3 inside{0.5, 0.25, 0.5};
    addSolidFace(m, {{x0, 0, z0}, {x0, hf, z0}, {x0, hf, z1}, {x0, 0, z1}}, front, inside);
    addSolidFace(m, {{x1, 0, z0}, {x1, hb, z0}, {x1, hb, z1}, {x1, 0, z1}}, back, inside);
    addSolidFace(m, {{x0, 0, z0}, {x1, 0, z0}, {x1, hb, z0}, {x0, hf, z0}}, sides, inside);
    addSolidFace(m, {{x0, 0, z1}, {x1, 0, z1}, {x1, hb, z1}, {x0, hf, z1}}, sides, inside);
    // The roof slab extends o past the walls at both ends, with its heights carried along the
    // slope: the slope is 0.18/0.76 ≈ 0.237, so the front edge sits at about 0.614.
    double o = 0.06, th = 0.04, slope = (hf - hb) / (x1 - x0);
    std::vector<Vec2> slab{{x0 - o, hf + o * slope}, {x1 + o, hb - o * slope}, {x1 + o, hb - o * slope + th},
                           {x0 - o, hf + o * slope + th}};
    std::vector<Vec3> a, b;
    for (Vec2 q : slab) {
        a.push_back({q.x, q.y, z0 - o});
        b.push_back({q.x, q.y, z1 + o});
    }
    Vec3 ri = (centroid(a) + centroid(b)) * 0.5;
    addSolidFace(m, {a[2], a[3], b[3], b[2]}, boards(pal::moss, 14, 12), ri);
    Mat edge = flat(pal::woodDark);
    addSolidFace(m, {a[0], a[1], b[1], b[0]}, edge, ri);
    addSolidFace(m, a, edge, ri);
    addSolidFace(m, b, edge, ri);
    addSolidFace(m, {a[0], a[3], b[3], b[0]}, edge, ri);
    // This sixth face closes the slab's low end; the slab is a convex prism, so ri orients every
    // face.
    addSolidFace(m, {a[1], a[2], b[2], b[1]}, edge, ri);
    // Stove pipe and a potted shrub by the door.
    lathe(m, {0.7, 0.4, 0.3}, {{0, 0.035}, {0.42, 0.035}, {0.46, 0.05}}, 6,
          [](int, int) { return flat(pal::ink * 1.6); }, flat(pal::ink), nullptr);
    lathe(m, {0.09, 0, 0.26}, {{0, 0.035}, {0.08, 0.05}}, 6, [](int, int) { return flat(pal::terracotta); },
          flat(hex("#5a3a22")), nullptr);
    // The shrub's profile ends at zero radius, so its top closes to a point and only its bottom
    // cap is added.
    lathe(m, {0.09, 0.08, 0.26}, {{0, 0.04}, {0.06, 0.07}, {0.14, 0.05}, {0.18, 0}}, 6,
          [](int, int) { return flat(pal::leaf); }, nullptr, flat(pal::leaf * 0.7));
    return m;
}

Model stairs() {
    Model m{"stairs", {}, {1, 1, 1}, true};
    const int steps = 6;
    double x0 = 0.08, x1 = 0.92, z0 = 0.2, z1 = 0.8;
    Mat tread = planks(pal::woodLight, 1, 14, 0.8), riser = flat(pal::wood), side = boards(pal::woodDark * 1.15, 16, 4);
    double run = (x1 - x0) / steps;
    for (int i = 0; i < steps; ++i) {
        // Step i spans one run in x and rises from hp to h: six steps of 0.14 by 1/6.
        double xa = x0 + i * run, xb = x0 + (i + 1) * run, h = (i + 1.0) / steps, hp = i * 1.0 / steps;
        addFace(m, {{xa, h, z0}, {xb, h, z0}, {xb, h, z1}, {xa, h, z1}}, tread, {0, 1, 0});
        addFace(m, {{xa, hp, z0}, {xa, h, z0}, {xa, h, z1}, {xa, hp, z1}}, riser, {-1, 0, 0});
        // Each side wall runs from the floor to the step's height, so the sides form a staircase
        // outline.
        addFace(m, {{xa, 0, z0}, {xb, 0, z0}, {xb, h, z0}, {xa, h, z0}}, side, {0, 0, -1});
        addFace(m, {{xa, 0, z1}, {xb, 0, z1}, {xb, h, z1}, {xa, h, z1}}, side, {0, 0, 1});
    }
    // The back wall at x1 is a full storey tall, meeting the floor above.
    addFace(m, {{x1, 0, z0}, {x1, 1, z0}, {x1, 1, z1}, {x1, 0, z1}}, side, {1, 0, 0});
    // Handrail on the +z side, ending at the floor above.
    Mat rail = flat(pal::woodDark);
    // The handrail rises linearly from 0.42 at the bottom to 1.0 at the top of the flight.
    auto railHeight = [&](double x) { return 0.42 + 0.58 * (x - x0) / (x1 - x0); };
    for (int i = 0; i < 3; ++i) {
        double x = x0 + 0.06 + i * (x1 - x0) / 3;
        // A post stands on the step under it: the first at 0.06 past x0 gives 0.06/0.14 ≈ 0.43,
        // rounded up to step 1, so a base of 1/6.
        double base = std::ceil((x - x0) / run) / steps;
        box(m, {x - 0.02, base, z1 - 0.05}, {x + 0.02, railHeight(x), z1 - 0.01}, rail);
    }
    // The rail ends 0.02 below the rail height at the top.
    beam(m, {x0, railHeight(x0), z1 - 0.03}, {x1, railHeight(x1) - 0.02, z1 - 0.03}, 0.035, flat(pal::wood));
    return m;
}

// Fruit and vegetables in crates on a counter.
void produce(Model& m, double x, double y, double z) {
    // A low crate holds three rows of produce, one colour each.
    box(m, {x, y, z}, {x + 0.14, y + 0.05, z + 0.2}, flat(pal::woodLight));
    Rgb colours[] = {pal::red, pal::leaf, pal::mustard};
    for (int i = 0; i < 3; ++i)
        box(m, {x + 0.02, y + 0.05, z + 0.02 + i * 0.06}, {x + 0.12, y + 0.09, z + 0.07 + i * 0.06},
            flat(colours[i], 0.5));
}

Model foodcourt1() {
    Model m{"foodcourt-1", {}, {1, 1, 1}, true};
    // Counter with a striped skirt.
    box(m, {0.14, 0, 0.14}, {0.46, 0.32, 0.86}, BoxMats{stripes(pal::cream, pal::teal, 16), planks(pal::woodLight, 6, 3),
                                                        nullptr});
    box(m, {0.5, 0, 0.2}, {0.84, 0.5, 0.8}, BoxMats{boards(pal::wood, 18, 6), flat(pal::woodDark), nullptr});
    produce(m, 0.18, 0.32, 0.2);
    produce(m, 0.18, 0.32, 0.6);
    // Posts and an awning sloping down to the front.
    Mat post = flat(pal::woodDark);
    for (double z : {0.14, 0.82}) {
        box(m, {0.12, 0, z}, {0.16, 0.74, z + 0.04}, post);
        box(m, {0.84, 0, z}, {0.88, 0.86, z + 0.04}, post);
    }
    // The awning runs from 0.7 at the front edge to 0.9 at the back.
    Vec3 a{0.04, 0.7, 0.08}, b{0.04, 0.7, 0.92}, c{0.92, 0.9, 0.92}, d{0.92, 0.9, 0.08};
    Mat awning = material([](const Surface& s) {
        return (static_cast<int>(std::floor(s.s * 9)) % 2 == 0) ? pal::red : pal::cream;
    });
    // Two faces with the same points and opposite hints make the awning visible from above and
    // below, since the game culls back faces.
    addFace(m, {a, b, c, d}, awning, {0, 1, 0});
    addFace(m, {a, b, c, d}, flat(pal::red * 0.8), {0, -1, 0});
    // Scalloped valance at the front.
    for (int i = 0; i < 7; ++i) {
        double z = 0.08 + i * 0.12;
        Mat colour = flat(i % 2 == 0 ? pal::red : pal::cream, 0.8);
        // Each scallop is a downward triangle 0.12 wide, added facing both ways like the awning.
        addFace(m, {{0.04, 0.7, z}, {0.04, 0.7, z + 0.12}, {0.04, 0.63, z + 0.06}}, colour, {-1, 0, 0});
        addFace(m, {{0.04, 0.7, z}, {0.04, 0.7, z + 0.12}, {0.04, 0.63, z + 0.06}}, colour, {1, 0, 0});
    }
    return m;
}

Model foodcourt2() {
    Model m{"foodcourt-2", {}, {1, 1, 1}, true};
    // Kiosk with a serving hatch at the front and a smoking chimney.
    auto hatch = [](const Surface& s) { return s.ls > 0.08 && s.ls < 0.42 && s.lt > 0.26 && s.lt < 0.46; };
    // The hatch is passed as the door, so the serving opening shows lit glass instead of a window.
    Mat front = facade(pal::mustard, {}, pal::woodDark, hatch, pal::glassLit * 0.95);
    Mat sides = facade(pal::mustard, {win(0.12, 0.3, 0.26, 0.44, true)}, pal::woodDark);
    double x0 = 0.5, x1 = 0.88, z0 = 0.12, z1 = 0.62, h = 0.58;
    Vec3 inside{0.7, 0.3, 0.37};
    addSolidFace(m, {{x0, 0, z0}, {x0, h, z0}, {x0, h, z1}, {x0, 0, z1}}, front, inside);
    addSolidFace(m, {{x1, 0, z0}, {x1, h, z0}, {x1, h, z1}, {x1, 0, z1}}, sides, inside);
    addSolidFace(m, {{x0, 0, z0}, {x1, 0, z0}, {x1, h, z0}, {x0, h, z0}}, sides, inside);
    addSolidFace(m, {{x0, 0, z1}, {x1, 0, z1}, {x1, h, z1}, {x0, h, z1}}, sides, inside);
    // The roof box overhangs the walls by 0.05 on every side and has a striped top.
    box(m, {x0 - 0.05, h, z0 - 0.05}, {x1 + 0.05, h + 0.05, z1 + 0.05},
        BoxMats{flat(pal::red), stripes(pal::red, pal::cream, 10), flat(pal::red * 0.7)});
    box(m, {0.44, 0.24, z0 + 0.05}, {0.5, 0.27, z1 - 0.05}, flat(pal::woodLight)); // hatch shelf
    lathe(m, {0.78, h + 0.05, 0.24}, {{0, 0.04}, {0.2, 0.04}, {0.22, 0.06}}, 6,
          [](int, int) { return flat(pal::stoneDark); }, flat(pal::ink), nullptr);
    // A table under a parasol.
    lathe(m, {0.3, 0, 0.7}, {{0, 0.03}, {0.26, 0.03}}, 6, [](int, int) { return flat(pal::woodDark); }, nullptr,
          nullptr);
    lathe(m, {0.3, 0.26, 0.7}, {{0, 0.16}, {0.03, 0.16}}, 8, [](int, int) { return flat(pal::woodLight); },
          planks(pal::woodLight, 8, 2), flat(pal::wood));
    lathe(m, {0.3, 0.29, 0.7}, {{0, 0.012}, {0.4, 0.012}}, 4, [](int, int) { return flat(pal::ink * 1.5); }, nullptr,
          nullptr);
    Mat red = flat(pal::red), cream = flat(pal::cream);
    // The parasol profile narrows from radius 0.28 to a point 0.14 higher, so its facets are
    // triangles, and only the underside cap is drawn.
    lathe(
        m, {0.3, 0.64, 0.7}, {{0, 0.28}, {0.14, 0.0}}, 8, [&](int, int k) { return k % 2 == 0 ? red : cream; },
        nullptr, flat(pal::cream * 0.8), PI / 8);
    // Two stools.
    for (double z : {0.46, 0.94})
        lathe(m, {0.16, 0, z - 0.02}, {{0, 0.045}, {0.16, 0.045}}, 6, [](int, int) { return flat(pal::teal); },
              flat(pal::teal * 1.1), nullptr);
    return m;
}

void crate(Model& m, Vec3 a, Vec3 b, Rgb colour) {
    Mat sides = material([=](const Surface& s) {
        Rgb c = grainy(colour, s, 0.08, 3);
        // Darkens a 0.03 band along every edge of each crate face.
        double border = std::min({s.ls, s.lt, s.width - s.ls, s.height - s.lt});
        if (border < 0.03) return c * 0.8;
        // A diagonal brace runs from the lower left to the upper right; at the face centre
        // ls/width equals lt/height, so diag is 0 there.
        double diag = std::fabs((s.ls / s.width) - (s.lt / s.height));
        if (diag * std::min(s.width, s.height) < 0.02) return c * 0.82;
        return c;
    });
    box(m, a, b, BoxMats{sides, sides, nullptr});
}

void barrel(Model& m, Vec3 base, double height, double radius, Rgb colour) {
    Mat body = boards(colour, 30, 7), hoop = flat(pal::ink * 1.8);
    // The profile bulges from 0.86 of the radius at the ends to the full radius at mid-height;
    // rings 1 and 4 are drawn as hoops, and only the top gets a cap.
    lathe(
        m, base,
        {{0, radius * 0.86}, {height * 0.12, radius * 0.94}, {height * 0.2, radius * 0.97}, {height * 0.5, radius},
         {height * 0.8, radius * 0.97}, {height * 0.88, radius * 0.94}, {height, radius * 0.86}},
        8, [&](int ring, int) { return (ring == 1 || ring == 4) ? hoop : body; }, planks(colour * 1.1, 14, 9),
        nullptr, PI / 8);
}

Model supplies1() {
    Model m{"supplies-1", {}, {1, 1, 1}, true};
    crate(m, {0.12, 0, 0.12}, {0.5, 0.38, 0.5}, pal::woodLight);
    crate(m, {0.12, 0, 0.54}, {0.46, 0.3, 0.88}, pal::wood);
    crate(m, {0.54, 0, 0.16}, {0.88, 0.34, 0.5}, pal::wood);
    crate(m, {0.18, 0.38, 0.18}, {0.44, 0.62, 0.44}, pal::woodLight * 1.05);
    // Sacks of flour.
    Mat sack = flat(pal::parchment, 0.7);
    // The sacks are seven-sided lathes tapering towards the top.
    lathe(m, {0.7, 0, 0.72}, {{0, 0.12}, {0.12, 0.14}, {0.24, 0.1}, {0.3, 0.04}}, 7, [&](int, int) { return sack; },
          flat(pal::parchment * 0.9), nullptr);
    lathe(m, {0.5, 0, 0.78}, {{0, 0.09}, {0.1, 0.11}, {0.18, 0.08}, {0.22, 0.03}}, 7, [&](int, int) { return sack; },
          flat(pal::parchment * 0.9), nullptr);
    return m;
}

Model supplies2() {
    Model m{"supplies-2", {}, {1, 1, 1}, true};
    // Pallet.
    box(m, {0.1, 0, 0.1}, {0.9, 0.05, 0.9}, BoxMats{flat(pal::woodDark), planks(pal::woodLight, 7, 31), nullptr});
    barrel(m, {0.3, 0.05, 0.3}, 0.42, 0.17, pal::wood);
    barrel(m, {0.68, 0.05, 0.32}, 0.42, 0.17, pal::woodLight);
    barrel(m, {0.32, 0.05, 0.7}, 0.36, 0.15, pal::woodLight);
    crate(m, {0.56, 0.05, 0.56}, {0.86, 0.3, 0.86}, pal::teal * 1.05);
    // A coil of rope on top of the crate.
    lathe(m, {0.71, 0.3, 0.71}, {{0, 0.09}, {0.05, 0.09}}, 8, [](int, int) { return flat(pal::parchment * 0.8); },
          flat(pal::parchment * 0.75), nullptr);
    return m;
}

// ---------------------------------------------------------------------------------------------------------
// Floor tiles: one quad over the whole cell, showing the whole texture, so the floor plate (the same texture
// repeated once per unit) and the tiles line up.

Model tile(const std::string& name) {
    // The tile has no material because it is not in an atlas; writeObj takes its coordinates from
    // tileUv.
    Model m{name, {}, {1, 1, 1}, false};
    // These points run clockwise seen from above, so addFace reverses them to face +y.
    addFace(m, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, nullptr, {0, 1, 0});
    return m;
}

// The floor plate maps u to x and v to -z, so the tile does too.
Vec2 tileUv(Vec3 p) { return {p.x, p.z}; }

Image floorTexture(int size) {
    Image image(size, size);
    const int boardsPerTile = 4;
    // Four boards run across the tile in v; u runs along each board.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double u = (x + 0.5) / size, v = (y + 0.5) / size;
            double row = v * boardsPerTile;
            int index = static_cast<int>(std::floor(row));
            double f = row - index;
            // Board ends: one butt joint per board, staggered, at whole texels so the tile wraps.
            double joint = hash01(index, 1, 77);
            double along = u - joint;
            along -= std::floor(along);
            Rgb c = pal::woodLight * (0.9 + 0.14 * hash01(index, along < 0.5 ? 0 : 1, 41));
            // The two noise layers use periods 8 and 16, the same as their u multipliers, so the
            // grain wraps across the tile's u edge.
            double grain = tiledNoise(u * 8, v * 64, 8 * 1, 5) * 0.5 + tiledNoise(u * 16, v * 128, 16, 6) * 0.5;
            c = c * (0.93 + 0.12 * grain);
            // The distance to a board's long edge in texels: within 1.2 the seam is dark, within
            // 2.6 slightly shaded.
            double seam = std::min(f, 1 - f) / boardsPerTile * size;
            double end = std::min(along, 1 - along) * size;
            if (seam < 1.2) c = c * 0.66;
            else if (seam < 2.6) c = c * 0.9;
            if (end < 1.0) c = c * 0.7;
            // Nails near each board end.
            for (double nx : {0.015, 0.985}) {
                double a = along - nx;
                double d = std::hypot(a * size, (f - 0.5) / boardsPerTile * size);
                if (d < 1.6) c = c * 0.6;
            }
            // Lit as an upward face so the floor matches the atlas-painted models.
            c = lit(c, {0, 1, 0});
            image.at(x, y) = {c.r, c.g, c.b, 1};
        }
    return image;
}

Image blockedTexture(int size) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double u = (x + 0.5) / size, v = (y + 0.5) / size;
            // An open floor: the dark storey below between two joists, roped off with a red-white band.
            Rgb c = mix(hex("#141c26"), hex("#24323f"), tiledNoise(u * 4, v * 4, 4, 9));
            // Two joists run along u at v 0.25 and 0.75, each 0.14 wide, with darker edges in
            // their outer 0.01.
            double joist = std::min(std::fabs(v - 0.25), std::fabs(v - 0.75));
            if (joist < 0.07) {
                c = pal::wood * (0.85 + 0.15 * tiledNoise(u * 8, v * 40, 8, 3));
                if (joist > 0.06) c = c * 0.7;
            }
            double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            if (edge < 0.09) {
                // The border stripes run diagonally, eight per unit of u + v, and are shaded at
                // their inner edge.
                double stripe = (u + v) * 8;
                bool red = static_cast<int>(std::floor(stripe)) % 2 == 0;
                c = red ? pal::red : pal::cream;
                if (edge > 0.08) c = c * 0.7;
            }
            c = lit(c, {0, 1, 0});
            image.at(x, y) = {c.r, c.g, c.b, 1};
        }
    return image;
}

// ---------------------------------------------------------------------------------------------------------
// Walls: four quads around the 6 x 6 floor once the game scales them by 4 (so +-0.75 here), one storey tall.
// The same layout carries the outside and the inside picture.

Model wall() {
    // The faces carry no material: both wall textures are painted through an override.
    Model m{"wall", {}, {4, 1, 4}, false};
    const double h = 0.75;
    Vec3 inside{0, 0.5, 0};
    addSolidFace(m, {{-h, 0, -h}, {-h, 1, -h}, {-h, 1, h}, {-h, 0, h}}, nullptr, inside);
    addSolidFace(m, {{h, 0, -h}, {h, 1, -h}, {h, 1, h}, {h, 0, h}}, nullptr, inside);
    addSolidFace(m, {{-h, 0, -h}, {h, 0, -h}, {h, 1, -h}, {-h, 1, -h}}, nullptr, inside);
    addSolidFace(m, {{-h, 0, h}, {h, 0, h}, {h, 1, h}, {-h, 1, h}}, nullptr, inside);
    return m;
}

// Windows sit one per cell, in the same places seen from either side.
bool windowAt(double s, double t, double& gs, double& gt, int& cell) {
    // On the scaled wall s runs from -3 to 3, so s + 3 counts cells 0 to 5. s = -1.5 gives cell 1
    // and gs 0.5, inside the window span 0.3–0.7.
    double along = s + 3.0;
    cell = static_cast<int>(std::floor(along));
    gs = along - cell;
    gt = t;
    return gs > 0.3 && gs < 0.7 && t > 0.36 && t < 0.78;
}

Mat wallOutside() {
    return material(
        [](const Surface& s) {
            double gs, gt;
            int cell;
            Rgb plaster = grainy(pal::cream, s, 0.05, 3);
            // Timber frame: sill beam, top beam, a post at every cell border.
            if (s.t < 0.1) return grainy(pal::woodDark, s, 0.12, 5) * (s.t < 0.012 ? 0.7 : 1.0);
            if (s.t > 0.92) return grainy(pal::wood, s, 0.12, 6) * (s.t > 0.988 ? 0.75 : 1.0);
            // Posts stand where s + 3 is a whole number, at every cell border, with darker edges.
            double post = std::fabs(s.s + 3.0 - std::round(s.s + 3.0));
            if (post < 0.045) return grainy(pal::wood, s, 0.1, 8) * (post > 0.035 ? 0.8 : 1.0);
            bool inWindow = windowAt(s.s, s.t, gs, gt, cell);
            if (inWindow) {
                // Whether a window is lit depends on its cell and face, so the pattern differs
                // between the four walls.
                bool lit = hash01(cell, s.face, 13) > 0.35;
                double d = std::min({gs - 0.3, 0.7 - gs, gt - 0.36, 0.78 - gt});
                if (d < 0.035 || std::fabs(gs - 0.5) < 0.014 || std::fabs(gt - 0.57) < 0.014) return pal::woodDark;
                Rgb glass = lit ? mix(hex("#ffb45a"), pal::glassLit, (gt - 0.36) / 0.42)
                                : mix(pal::glassDark, hex("#7d9fb8"), (gt - 0.36) / 0.42);
                return glass;
            }
            // Shutters beside each window and a sill below.
            if (gt > 0.34 && gt < 0.8 && ((gs > 0.19 && gs < 0.29) || (gs > 0.71 && gs < 0.81))) {
                Rgb shutter = hash01(cell, s.face, 2) > 0.5 ? pal::teal : pal::slate * 1.1;
                // Shutter slats repeat every 1/20 unit up the wall.
                if (std::fmod(gt * 20, 1.0) < 0.25) shutter = shutter * 0.82;
                return shutter;
            }
            if (gt > 0.3 && gt < 0.36 && gs > 0.26 && gs < 0.74) return pal::woodLight;
            return plaster;
        },
        0.0, false);
}

Mat wallInside() {
    return material(
        [](const Surface& s) {
            double gs, gt;
            int cell;
            // Wallpaper above a panelled dado; skirting board and cornice.
            if (s.t < 0.05) return pal::woodDark * 1.05;
            if (s.t > 0.95) return pal::cream * 0.92;
            if (windowAt(s.s, s.t, gs, gt, cell)) {
                double d = std::min({gs - 0.3, 0.7 - gs, gt - 0.36, 0.78 - gt});
                if (d < 0.03 || std::fabs(gs - 0.5) < 0.012 || std::fabs(gt - 0.57) < 0.012) return pal::cream;
                return mix(hex("#9fd3e0"), hex("#d8f0ee"), (gt - 0.36) / 0.42);
            }
            if (s.t < 0.3) {
                Rgb dado = pal::wood * 1.08;
                // Dado panels repeat every 0.5 along the wall; s + 3 keeps the fmod argument
                // positive.
                double panel = std::fmod(s.s + 3.0, 0.5);
                if (panel < 0.02 || s.t > 0.28 || s.t < 0.07) dado = dado * 0.8;
                return grainy(dado, s, 0.08, 4);
            }
            Rgb paper = hex("#e7cfa2");
            // Adding 100 keeps the fmod arguments positive: s is at least about -3, so s * 8 would
            // otherwise be negative and fmod would return negative values.
            if (std::fmod(s.s * 8 + 100, 1.0) < 0.22) paper = paper * 0.94;
            double dots = std::hypot(std::fmod(s.s * 8 + 100.5, 1.0) - 0.61, std::fmod(s.t * 8, 1.0) - 0.5);
            if (dots < 0.09) paper = mix(paper, pal::rose, 0.5);
            return paper;
        },
        0.0, false);
}

// ---------------------------------------------------------------------------------------------------------
// Foundation: a barge whose deck carries the first floor; scaled by 4 in x and z by the game. Its height
// (0.7) is where the tower starts; the water stands 0.4 below the deck.

Model foundation() {
    Model m{"foundation", {}, {4, 1, 4}, false};
    const double top = 0.7, deck = 0.76, bottom = 0.0;
    // The same square serves as the outline of the hull sides and of the deck: ±0.76, which is
    // ±3.04 once the game scales it.
    std::vector<Vec2> upper{{-deck, -deck}, {deck, -deck}, {deck, deck}, {-deck, deck}};
    Mat hullPaint = material([](const Surface& s) {
        // Dark red below a mustard and a white band, a wooden rubbing strake under the deck.
        double y = s.p.y;
        if (y > 0.62) return grainy(pal::woodDark, s, 0.1, 3);
        // Portholes repeat every 1.5 units along each side; +100.5 keeps the fmod argument
        // positive.
        double ph = std::fmod(s.s + 100.5, 1.5);
        double porthole = std::hypot(ph - 0.75, y - 0.56);
        if (porthole < 0.045) return porthole < 0.032 ? pal::glassDark : pal::stone;
        if (y > 0.5) return pal::hull;
        if (y > 0.46) return pal::mustard;
        Rgb c = pal::red * 0.92;
        if (std::fmod(s.s + 100, 1.0) < 0.02) c = c * 0.85;
        return c;
    });
    Vec3 inside{0, 0.35, 0};
    // Straight sides: the camera looks down at 45 degrees, so any slope would hide them.
    auto corner = [](double x, double z, double y) { return Vec3{x, y, z}; };
    for (int i = 0; i < 4; ++i) {
        Vec2 a = upper[i], b = upper[(i + 1) % 4];
        addSolidFace(m, {corner(a.x, a.y, bottom), corner(b.x, b.y, bottom), corner(b.x, b.y, top),
                         corner(a.x, a.y, top)},
                     hullPaint, inside);
    }
    addFace(m, {corner(-deck, -deck, top), corner(deck, -deck, top), corner(deck, deck, top), corner(-deck, deck, top)},
            planks(pal::woodLight * 0.95, 4, 19), {0, 1, 0});
    return m;
}

// ---------------------------------------------------------------------------------------------------------
// Boat: a little ferry, bow towards +z, its waterline at y = 0.

Model boat() {
    Model m{"boat", {}, {1, 1, 1}, false};
    const double half = 0.32, stern = -1.0, bow = 1.0, deck = 0.2, keel = -0.16;
    // The deck outline in (x, z): a straight stern at z = -1, sides out to z = 0.45, then
    // narrowing to the bow point at z = 1.
    std::vector<Vec2> outline{{-half, stern}, {half, stern}, {half, 0.45}, {0.16, 0.86}, {0, bow}, {-0.16, 0.86},
                              {-half, 0.45}};
    std::vector<Vec2> low;
    // The keel outline is the deck outline shrunk to 0.6 across and 0.92 along, so the underside
    // tapers.
    for (Vec2 q : outline) low.push_back({q.x * 0.6, q.y * 0.92});
    Mat hullSide = material([](const Surface& s) {
        // t is the height on these upright sides, since their v is world up.
        if (s.t > 0.14) return pal::woodDark;
        if (s.t > 0.02) return pal::hull;
        return pal::slate;
    });
    Vec3 inside{0, 0.05, 0};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        std::size_t j = (i + 1) % outline.size();
        addSolidFace(m, {{outline[i].x, 0, outline[i].y}, {outline[j].x, 0, outline[j].y},
                         {outline[j].x, deck, outline[j].y}, {outline[i].x, deck, outline[i].y}},
                     hullSide, inside);
        // The sloped underside joins the keel outline at y = keel to the waterline outline at y =
        // 0.
        addSolidFace(m, {{low[i].x, keel, low[i].y}, {low[j].x, keel, low[j].y}, {outline[j].x, 0, outline[j].y},
                         {outline[i].x, 0, outline[i].y}},
                     flat(pal::slate * 0.9), inside);
    }
    std::vector<Vec3> deckFace;
    for (Vec2 q : outline) deckFace.push_back({q.x, deck, q.y});
    Mat deckPlanks = material([](const Surface& s) {
        double k = s.s * 14;
        Rgb c = pal::woodLight * (0.93 + 0.1 * hash01(static_cast<int>(std::floor(k)), 2, 3));
        // Plank seams run along the boat where s * 14 is near a whole number.
        if (std::fabs(k - std::round(k)) < 0.08) c = c * 0.8;
        return c;
    });
    addFace(m, deckFace, deckPlanks, {0, 1, 0});
    // Cabin with windows and a teal roof.
    Mat cabinWalls = facade(pal::cream, {win(0.06, 0.12, 0.2, 0.26, true), win(0.26, 0.12, 0.4, 0.26, false),
                                         win(0.46, 0.12, 0.6, 0.26, true)},
                            pal::woodDark);
    // The cabin box gets only sides; the roof box above covers its top.
    box(m, {-0.24, deck, -0.8}, {0.24, deck + 0.34, -0.12}, BoxMats{cabinWalls, nullptr, nullptr});
    box(m, {-0.29, deck + 0.34, -0.86}, {0.29, deck + 0.39, -0.06},
        BoxMats{flat(pal::teal * 0.8), stripes(pal::teal, pal::teal * 0.88, 12), flat(pal::teal * 0.7)});
    // Funnel, mast and pennant.
    lathe(m, {0, deck + 0.39, -0.6}, {{0, 0.06}, {0.16, 0.06}, {0.2, 0.07}}, 8,
          [](int ring, int) { return flat(ring == 1 ? pal::ink * 1.5 : pal::red); }, flat(pal::ink), nullptr);
    box(m, {-0.02, deck + 0.39, -0.3}, {0.02, deck + 1.0, -0.26}, flat(pal::woodDark));
    // The pennant is a triangle added facing both ways, like the valance.
    addFace(m, {{0, deck + 0.98, -0.26}, {0, deck + 0.86, -0.26}, {0, deck + 0.92, 0.04}}, flat(pal::mustard, 0.6),
            {1, 0, 0});
    addFace(m, {{0, deck + 0.98, -0.26}, {0, deck + 0.86, -0.26}, {0, deck + 0.92, 0.04}}, flat(pal::mustard, 0.6),
            {-1, 0, 0});
    // Cargo on the foredeck and a life ring on the cabin.
    crate(m, {-0.18, deck, 0.1}, {0.06, deck + 0.18, 0.34}, pal::woodLight);
    crate(m, {0.06, deck, 0.16}, {0.24, deck + 0.14, 0.36}, pal::wood);
    barrel(m, {-0.1, deck, 0.5}, 0.2, 0.08, pal::wood);
    return m;
}

// Build cursor before a type is chosen: a low slab over the cell (drawn white and translucent by the game).
Model cube() {
    Model m{"cube", {}, {1, 1, 1}, false};
    Mat none;
    // Every material in this BoxMats is null, so this call adds no faces.
    box(m, {0.03, 0, 0.03}, {0.97, 0.12, 0.97}, BoxMats{none, none, none});
    Vec3 inside{0.5, 0.06, 0.5};
    auto v = [](double x, double y, double z) { return Vec3{x, y, z}; };
    double a = 0.03, b = 0.97, h = 0.12;
    // Five explicit faces with null materials: the top and four sides, with no bottom; writeObj
    // gives every corner the texture coordinate (0,0).
    addSolidFace(m, {v(a, h, a), v(b, h, a), v(b, h, b), v(a, h, b)}, none, inside);
    addSolidFace(m, {v(a, 0, a), v(a, h, a), v(a, h, b), v(a, 0, b)}, none, inside);
    addSolidFace(m, {v(b, 0, a), v(b, h, a), v(b, h, b), v(b, 0, b)}, none, inside);
    addSolidFace(m, {v(a, 0, a), v(b, 0, a), v(b, h, a), v(a, h, a)}, none, inside);
    addSolidFace(m, {v(a, 0, b), v(b, 0, b), v(b, h, b), v(a, h, b)}, none, inside);
    return m;
}

// The sea around the tower: 40 x 40 units, 64 x 64 quads, texture coordinates 0 to 1 across, facing up.
void writeWater() {
    // (n + 1)² vertices in row-major order; index() converts (i, j) to the 1-based OBJ index.
    const int n = 64;
    const double size = 40;
    std::ostringstream v, vt, f;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            double x = -size / 2 + size * i / n, z = -size / 2 + size * j / n;
            v << "v " << number(x) << " 0 " << number(z) << "\n";
            // The v coordinate is flipped so that row j = 0 sits at the top of the texture.
            vt << "vt " << number(static_cast<double>(i) / n) << " " << number(1.0 - static_cast<double>(j) / n)
               << "\n";
        }
    auto index = [&](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Counter-clockwise from above: (i, j) -> (i, j+1) -> (i+1, j+1) -> (i+1, j).
            int a = index(i, j), b = index(i, j + 1), c = index(i + 1, j + 1), d = index(i + 1, j);
            // The water has no normals, so each corner refers only to a position and a texture
            // coordinate.
            f << "f " << a << "/" << a << " " << b << "/" << b << " " << c << "/" << c << " " << d << "/" << d << "\n";
        }
    writeText(MESHES + "water.obj", "# tower game mesh, made by tools/game-assets/make_game_models.cpp\no water\n" +
                                        v.str() + vt.str() + "s off\n" + f.str());
}

// models is a local copy that lives until the function returns, which the atlas's stored pointers
// require; pack must run before paint and before writeObj asks for coordinates.
void writeAtlas(const std::string& texture, std::vector<Model> models, int width, double density) {
    Atlas atlas(width, density);
    for (const Model& m : models) atlas.add(m);
    atlas.pack();
    atlas.paint().writePng(TEXTURES + texture + ".png");
    for (const Model& m : models) writeObj(m, &atlas);
}

} // namespace

int main() {
    // 128 texels per world unit for the one-cell models.
    writeAtlas("support", {support()}, 512, 128);
    writeAtlas("balloon", {balloon()}, 512, 128);
    writeAtlas("room", {room1(), room2(), room3()}, 1024, 128);
    writeAtlas("stairs", {stairs()}, 512, 128);
    writeAtlas("foodcourt", {foodcourt1(), foodcourt2()}, 1024, 128);
    writeAtlas("supplies", {supplies1(), supplies2()}, 1024, 128);
    writeAtlas("boat", {boat()}, 512, 128);
    // The foundation is scaled by 4, so it gets half the density to keep its atlas small.
    writeAtlas("foundation", {foundation()}, 1024, 64);

    writeObj(tile("empty"), nullptr, tileUv);
    writeObj(tile("blocked"), nullptr, tileUv);
    floorTexture(256).writePng(TEXTURES + "empty.png");
    blockedTexture(256).writePng(TEXTURES + "blocked.png");

    {
        Model w = wall();
        // Each wall face is 6 × 1 units after scaling: ceil(768) + 8 = 776 pixels wide, which fits
        // in 784, so each face takes its own shelf, and four shelves of 136 give a height of 544.
        Atlas atlas(784, 128);
        atlas.add(w);
        atlas.pack();
        Mat outside = wallOutside(), in = wallInside();
        // Both textures come from one packing, so the wall's single set of texture coordinates
        // fits both; the interior is painted with inward normals.
        atlas.paint([&](const Placement&) { return outside; }).writePng(TEXTURES + "wallExterior.png");
        atlas.paint([&](const Placement&) { return in; }, true).writePng(TEXTURES + "wallInterior.png");
        // Loose triangles let the game reverse the vertex list to draw the inside faces.
        writeObj(w, &atlas, nullptr, true);
    }

    writeObj(cube(), nullptr);
    writeWater();
    return 0;
}
