/*
 * Builds flat-shaded triangle meshes in memory and packs them into a binary glTF model. Shape
 * helpers such as LatheRings and RoundedRect produce rings of points, Loft and Box turn rings into
 * triangles, and Triangle is the one place where geometry enters a surface. The builder's current
 * placement and weighing function apply when a triangle is added, so they must be set beforehand.
 * GlbWriter::Mesh then flattens the surfaces into accessors over one shared buffer, and Node hangs
 * the mesh in the scene by index. Indices returned by the writer are positions in the model's
 * lists, so a thing has to be added before another refers to it.
 */
#include "tools/model_kit/ModelKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hm::tools {

void AddWeight(std::vector<std::pair<int, float>>& list, int bone, float weight) {
    // Bones below zero and weights of zero or less are ignored, so the list holds just positive
    // shares.
    if (bone < 0 || weight <= 0) return;
    for (auto& [b, w] : list)
        if (b == bone) {
            w += weight;
            return;
        }
    list.emplace_back(bone, weight);
}

Influence Normalised(std::vector<std::pair<int, float>> list) {
    // The sort is stable so that bones of equal weight keep the order they were added in, which
    // settles the ones that survive the cut to four.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Cutting before summing spreads the dropped share over the bones that stay: weights 4, 3, 2,
    // 1, 1 become 4, 3, 2, 1 with sum 10, giving 0.4, 0.3, 0.2 and 0.1.
    if (list.size() > 4) list.resize(4);
    float sum = 0;
    for (const auto& [b, w] : list) sum += w;
    Influence in;
    in.weights = glm::vec4(0);
    // With no usable weight, as for an empty list, the vertex is bound wholly to joint 0 and
    // nothing is divided by zero.
    if (sum <= 0) {
        in.weights.x = 1;
        return in;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        in.joints[static_cast<int>(i)] = static_cast<std::uint16_t>(list[i].first);
        in.weights[static_cast<int>(i)] = list[i].second / sum;
    }
    // The first weight takes the rounding, so the four sum to one in float.
    in.weights.x = 1 - (in.weights.y + in.weights.z + in.weights.w);
    return in;
}

void MeshBuilder::Triangle(int material, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3* outward) {
    // Corners go to output space first, so the area test, the normal and the weights all see the
    // final shape, including any scale in the placement.
    a = glm::vec3(place * glm::vec4(a, 1));
    b = glm::vec3(place * glm::vec4(b, 1));
    c = glm::vec3(place * glm::vec4(c, 1));
    glm::vec3 n = glm::cross(b - a, c - a);
    // The cross product's length is twice the triangle's area. Returning here, before anything is
    // appended, keeps the surface's arrays in step.
    const float area = glm::length(n);
    if (area < 1e-9f) return;
    n /= area;
    if (outward) {
        // The 3x3 part leaves out the translation, since this is a direction. Its length doesn't
        // matter because only the sign of the dot product is used.
        const glm::vec3 out = glm::mat3(place) * *outward;
        if (glm::dot(n, out) < 0) {
            // Swapping two corners reverses the winding, so the normal has to be negated with it
            // to stay on the front side.
            std::swap(b, c);
            n = -n;
        }
    }
    // A material outside the builder's count throws std::out_of_range.
    Surface& s = surfaces_.at(static_cast<std::size_t>(material));
    const auto base = static_cast<std::uint32_t>(s.positions.size());
    for (const glm::vec3& p : {a, b, c}) {
        s.positions.push_back(p);
        s.normals.push_back(n);
        // Planar from the front: enough for a flat colour and for tangents.
        s.uvs.emplace_back(p.x + p.z, 1 - p.y);
        // Influences run parallel to positions, so within one surface the weighing function must
        // be set for all triangles or for none.
        if (weigh) s.influences.push_back(weigh(p));
    }
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
}

namespace {
// The average of the points; the ring must not be empty, because the sum is divided by its size.
glm::vec3 Centre(const std::vector<glm::vec3>& ring) {
    glm::vec3 c(0);
    for (const auto& p : ring) c += p;
    return c / static_cast<float>(ring.size());
}
}  // namespace

void MeshBuilder::Loft(const MaterialPick& pick, const std::vector<std::vector<glm::vec3>>& rings,
                       bool capStart, bool capEnd) {
    if (rings.size() < 2) return;
    // Used only for choosing materials. Triangle applies the placement itself, so it must be given
    // the untransformed points or they would be placed twice.
    const auto out = [&](glm::vec3 p) { return glm::vec3(place * glm::vec4(p, 1)); };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const auto& A = rings[r];
        const auto& B = rings[r + 1];
        // The next ring is indexed with this count, so it needs at least as many points. An apex
        // is therefore a full ring of coincident points.
        const std::size_t n = A.size();
        const glm::vec3 mid = (Centre(A) + Centre(B)) * 0.5f;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t k1 = (k + 1) % n;
            const glm::vec3 a0 = A[k], a1 = A[k1], b0 = B[k], b1 = B[k1];
            const glm::vec3 centroid = (a0 + a1 + b0 + b1) * 0.25f;
            const glm::vec3 away = centroid - mid;
            // Picked once per quad, so both of its triangles share a material. Where one ring is
            // an apex, one of the two triangles is degenerate and Triangle drops it.
            const int m = pick(out(centroid));
            Triangle(m, a0, a1, b1, &away);
            Triangle(m, a0, b1, b0, &away);
        }
    }
    const auto cap = [&](const std::vector<glm::vec3>& ring, glm::vec3 outward) {
        const glm::vec3 c = Centre(ring);
        const int m = pick(out(c));
        for (std::size_t k = 0; k < ring.size(); ++k)
            Triangle(m, c, ring[k], ring[(k + 1) % ring.size()], &outward);
    };
    // A cap faces away from the neighbouring ring's centre. Capping an apex adds nothing, since
    // its fan is all degenerate triangles.
    if (capStart) cap(rings.front(), Centre(rings.front()) - Centre(rings[1]));
    if (capEnd) cap(rings.back(), Centre(rings.back()) - Centre(rings[rings.size() - 2]));
}

void MeshBuilder::Box(int material, glm::vec3 centre, glm::vec3 half, glm::quat turn) {
    const glm::vec3 x = turn * glm::vec3(half.x, 0, 0), y = turn * glm::vec3(0, half.y, 0),
                    z = turn * glm::vec3(0, 0, half.z);
    // The two opposite faces along the turned z axis serve as rings; Loft adds 8 side triangles
    // and 4 per cap, 16 in all.
    const auto ring = [&](float s) {
        const glm::vec3 c = centre + s * z;
        return std::vector<glm::vec3>{c - x - y, c + x - y, c + x + y, c - x + y};
    };
    Loft(material, {ring(-1), ring(1)});
}

std::size_t MeshBuilder::TriangleCount() const {
    std::size_t n = 0;
    for (const auto& s : surfaces_) n += s.TriangleCount();
    return n;
}

std::vector<std::vector<glm::vec3>> LatheRings(glm::vec3 origin, glm::vec3 axis, glm::vec3 across,
                                               const std::vector<Ring>& rings, int sides) {
    axis = glm::normalize(axis);
    // Removes the part of `across` that lies along the axis, leaving a perpendicular direction.
    // `across` must not be parallel to the axis, or there is nothing left to normalise.
    const glm::vec3 u = glm::normalize(across - glm::dot(across, axis) * axis);
    const glm::vec3 v = glm::cross(axis, u);
    std::vector<std::vector<glm::vec3>> out;
    for (const Ring& r : rings) {
        std::vector<glm::vec3> ring;
        const glm::vec3 c = origin + axis * r.along + u * r.shift.x + v * r.shift.y;
        for (int k = 0; k < sides; ++k) {
            // Point k has the same angle in each ring, so Loft joins them without twist. With 4
            // sides, radius 2 and squash 0.5 the offsets are 2u, 1v, -2u and -1v.
            const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
            ring.push_back(c + r.radius * (std::cos(a) * u + r.squash * std::sin(a) * v));
        }
        out.push_back(std::move(ring));
    }
    return out;
}

std::vector<glm::vec3> RoundedRect(glm::vec3 centre, glm::vec3 u, glm::vec3 v, float width, float height,
                                   float corner) {
    // `corner` is a fraction of the half extents: width 2, height 4 and corner 0.3 give cuts of
    // 0.3 and 0.6, so the first point is (1, -1.4).
    const float w = width / 2, h = height / 2, cw = w * corner, ch = h * corner;
    const glm::vec2 pts[] = {{w, -h + ch}, {w, h - ch},   {w - cw, h},   {-w + cw, h},
                             {-w, h - ch}, {-w, -h + ch}, {-w + cw, -h}, {w - cw, -h}};
    std::vector<glm::vec3> ring;
    for (const auto& p : pts) ring.push_back(centre + p.x * u + p.y * v);
    return ring;
}

GlbWriter::GlbWriter(const std::string& generator) {
    model.asset.version = "2.0";
    model.asset.generator = generator;
    // View and Node rely on this buffer and this scene being at index 0.
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
}

int GlbWriter::View(const void* bytes, std::size_t n, int target) {
    // Pads to a multiple of four before the offset is taken, because glTF wants component data
    // aligned: after 6 bytes the next view starts at 8.
    auto& d = model.buffers[0].data;
    while (d.size() % 4) d.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = d.size();
    v.byteLength = n;
    if (target) v.target = target;
    const auto* p = static_cast<const unsigned char*>(bytes);
    d.insert(d.end(), p, p + n);
    model.bufferViews.push_back(v);
    return static_cast<int>(model.bufferViews.size()) - 1;
}

int GlbWriter::Accessor(const void* bytes, std::size_t count, int comps, int ctype, int csize, int type,
                        int target, std::vector<double> mn, std::vector<double> mx) {
    tinygltf::Accessor a;
    // Data is tightly packed, so `csize` must be the byte size of `ctype` for the view's length to
    // be right.
    a.bufferView = View(bytes, count * comps * csize, target);
    a.componentType = ctype;
    a.count = count;
    a.type = type;
    a.minValues = std::move(mn);
    a.maxValues = std::move(mx);
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
}

int GlbWriter::Floats(const std::vector<float>& f, int comps, int type, int target, bool bounds) {
    std::vector<double> mn, mx;
    if (bounds) {
        mn.assign(comps, 1e30);
        mx.assign(comps, -1e30);
        for (std::size_t i = 0; i < f.size(); ++i) {
            // Values are interleaved, so the remainder names the component: with 3 components,
            // f[4] is the y of the second element.
            mn[i % comps] = std::min(mn[i % comps], static_cast<double>(f[i]));
            mx[i % comps] = std::max(mx[i % comps], static_cast<double>(f[i]));
        }
    }
    return Accessor(f.data(), f.size() / comps, comps, TINYGLTF_COMPONENT_TYPE_FLOAT, 4, type, target, mn,
                    mx);
}

int GlbWriter::Material(const std::string& name, glm::vec4 c, float metallic, float roughness) {
    tinygltf::Material m;
    m.name = name;
    m.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
    m.pbrMetallicRoughness.metallicFactor = metallic;
    m.pbrMetallicRoughness.roughnessFactor = roughness;
    model.materials.push_back(m);
    return static_cast<int>(model.materials.size()) - 1;
}

int GlbWriter::Mesh(const std::string& name, const MeshBuilder& builder, int firstMaterial) {
    tinygltf::Mesh mesh;
    mesh.name = name;
    const auto& surfaces = builder.Surfaces();
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const Surface& s = surfaces[i];
        // Skipped surfaces still count in the material index: with firstMaterial 2 and surface 1
        // empty, the primitives use materials 2 and 4.
        if (s.indices.empty()) continue;
        std::vector<float> p, n, t;
        for (const auto& v : s.positions) p.insert(p.end(), {v.x, v.y, v.z});
        for (const auto& v : s.normals) n.insert(n.end(), {v.x, v.y, v.z});
        for (const auto& v : s.uvs) t.insert(t.end(), {v.x, v.y});
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = firstMaterial + static_cast<int>(i);
        // glTF requires minimum and maximum on positions, hence the bounds here and not on the
        // other attributes.
        prim.attributes["POSITION"] = Floats(p, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        prim.attributes["NORMAL"] = Floats(n, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["TEXCOORD_0"] = Floats(t, 2, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!s.influences.empty()) {
            std::vector<std::uint16_t> j;
            std::vector<float> w;
            for (const auto& in : s.influences) {
                j.insert(j.end(), {in.joints.x, in.joints.y, in.joints.z, in.joints.w});
                w.insert(w.end(), {in.weights.x, in.weights.y, in.weights.z, in.weights.w});
            }
            prim.attributes["JOINTS_0"] =
                Accessor(j.data(), s.influences.size(), 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 2,
                         TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.attributes["WEIGHTS_0"] = Floats(w, 4, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        prim.indices = Accessor(s.indices.data(), s.indices.size(), 1, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                4, TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        mesh.primitives.push_back(prim);
    }
    model.meshes.push_back(mesh);
    return static_cast<int>(model.meshes.size()) - 1;
}

int GlbWriter::Node(const std::string& name, int parent, glm::vec3 translation, int mesh,
                    glm::quat rotation) {
    tinygltf::Node n;
    n.name = name;
    if (translation != glm::vec3(0)) n.translation = {translation.x, translation.y, translation.z};
    // glm's constructor takes w first while glTF stores x, y, z, w. Identity values are left out,
    // as they are glTF's defaults.
    if (rotation != glm::quat(1, 0, 0, 0)) n.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    n.mesh = mesh;
    model.nodes.push_back(n);
    const int index = static_cast<int>(model.nodes.size()) - 1;
    // The parent must already have been added, since its index is used directly.
    if (parent >= 0)
        model.nodes[parent].children.push_back(index);
    else
        model.scenes[0].nodes.push_back(index);
    return index;
}

bool GlbWriter::Write(const std::string& file) {
    // An empty uri lets tinygltf put the buffer into the .glb's own binary chunk; the final `true`
    // below selects that binary form.
    model.buffers[0].uri.clear();
    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToFile(&model, file, false, false, false, true)) {
        std::fprintf(stderr, "%s: cannot write the model\n", file.c_str());
        return false;
    }
    return true;
}

int GenerateNamed(int argc, char** argv, const char* kind,
                  const std::function<bool(const std::string&)>& known,
                  const std::function<bool(const std::string& name, const std::string& folder)>& write) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s out-folder name...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        // Names are checked one at a time just before writing, so files for earlier names already
        // exist when a later one is rejected.
        if (!known(argv[i])) {
            std::fprintf(stderr, "%s: no such %s\n", argv[i], kind);
            return 2;
        }
        if (!write(argv[i], argv[1])) return 1;
    }
    return 0;
}

}  // namespace hm::tools
