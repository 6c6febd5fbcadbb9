/*
 * Reads a text or binary glTF model through tinygltf and converts it into GltfData in the engine's
 * axes. Read loads the bytes, measures how deep the JSON nests, then lets tinygltf parse with
 * callbacks that confine file access and decode images. After that it checks every buffer view,
 * and only then does Reader convert the sections, each adding to the same GltfData and relying on
 * what earlier ones stored there. Geometry, transforms and animation keys are mirrored across x on
 * the way. A fault that stops the load is thrown as an AssetError, while content the engine does
 * not draw is only logged.
 */
#include "engine/assets/GltfReader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include <tiny_gltf.h>

#include "engine/assets/AssetError.h"
#include "engine/assets/ContentPath.h"
#include "engine/assets/ImageDecode.h"
#include "engine/core/Log.h"

namespace hm {

namespace {

// The reflection across x that takes glTF's right-handed axes into ours.
glm::vec3 Mirror(glm::vec3 v) {
    // Serves positions, normals and translations alike, since all three are plain vectors whose x
    // component changes sign under the reflection.
    return {-v.x, v.y, v.z};
}
// The bitangent is cross(normal, tangent) * w. The cross product of two mirrored vectors is the
// mirrored cross product with its sign reversed, so w has to change sign for the bitangent to end
// up mirrored as well.
glm::vec4 MirrorTangent(glm::vec4 t) {
    return {-t.x, t.y, t.z, -t.w};
}  // a reflection flips handedness
// Reflecting across x keeps a turn about the x axis and reverses turns about y and z: 90 degrees
// about y becomes -90 degrees. Note that glm's constructor takes w first.
glm::quat Mirror(glm::quat q) {
    return glm::quat(q.w, q.x, -q.y, -q.z);
}
// The same mapping as Mirror for a quaternion, for animation keys that are held as x, y, z, w. It
// only changes signs, so it is equally right for spline tangents, which are not unit length.
glm::vec4 MirrorQuat(glm::vec4 q) {
    return {q.x, -q.y, -q.z, q.w};
}
// S * m * S with S = diag(-1, 1, 1, 1): the first row and the first column change sign, their shared
// element twice.
glm::mat4 Mirror(glm::mat4 m) {
    // glm indexes the column first, so m[3][0] is the x of the translation and changes sign here
    // just as a position does, while m[0][0] stays as it was.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if ((c == 0) != (r == 0)) m[c][r] = -m[c][r];
    return m;
}

// Copies a tinygltf value tree by recursion, one call per level, which stays shallow because Read
// measures the nesting before anything is parsed. The integer test must come before IsNumber,
// which also accepts integers, or 3 would turn into 3.0. A value of no listed kind, such as absent
// extras, becomes null, so callers ask for the type before looking inside.
nlohmann::json ToJson(const tinygltf::Value& v) {
    if (v.IsBool()) return v.Get<bool>();
    if (v.IsInt()) return v.Get<int>();
    if (v.IsNumber()) return v.GetNumberAsDouble();
    if (v.IsString()) return v.Get<std::string>();
    if (v.IsArray()) {
        nlohmann::json a = nlohmann::json::array();
        for (std::size_t i = 0; i < v.ArrayLen(); ++i) a.push_back(ToJson(v.Get(static_cast<int>(i))));
        return a;
    }
    if (v.IsObject()) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& k : v.Keys()) o[k] = ToJson(v.Get(k));
        return o;
    }
    return nullptr;
}

// How deep the JSON text nests, counting brackets outside strings, without parsing it; stops counting
// past `limit`. Malformed text is left to the parser.
int NestingDepth(const char* text, std::size_t size, int limit) {
    // Uses a loop and two counters instead of recursion, so the text being measured cannot exhaust
    // the stack here. For {"a": [1, [2]]} the result is 3.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // The result is then limit + 1, which is all the caller's comparison needs, and the
            // rest of a large file is not scanned.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The JSON text of a file's bytes: the whole of a text glTF, the first chunk of a binary one (or
// nothing, when its header is too short to say; tinygltf then refuses it).
std::pair<const char*, std::size_t> JsonText(const std::vector<unsigned char>& bytes, bool binary) {
    if (!binary) return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    // A binary glTF starts with a 12-byte header, followed by the first chunk's length and type at
    // 4 bytes each, so its JSON begins at byte 20.
    if (bytes.size() < 20) return {nullptr, 0};
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    // The length comes from the file, so it is cut to the bytes that are there: a 100-byte file
    // claiming a chunk of 5000 yields 80.
    return {reinterpret_cast<const char*>(bytes.data()) + 20,
            std::min<std::size_t>(length, bytes.size() - 20)};
}

// Elements an accessor without a buffer view may have (it reads as zeros).
constexpr std::size_t kMaxZeroElements = std::size_t(1) << 24;
// The deepest JSON nesting read. tinygltf turns every value into its own tree by recursion, and so do
// we (extras), so a file of "[[[[..." thousands deep would overflow the stack; a real model nests
// fewer than a dozen levels.
constexpr int kMaxJsonDepth = 128;
// The most nodes a model may have, and the deepest chain of them: what a scene can place and animate
// many times over, and what the walks over the node tree (here, in the renderer, in the animation)
// survive.
constexpr std::size_t kMaxNodes = 65536;
// Roots count as depth 1 in Reader::Nodes, so a chain of 256 nodes is accepted and one of 257 is
// refused.
constexpr int kMaxNodeDepth = 256;
// The most joints a skin may have; the renderer poses at most 128 of them.
constexpr std::size_t kMaxJoints = 1024;

// Extensions this reader understands; a file that requires any other is refused.
const std::set<std::string>& SupportedExtensions() {
    // Being in this set both lets a file require the extension and silences the "ignores" warning
    // in Read, so a name belongs here only once the code handles it. Texture transforms are
    // applied by TextureTransforms; quantized attributes work because Floats reads 8-bit and
    // 16-bit components for any attribute.
    static const std::set<std::string> names{"KHR_mesh_quantization", "KHR_texture_transform"};
    return names;
}

// Where an embedded image failed, for the AssetError after tinygltf gives up.
struct ImageLoad {
    const tinygltf::Model* model = nullptr;
    // Both stay empty until an image fails. Read looks at the reason to decide whether a failed
    // load should be blamed on an image.
    std::string at, reason;
};

// tinygltf hands an image's buffer view to its loader without checking the view against its buffer,
// so this loader checks first and decodes after. Every image becomes 8-bit RGBA, 16-bit PNGs
// included, exactly as a standalone texture file is read.
bool LoadImage(tinygltf::Image* image, int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
    auto* load = static_cast<ImageLoad*>(user);
    // Records the fault twice: in tinygltf's error text, and in the ImageLoad, where the location
    // stays apart from the reason so that Read can pass both to AssetError.
    auto fail = [&](std::string why) {
        load->at = "images/" + std::to_string(index);
        load->reason = std::move(why);
        if (err) *err += load->at + ": " + load->reason;
        return false;
    };
    // A negative buffer view means the bytes did not come from a view, so there is none to check.
    // For the others the check has to happen here, because the loop over all views in Read runs
    // only after the images have been decoded.
    if (image->bufferView >= 0) {
        const auto& views = load->model->bufferViews;
        if (image->bufferView >= static_cast<int>(views.size())) return fail("no such buffer view");
        const auto& view = views[image->bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(load->model->buffers.size()))
            return fail("its buffer view names no buffer");
        const std::size_t have = load->model->buffers[view.buffer].data.size();
        // Comparing the length with what remains avoids adding two numbers from the file, whose
        // sum could wrap. With 100 bytes, an offset of 90 and a length of 20, 20 exceeds the
        // remaining 10 and the image fails. The first comparison keeps the subtraction from going
        // below zero.
        if (view.byteOffset > have || view.byteLength > have - view.byteOffset)
            return fail("its buffer view (" + std::to_string(image->bufferView) + ") runs past its buffer");
    }
    DecodedImage decoded;
    // DecodeImage reports success with an empty string. A negative size is passed as 0, since
    // casting it would give an enormous length.
    if (std::string why = DecodeImage(bytes, size > 0 ? static_cast<std::size_t>(size) : 0, decoded);
        !why.empty())
        return fail(why);
    // These fields must describe the layout of decoded.rgba, because Materials later copies them
    // beside the pixels without looking at the pixels again.
    image->width = decoded.width;
    image->height = decoded.height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(decoded.rgba);
    return true;
}

// A text glTF names its buffers and images by URI; a downloaded one must not read files outside its
// own folder ("/home/...", "../../..."). tinygltf asks these before it opens anything.
struct Confinement {
    // In the form ConfinementRoot returns, so that it can be compared with the canonical paths
    // Inside computes.
    std::filesystem::path folder;
    // The first path that was turned away; later ones do not replace it. Read throws if it is set.
    std::string refused;
};
bool Inside(const std::string& file, Confinement& c) {
    // tinygltf gives the folder joined with the URI; the URI is what must stay inside.
    std::error_code ec;
    // Resolves links and ".." before comparing, and uses the weak form because the file may not
    // exist.
    const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    const auto rel = full.lexically_relative(c.folder);
    std::filesystem::path inside;
    std::string reason;
    // With the folder /m, the file /m/tex/a.png becomes tex/a.png and passes, while /other/a.png
    // becomes ../other/a.png, which ConfinePath refuses. The relative path is empty when the two
    // share no root, as with different drives, and that is refused as well.
    if (!ec && !rel.empty() && ConfinePath(c.folder, rel.generic_string(), inside, reason)) return true;
    if (c.refused.empty()) c.refused = file;
    return false;
}
// A file outside the folder is answered as if it did not exist, but Inside has by then noted it in
// the Confinement, so Read can still give the real reason.
bool ConfinedExists(const std::string& file, void* user) {
    return Inside(file, *static_cast<Confinement*>(user)) && tinygltf::FileExists(file, nullptr);
}
// Makes the check again rather than counting on ConfinedExists having been asked first, so the
// read itself is bound to the folder.
bool ConfinedRead(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    if (!Inside(file, *static_cast<Confinement*>(user))) {
        if (err) *err += "refused to read " + file + ", outside the model's folder\n";
        return false;
    }
    return tinygltf::ReadWholeFile(out, err, file, nullptr);
}
// Fills the write slot of tinygltf's callbacks by reporting failure, since loading a model has
// nothing to write.
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Triangle strips and fans as the list of the same triangles, each in the file's own (counter-
// clockwise) winding, so the usual flip for our axes still applies.
std::vector<std::uint32_t> ToTriangleList(const std::vector<std::uint32_t>& in, int mode) {
    std::vector<std::uint32_t> out;
    // Fewer than three indices make no triangle, and returning here also keeps in.size() - 2 below
    // from wrapping around.
    if (in.size() < 3) return out;
    out.reserve((in.size() - 2) * 3);
    // A strip 0 1 2 3 becomes 0 1 2 and 2 1 3: every second triangle swaps its first two corners,
    // because the winding alternates along a strip. A fan 0 1 2 3 becomes 0 1 2 and 0 2 3, with
    // each triangle sharing the first index.
    for (std::size_t i = 0; i + 2 < in.size(); ++i) {
        if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
            out.insert(out.end(), {in[0], in[i + 1], in[i + 2]});
        else if (i % 2 == 0)
            out.insert(out.end(), {in[i], in[i + 1], in[i + 2]});
        else
            out.insert(out.end(), {in[i + 1], in[i], in[i + 2]});
    }
    return out;
}

// An entry of the wrong type, such as a string in a texture offset, counts as the fallback instead
// of failing the model.
double Number(const tinygltf::Value& v, double fallback) {
    return v.IsNumber() ? v.GetNumberAsDouble() : fallback;
}

// Converts a loaded model section by section. It holds no results itself: each method writes into
// the GltfData it is given. It borrows the model, which must outlive it, and assumes that every
// buffer view has already been checked against its buffer.
class Reader {
public:
    Reader(const tinygltf::Model& model, std::string file) : m_(model), file_(std::move(file)) {}

    // Adds the file name to each fault. Since it never returns, code after a failed check can rely
    // on the condition it tested; the location is a path such as "meshes/0/primitives/1".
    [[noreturn]] void Fail(const std::string& at, const std::string& reason) const {
        throw AssetError(file_, at, reason);
    }

    // Accessor `index` as `comps` floats per element, normalised integers scaled into [0, 1] or [-1, 1].
    // An accessor without a buffer view reads as zeros, as glTF defines it.
    std::vector<float> Floats(int index, int comps, const std::string& at) const {
        if (index < 0 || index >= static_cast<int>(m_.accessors.size()))
            Fail(at, "no accessor " + std::to_string(index));
        const auto& a = m_.accessors[index];
        const std::string where = at + " (accessor " + std::to_string(index) + ")";
        // A 4x4 matrix counts as 16 components, which is how Skins reads inverse bind matrices as
        // one flat run of floats.
        if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != comps)
            Fail(where, "expected " + std::to_string(comps) + " components per element");
        if (a.sparse.isSparse) Fail(where, "sparse accessors are not supported");
        if (a.bufferView < 0) {
            // Zeros by definition; the count alone would let a tiny file ask for gigabytes.
            if (a.count > kMaxZeroElements) Fail(where, "too many elements without a buffer view");
            return std::vector<float>(a.count * comps, 0.0f);
        }
        if (a.bufferView >= static_cast<int>(m_.bufferViews.size())) Fail(where, "no such buffer view");
        const auto& view = m_.bufferViews[a.bufferView];
        const auto& buf = m_.buffers[view.buffer];  // every view was checked against its buffer
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (csize <= 0) Fail(where, "unknown component type");
        const std::size_t elem = static_cast<std::size_t>(csize) * comps;
        // A stride of zero means the elements are packed: three-float positions then lie 12 bytes
        // apart, whereas interleaved vertices give the distance explicitly.
        const std::size_t stride = view.byteStride ? view.byteStride : elem;
        if (a.byteOffset > view.byteLength) Fail(where, "runs past its buffer");
        const std::size_t start = view.byteOffset + a.byteOffset;
        if (a.count > 0) {
            // Divides rather than multiplies, so that a huge count cannot wrap past the check.
            const std::size_t room = view.byteLength - a.byteOffset;
            // The last element needs only its own bytes, not a whole stride. With 100 bytes of
            // room, 12-byte elements and a stride of 32, (100 - 12) / 32 is 2, so three elements
            // fit and a count of 4 fails. Testing elem against room first keeps room - elem from
            // wrapping.
            if (elem > room || (a.count - 1) > (room - elem) / stride) Fail(where, "runs past its buffer");
        }
        std::vector<float> out(a.count * comps, 0.0f);
        for (std::size_t i = 0; i < a.count; ++i) {
            const std::uint8_t* p = buf.data.data() + start + stride * i;
            for (int c = 0; c < comps; ++c) {
                const std::uint8_t* q = p + static_cast<std::size_t>(c) * csize;
                float v = 0;
                switch (a.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        // Copies the bytes instead of casting the pointer, because nothing here
                        // guarantees that the address is aligned for a float. The wider integer
                        // types below are read the same way.
                        std::memcpy(&v, q, 4);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        v = *q;
                        if (a.normalized) v /= 255.0f;
                        break;
                    case TINYGLTF_COMPONENT_TYPE_BYTE:
                        v = static_cast<std::int8_t>(*q);
                        // 127 maps to 1 and -127 to -1, but -128 would give about -1.008, so the
                        // result is clamped. The 16-bit case does the same for -32768.
                        if (a.normalized) v = std::max(v / 127.0f, -1.0f);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        std::uint16_t s;
                        std::memcpy(&s, q, 2);
                        v = s;
                        if (a.normalized) v /= 65535.0f;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_SHORT: {
                        std::int16_t s;
                        std::memcpy(&s, q, 2);
                        v = s;
                        if (a.normalized) v = std::max(v / 32767.0f, -1.0f);
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                        std::uint32_t s;
                        std::memcpy(&s, q, 4);
                        // Rounds values above 2^24, which is why Integers reads 32-bit data from
                        // the buffer itself.
                        v = static_cast<float>(s);
                        break;
                    }
                    default:
                        Fail(where, "unsupported component type");
                }
                // Only the float case can produce NaN or infinity. Refusing them here means that
                // positions, weights and key times reach the rest of the reader finite.
                if (!std::isfinite(v))
                    Fail(where, "element " + std::to_string(i) + " is not a finite number");
                out[i * comps + c] = v;
            }
        }
        return out;
    }

    // Integer data (indices, joints) read exactly: floats only hold them exactly up to 2^24.
    std::vector<std::uint32_t> Integers(int index, int comps, const std::string& at) const {
        if (index < 0 || index >= static_cast<int>(m_.accessors.size()))
            Fail(at, "no accessor " + std::to_string(index));
        const auto& a = m_.accessors[index];
        // 32-bit values are copied bit for bit, because 16777217 would come back from a float as
        // 16777216. An accessor without a usable view falls through to Floats below, which returns
        // zeros or reports the bad view.
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT && a.bufferView >= 0 &&
            a.bufferView < static_cast<int>(m_.bufferViews.size())) {
            // The returned floats are dropped; the call is made for its exceptions, and must stay
            // ahead of the copy below, which has no bounds checks of its own.
            Floats(index, comps, at);  // the same shape and bounds checks
            const auto& view = m_.bufferViews[a.bufferView];
            const auto& buf = m_.buffers[view.buffer];
            const std::size_t stride = view.byteStride ? view.byteStride : 4u * comps;
            std::vector<std::uint32_t> out(a.count * comps);
            for (std::size_t i = 0; i < a.count; ++i)
                std::memcpy(&out[i * comps], buf.data.data() + view.byteOffset + a.byteOffset + stride * i,
                            4u * comps);
            return out;
        }
        // Signed and float components are refused, since a negative or fractional value has no
        // meaning as an index or joint number.
        if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            Fail(at + " (accessor " + std::to_string(index) + ")", "expected unsigned integers");
        std::vector<float> f = Floats(index, comps, at);
        std::vector<std::uint32_t> out(f.size());
        // Floats has already divided normalised values by the largest value of their type, so this
        // multiplies them back. Adding 0.5 before the cast rounds to nearest: a byte of 7 became
        // 7/255 and returns as 7 even if the product falls slightly short.
        const float scale = !a.normalized                                              ? 1.0f
                            : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? 255.0f
                                                                                       : 65535.0f;
        for (std::size_t i = 0; i < f.size(); ++i) out[i] = static_cast<std::uint32_t>(f[i] * scale + 0.5f);
        return out;
    }

    // A transform's numbers as floats, each finite, or the node is refused like non-finite accessor data.
    std::vector<float> FiniteFloats(const std::vector<double>& v, const std::string& at,
                                    const char* what) const {
        std::vector<float> out(v.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
            out[k] = static_cast<float>(v[k]);  // 1e39 becomes infinite here
            if (!std::isfinite(out[k]))
                Fail(at, std::string(what) + " element " + std::to_string(k) + " is not a finite number");
        }
        return out;
    }

    // Copies the nodes in file order, so node numbers remain valid, then links parents and
    // children and proves that the links form trees. The limit is tested before anything is
    // allocated.
    void Nodes(GltfData& d) const {
        if (m_.nodes.size() > kMaxNodes)
            Fail("nodes", std::to_string(m_.nodes.size()) + " nodes, more than the " +
                              std::to_string(kMaxNodes) + " a model may have");
        const int count = static_cast<int>(m_.nodes.size());
        // All nodes must exist before the loop starts, because a child list may name a node
        // further on, whose parent is then set before its own turn comes.
        d.nodes.resize(count);
        for (int i = 0; i < count; ++i) {
            const auto& gn = m_.nodes[i];
            const std::string at = "nodes/" + std::to_string(i);
            GltfNode& n = d.nodes[i];
            n.name = gn.name.empty() ? "Node" + std::to_string(i) : gn.name;
            // A negative number means the node has no mesh or skin. Only the upper bound is an
            // error, and passing it lets the last loop in Meshes index both lists directly.
            n.mesh = gn.mesh;
            n.skin = gn.skin;
            if (n.mesh >= static_cast<int>(m_.meshes.size()))
                Fail(at, "names mesh " + std::to_string(n.mesh));
            if (n.skin >= static_cast<int>(m_.skins.size())) Fail(at, "names skin " + std::to_string(n.skin));
            n.extras = ToJson(gn.extras);
            // Only a real boolean counts, so "active": 0 leaves the node active.
            if (n.extras.is_object() && n.extras.contains("active") && n.extras["active"].is_boolean())
                n.active = n.extras["active"].get<bool>();
            if (gn.matrix.size() == 16) {
                const std::vector<float> f = FiniteFloats(gn.matrix, at, "matrix");
                glm::mat4 mtx;
                std::memcpy(&mtx[0][0], f.data(), sizeof(float) * 16);
                // glTF and glm both store matrices by column, so the sixteen floats were copied
                // straight in. Mirroring comes before the split, so the position, scale and
                // rotation taken from it need no mirroring of their own.
                mtx = Mirror(mtx);
                glm::vec3 axes[3] = {glm::vec3(mtx[0]), glm::vec3(mtx[1]), glm::vec3(mtx[2])};
                n.position = glm::vec3(mtx[3]);
                n.scale = {glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])};
                // A zero length would be divided by below, and a flattened axis has no direction
                // from which to recover a rotation.
                if (n.scale.x <= 0 || n.scale.y <= 0 || n.scale.z <= 0)
                    Fail(at, "a matrix with a zero scale");
                // Lengths carry no sign, so a reflecting matrix shows only in its determinant.
                // Moving the sign into x leaves a proper rotation, which quat_cast needs: diag(-1,
                // 1, 1) gives a scale of (-1, 1, 1) and no rotation.
                if (glm::determinant(glm::mat3(mtx)) < 0) n.scale.x = -n.scale.x;
                n.rotation = glm::normalize(
                    glm::quat_cast(glm::mat3(axes[0] / n.scale.x, axes[1] / n.scale.y, axes[2] / n.scale.z)));
                // Finite elements can still make an infinite scale (1e30 squared).
                const float check = n.scale.x + n.scale.y + n.scale.z + n.rotation.x + n.rotation.y +
                                    n.rotation.z + n.rotation.w;  // NaN or infinite if any is
                if (!std::isfinite(check))
                    Fail(at, "a matrix too large to take apart into a finite transform");
            } else {
                // Each of the three parts is optional, and one that is absent keeps the default of
                // GltfNode: no offset, no rotation, a scale of one.
                if (gn.translation.size() == 3) {
                    const auto t = FiniteFloats(gn.translation, at, "translation");
                    n.position = Mirror(glm::vec3(t[0], t[1], t[2]));
                }
                if (gn.rotation.size() == 4) {
                    const auto r = FiniteFloats(gn.rotation, at, "rotation");
                    // The file stores x, y, z, w, while this constructor wants w first.
                    const glm::quat q(r[3], r[0], r[1], r[2]);
                    // A zero quaternion is no rotation at all; normalising it would give NaN.
                    const float length = glm::length(q);
                    // The length can also be infinite when finite but huge parts are squared, and
                    // dividing by that would yield zeros instead of a rotation.
                    if (!(length > 1e-6f) || !std::isfinite(length))
                        Fail(at, "a rotation quaternion of length zero");
                    n.rotation = Mirror(q / length);
                }
                // Scale is not mirrored: reflecting on both sides of a diagonal matrix cancels
                // out, so (2, 3, 4) stays (2, 3, 4).
                if (gn.scale.size() == 3) {
                    const auto c = FiniteFloats(gn.scale, at, "scale");
                    n.scale = glm::vec3(c[0], c[1], c[2]);
                }
            }
            for (int c : gn.children) {
                // Testing the parent refuses a node claimed by two parents as well as one listed
                // twice by the same parent. After this loop each node has at most one parent, so
                // the walk below reaches it at most once and must end.
                if (c < 0 || c >= count || c == i || d.nodes[c].parent != -1)
                    Fail(at, "bad child list (child " + std::to_string(c) + ")");
                d.nodes[c].parent = i;
                n.children.push_back(c);
            }
        }
        // A child list that loops leaves the loop without a root; walking down from the roots finds it.
        // The walk keeps its own stack, so a chain of thousands of nodes is measured, not recursed into.
        std::vector<int> depth(count, 0);
        std::vector<int> stack;
        for (int i = 0; i < count; ++i) {
            if (d.nodes[i].parent != -1) continue;
            d.roots.push_back(i);
            // Roots start at 1 so that 0 remains the mark of a node the walk has not reached.
            depth[i] = 1;
            stack.push_back(i);
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                if (depth[at] > kMaxNodeDepth)
                    Fail("nodes/" + std::to_string(at), "nested more than " + std::to_string(kMaxNodeDepth) +
                                                            " nodes deep, the most a model may be");
                for (int c : d.nodes[at].children) {
                    depth[c] = depth[at] + 1;
                    stack.push_back(c);
                }
            }
        }
        // If nodes 1 and 2 name each other as children, neither is a root and both still have
        // depth 0 here. A node hanging below such a loop is reported in the same way.
        for (int i = 0; i < count; ++i)
            if (depth[i] == 0) Fail("nodes/" + std::to_string(i), "is its own ancestor");
    }

    // Needs d.nodes to be filled, since joints are node numbers. One skin is added for each skin
    // of the file, in order, so the skin numbers stored in the nodes stay right.
    void Skins(GltfData& d) const {
        for (std::size_t si = 0; si < m_.skins.size(); ++si) {
            const auto& gs = m_.skins[si];
            const std::string at = "skins/" + std::to_string(si);
            GltfSkin s;
            s.name = gs.name;
            s.joints = gs.joints;
            // Every node drawing with the skin gets one bone per joint.
            if (s.joints.size() > kMaxJoints)
                Fail(at, std::to_string(s.joints.size()) + " joints, more than the " +
                             std::to_string(kMaxJoints) + " a skin may have");
            s.skeleton = gs.skeleton;
            for (int j : s.joints)
                if (j < 0 || j >= static_cast<int>(d.nodes.size()))
                    Fail(at, "names node " + std::to_string(j));
            // An unusable skeleton number is dropped and the skin kept, whereas a bad joint number
            // above fails the model.
            if (s.skeleton >= static_cast<int>(d.nodes.size())) s.skeleton = -1;
            // Gives each joint a matrix even when the file has none, so this list and the joints
            // always have the same length.
            s.inverseBindMatrices.assign(s.joints.size(), glm::mat4(1));
            if (gs.inverseBindMatrices >= 0) {
                const auto f = Floats(gs.inverseBindMatrices, 16, at + "/inverseBindMatrices");
                // Matrices beyond the number of joints are accepted and ignored; too few would
                // make the copy below read past the end of f.
                if (f.size() / 16 < s.joints.size()) Fail(at, "fewer inverse bind matrices than joints");
                for (std::size_t j = 0; j < s.joints.size(); ++j) {
                    glm::mat4 mtx;
                    std::memcpy(&mtx[0][0], &f[j * 16], sizeof(float) * 16);
                    // Mirrored in the same way as node matrices, so that their products still
                    // agree: (S * J * S) * (S * B * S) equals S * (J * B) * S, because S * S is
                    // the identity.
                    s.inverseBindMatrices[j] = Mirror(mtx);
                }
            }
            d.skins.push_back(std::move(s));
        }
    }

    // Runs after Nodes and Skins, which the joint check at the end relies on. A mesh is stored
    // even if all its primitives were left out, because nodes refer to meshes by position in the
    // list.
    void Meshes(GltfData& d) const {
        for (std::size_t mi = 0; mi < m_.meshes.size(); ++mi) {
            const auto& gm = m_.meshes[mi];
            GltfMesh mesh;
            mesh.name = gm.name;
            for (std::size_t pi = 0; pi < gm.primitives.size(); ++pi) {
                const auto& prim = gm.primitives[pi];
                const std::string at = "meshes/" + std::to_string(mi) + "/primitives/" + std::to_string(pi);
                // tinygltf uses -1 for a mode that is not set, and glTF's default is a triangle
                // list.
                const int mode = prim.mode == -1 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
                if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
                    mode != TINYGLTF_MODE_TRIANGLE_FAN) {
                    Log::Warning(file_ + ": " + at + ": points or lines, not triangles; left out");
                    continue;
                }
                // Gives the accessor number of an attribute or -1 when the primitive lacks it,
                // hence the tests against 0 below.
                auto attr = [&](const char* key) {
                    auto it = prim.attributes.find(key);
                    return it == prim.attributes.end() ? -1 : it->second;
                };
                if (attr("POSITION") < 0) Fail(at, "a primitive without positions");
                GltfPrimitive p;
                // A material number past the list becomes -1, meaning none, so it cannot index
                // outside d.materials later.
                p.material = prim.material < static_cast<int>(m_.materials.size()) ? prim.material : -1;
                const auto pos = Floats(attr("POSITION"), 3, at + "/POSITION");
                const std::size_t n = pos.size() / 3;
                for (std::size_t i = 0; i < n; ++i)
                    p.positions.push_back(Mirror(glm::vec3(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2])));
                // The loops below read each attribute for all n vertices, so a shorter one must
                // fail before it is indexed.
                auto sameCount = [&](std::size_t got, const char* what) {
                    if (got != n)
                        Fail(at, std::string(what) + " has " + std::to_string(got) + " elements for " +
                                     std::to_string(n) + " positions");
                };
                if (attr("NORMAL") >= 0) {
                    const auto f = Floats(attr("NORMAL"), 3, at + "/NORMAL");
                    sameCount(f.size() / 3, "NORMAL");
                    for (std::size_t i = 0; i < n; ++i)
                        p.normals.push_back(Mirror(glm::vec3(f[i * 3], f[i * 3 + 1], f[i * 3 + 2])));
                }
                if (attr("TANGENT") >= 0) {
                    const auto f = Floats(attr("TANGENT"), 4, at + "/TANGENT");
                    sameCount(f.size() / 4, "TANGENT");
                    for (std::size_t i = 0; i < n; ++i)
                        p.tangents.push_back(
                            MirrorTangent(glm::vec4(f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3])));
                }
                if (attr("TEXCOORD_0") >= 0) {
                    const auto f = Floats(attr("TEXCOORD_0"), 2, at + "/TEXCOORD_0");
                    sameCount(f.size() / 2, "TEXCOORD_0");
                    // UVs lie in the image and not in space, so the reflection leaves them alone.
                    // TextureTransforms may still change them once all meshes are stored.
                    for (std::size_t i = 0; i < n; ++i) p.uvs.emplace_back(f[i * 2], f[i * 2 + 1]);
                }
                if (attr("JOINTS_0") >= 0) {
                    const auto j = Integers(attr("JOINTS_0"), 4, at + "/JOINTS_0");
                    sameCount(j.size() / 4, "JOINTS_0");
                    std::vector<float> w;
                    if (attr("WEIGHTS_0") >= 0) {
                        w = Floats(attr("WEIGHTS_0"), 4, at + "/WEIGHTS_0");
                        sameCount(w.size() / 4, "WEIGHTS_0");
                    }
                    for (std::size_t i = 0; i < n; ++i) {
                        p.joints.emplace_back(j[i * 4], j[i * 4 + 1], j[i * 4 + 2], j[i * 4 + 3]);
                        // Without WEIGHTS_0 a vertex follows its first joint entirely.
                        glm::vec4 wt = w.empty()
                                           ? glm::vec4(1, 0, 0, 0)
                                           : glm::vec4(w[i * 4], w[i * 4 + 1], w[i * 4 + 2], w[i * 4 + 3]);
                        const float sum = wt.x + wt.y + wt.z + wt.w;
                        // Dividing by the sum turns (2, 1, 1, 0) into (0.5, 0.25, 0.25, 0). A sum
                        // of zero cannot be divided by, so such a vertex is also given wholly to
                        // its first joint.
                        p.weights.push_back(sum > 0 ? wt / sum : glm::vec4(1, 0, 0, 0));
                    }
                }
                if (prim.indices >= 0) {
                    p.indices = Integers(prim.indices, 1, at + "/indices");
                } else {
                    // A primitive without indices uses its vertices in order. Writing that out as
                    // 0, 1, 2 and so on lets the strip conversion and the winding flip treat both
                    // kinds alike.
                    for (std::uint32_t i = 0; i < n; ++i) p.indices.push_back(i);
                }
                // Must precede the check for whole triangles: a strip of 5 indices becomes 9 here,
                // but would otherwise be cut down to 3.
                if (mode != TINYGLTF_MODE_TRIANGLES) p.indices = ToTriangleList(p.indices, mode);
                if (p.indices.size() % 3 != 0) {
                    Log::Warning(file_ + ": " + at + ": " + std::to_string(p.indices.size()) +
                                 " indices are not whole triangles; the rest is left out");
                    // Integer division drops the remainder, so 8 indices become 6.
                    p.indices.resize(p.indices.size() / 3 * 3);
                }
                for (std::uint32_t i : p.indices)
                    if (i >= n)
                        Fail(at,
                             "index " + std::to_string(i) + " past the " + std::to_string(n) + " vertices");
                // The reflection turns counter-clockwise into clockwise, which is what we draw as front.
                for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3)
                    std::swap(p.indices[t + 1], p.indices[t + 2]);
                mesh.primitives.push_back(std::move(p));
            }
            d.meshes.push_back(std::move(mesh));
        }
        // Vertex joints index the skin of the nodes that draw the mesh: each pair of mesh and skin is
        // checked once, however many nodes draw it, so the check stays linear in the file's size.
        std::set<std::pair<int, int>> checked;
        for (std::size_t i = 0; i < d.nodes.size(); ++i) {
            const GltfNode& n = d.nodes[i];
            if (n.mesh < 0 || n.skin < 0 || !checked.insert({n.mesh, n.skin}).second) continue;
            // Both lookups are in range: Nodes bounded the numbers, and Skins and Meshes stored
            // one entry for each in the file. All four joint slots are then compared, including
            // those whose weight is zero.
            const std::size_t joints = d.skins[n.skin].joints.size();
            for (const auto& p : d.meshes[n.mesh].primitives)
                for (const auto& j : p.joints)
                    for (int c = 0; c < 4; ++c)
                        if (j[c] >= joints)
                            Fail("meshes/" + std::to_string(n.mesh),
                                 "a vertex names joint " + std::to_string(j[c]) + " of skin " +
                                     std::to_string(n.skin) + ", which has " + std::to_string(joints));
        }
    }

    // Images go first, one entry for each in the file, because the materials below test their
    // image numbers against d.images.
    void Materials(GltfData& d) const {
        for (const auto& img : m_.images) {
            GltfImage out;
            // Falls back to the URI the image was read from, which helps to identify an unnamed
            // one.
            out.name = img.name.empty() ? img.uri : img.name;
            out.width = img.width;
            out.height = img.height;
            out.components = img.component;
            out.bits = img.bits;
            out.pixels = img.image;
            d.images.push_back(std::move(out));
        }
        for (const auto& gm : m_.materials) {
            GltfMaterial mat;
            mat.name = gm.name;
            const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) mat.baseColor = glm::vec4(f[0], f[1], f[2], f[3]);
            if (gm.emissiveFactor.size() == 3)
                mat.emissive = glm::vec3(gm.emissiveFactor[0], gm.emissiveFactor[1], gm.emissiveFactor[2]);
            const int tex = gm.pbrMetallicRoughness.baseColorTexture.index;
            // A material names a texture, and the texture names an image. If either step leads
            // nowhere, baseColorImage keeps its -1 and the material is still used.
            if (tex >= 0 && tex < static_cast<int>(m_.textures.size())) {
                const int src = m_.textures[tex].source;
                if (src >= 0 && src < static_cast<int>(d.images.size())) mat.baseColorImage = src;
            }
            mat.doubleSided = gm.doubleSided;
            // Any other alpha mode, MASK included, leaves the material unblended.
            mat.blend = gm.alphaMode == "BLEND";
            d.materials.push_back(std::move(mat));
        }
    }

    // KHR_texture_transform on a base colour texture, baked into the UVs of the primitives that use the
    // material (glTF's order: scale, then rotate, then offset). Quantized UVs, as gltfpack writes them,
    // only reach the texture's range through it.
    void TextureTransforms(GltfData& d) const {
        // Works in place on the UVs that Meshes stored, so it must run after Meshes and exactly
        // once; a second run would apply the transform twice.
        for (std::size_t mi = 0; mi < m_.materials.size(); ++mi) {
            const auto& ext = m_.materials[mi].pbrMetallicRoughness.baseColorTexture.extensions;
            const auto it = ext.find("KHR_texture_transform");
            if (it == ext.end() || !it->second.IsObject()) continue;
            const tinygltf::Value& t = it->second;
            glm::vec2 offset(0), scale(1);
            // A part that is missing or has the wrong length keeps its neutral value, 0 for the
            // offset and 1 for the scale, so a transform may give just one of them.
            if (t.Has("offset") && t.Get("offset").ArrayLen() == 2)
                offset = {Number(t.Get("offset").Get(0), 0), Number(t.Get("offset").Get(1), 0)};
            if (t.Has("scale") && t.Get("scale").ArrayLen() == 2)
                scale = {Number(t.Get("scale").Get(0), 1), Number(t.Get("scale").Get(1), 1)};
            const float rotation =
                t.Has("rotation") ? static_cast<float>(Number(t.Get("rotation"), 0)) : 0.0f;
            // One test covers all five numbers, since a NaN or infinity in any of them carries
            // through the sum.
            if (!std::isfinite(offset.x + offset.y + scale.x + scale.y + rotation))
                Fail("materials/" + std::to_string(mi), "a texture transform that is not finite");
            const float c = std::cos(rotation), s = std::sin(rotation);
            for (auto& mesh : d.meshes)
                for (auto& p : mesh.primitives) {
                    // A primitive has a single material, so no UV is transformed for more than one
                    // of them.
                    if (p.material != static_cast<int>(mi)) continue;
                    for (auto& uv : p.uvs) {
                        const glm::vec2 v = uv * scale;
                        // With scale (2, 2), a quarter turn and offset (0.5, 0), the UV (0.25,
                        // 0.5) scales to (0.5, 1), turns to (1, -0.5) and ends at (1.5, -0.5).
                        uv = glm::vec2(c * v.x + s * v.y, -s * v.x + c * v.y) + offset;
                    }
                }
        }
    }

    // Channels refer to nodes by number, so Nodes must have run. An animation is stored even when
    // none of its channels can be used.
    void Animations(GltfData& d) const {
        for (std::size_t ai = 0; ai < m_.animations.size(); ++ai) {
            const auto& ga = m_.animations[ai];
            const std::string base = "animations/" + std::to_string(ai);
            GltfAnimation anim;
            anim.name = ga.name.empty() ? "Animation" + std::to_string(ai) : ga.name;
            anim.extras = ToJson(ga.extras);
            for (std::size_t ci = 0; ci < ga.channels.size(); ++ci) {
                const auto& ch = ga.channels[ci];
                const std::string at = base + "/channels/" + std::to_string(ci);
                if (ch.target_node < 0 || ch.target_node >= static_cast<int>(d.nodes.size()) ||
                    ch.sampler < 0 || ch.sampler >= static_cast<int>(ga.samplers.size()))
                    Fail(at, "a channel with a bad node or sampler");
                GltfChannel out;
                out.node = ch.target_node;
                // Both the shape check in Floats and the step between elements in the value lambda
                // depend on this, so it has to be 4 for a rotation before the output is read.
                int comps = 3;
                if (ch.target_path == "translation")
                    out.path = GltfPath::Translation;
                else if (ch.target_path == "rotation")
                    out.path = GltfPath::Rotation, comps = 4;
                else if (ch.target_path == "scale")
                    out.path = GltfPath::Scale;
                else
                    continue;  // morph weights: this engine has no morph targets
                const auto& s = ga.samplers[ch.sampler];
                if (s.interpolation == "STEP")
                    out.interpolation = GltfInterpolation::Step;
                else if (s.interpolation == "CUBICSPLINE")
                    out.interpolation = GltfInterpolation::CubicSpline;
                else if (s.interpolation == "LINEAR" || s.interpolation.empty())
                    out.interpolation = GltfInterpolation::Linear;
                else
                    Fail(at, "unknown interpolation " + s.interpolation);
                out.times = Floats(s.input, 1, at + "/input");
                // Two keys may share a time; only a step backwards is refused.
                for (std::size_t k = 1; k < out.times.size(); ++k)
                    if (out.times[k] < out.times[k - 1]) Fail(at, "key times go backwards");
                const auto v = Floats(s.output, comps, at + "/output");
                // A cubic spline stores three elements per key, in the order in-tangent, value,
                // out-tangent. Four rotation keys therefore need 12 elements, or 48 floats.
                const std::size_t perKey = out.interpolation == GltfInterpolation::CubicSpline ? 3 : 1;
                if (v.size() / comps != out.times.size() * perKey) Fail(at, "key counts differ");
                // Brings output element e into the engine's axes: translations lose the sign of x,
                // rotations go through MirrorQuat and scales stay as they are. Tangents use it
                // too, which works because a change of sign applies to a slope just as it does to
                // a value.
                auto value = [&](std::size_t e) {
                    const float* p = &v[e * comps];
                    if (out.path == GltfPath::Rotation) return MirrorQuat(glm::vec4(p[0], p[1], p[2], p[3]));
                    const glm::vec3 x(p[0], p[1], p[2]);
                    return glm::vec4(out.path == GltfPath::Translation ? Mirror(x) : x, 0);
                };
                for (std::size_t k = 0; k < out.times.size(); ++k) {
                    if (perKey == 1) {
                        out.values.push_back(value(k));
                    } else {
                        out.inTangents.push_back(value(k * 3));
                        out.values.push_back(value(k * 3 + 1));
                        out.outTangents.push_back(value(k * 3 + 2));
                    }
                }
                anim.channels.push_back(std::move(out));
            }
            d.animations.push_back(std::move(anim));
        }
    }

private:
    const tinygltf::Model& m_;
    std::string file_;
};

}  // namespace

// Either returns the finished model or throws. The loader is handed pointers to the local image
// and confinement records, so these must live until both load calls are done, and their contents
// are read afterwards to explain a failure.
GltfData GltfReader::Read(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw AssetError(name, "", "no such model file");
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    ImageLoad images;
    images.model = &g;  // filled by the time tinygltf loads images: buffers and views come first
    loader.SetImageLoader(&LoadImage, &images);
    std::error_code fsError;
    // The path is made absolute first because a bare "ship.gltf" has an empty parent folder.
    Confinement confinement{ConfinementRoot(std::filesystem::absolute(file, fsError).parent_path()), {}};
    loader.SetFsCallbacks(
        {&ConfinedExists, &tinygltf::ExpandFilePath, &ConfinedRead, &NoWrite, &confinement});
    std::ifstream in(file, std::ios::binary);
    // The whole file is held in memory so that the nesting can be measured on the same bytes
    // tinygltf will parse.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without reaching its end, which
    // separates it from an empty file, reported next.
    if (!in.good() && !in.eof()) throw AssetError(name, "", "cannot read the file");
    if (bytes.empty()) throw AssetError(name, "", "an empty file");
    // tinygltf takes the size as an unsigned int, so a larger file would be cut short by the cast
    // below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max())
        throw AssetError(name, "", "a file over 4 GB");
    // The extension decides, not the contents, and the same answer picks both the text to measure
    // and the parser to call.
    const bool binary = file.extension() == ".glb";
    // Before tinygltf parses it: its parse, and ours of the extras, recurse once per level.
    const auto [json, jsonSize] = JsonText(bytes, binary);
    if (NestingDepth(json, jsonSize, kMaxJsonDepth) > kMaxJsonDepth)
        throw AssetError(
            name, "",
            "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels, the most a model may be");
    std::string err, warn;
    // tinygltf joins this folder with each URI, and the joined path is what the confinement
    // callbacks receive.
    const std::string folder = file.parent_path().string();
    const auto size = static_cast<unsigned int>(bytes.size());
    const bool ok = binary ? loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), size, folder)
                           : loader.LoadASCIIFromString(
                                 &g, &err, &warn, reinterpret_cast<const char*>(bytes.data()), size, folder);
    // tinygltf reads the required extensions before anything else, so even a file it could not finish
    // (a compressed one without its buffers) is refused for the real reason.
    for (const std::string& ext : g.extensionsRequired)
        if (!SupportedExtensions().count(ext))
            throw AssetError(name, "", "needs the extension " + ext + ", which is not supported");
    // Causes with a precise reason are reported before tinygltf's general error text, which is
    // used only when nothing better is known.
    if (!ok && !images.reason.empty()) throw AssetError(name, images.at, images.reason);
    if (!confinement.refused.empty())  // even where tinygltf went on without the file
        throw AssetError(name, "", "names a file outside its folder (" + confinement.refused + ")");
    if (!ok)
        throw AssetError(name, "",
                         "cannot read the model (" + (err.empty() ? std::string("unreadable") : err) + ")");
    // Floats and Integers index buffers through these views without checking them again, so this
    // loop has to finish before Reader starts.
    for (std::size_t i = 0; i < g.bufferViews.size(); ++i) {
        const auto& view = g.bufferViews[i];
        const std::string at = "bufferViews/" + std::to_string(i);
        if (view.buffer < 0 || view.buffer >= static_cast<int>(g.buffers.size()))
            throw AssetError(name, at, "names buffer " + std::to_string(view.buffer));
        const std::size_t have = g.buffers[view.buffer].data.size();
        if (view.byteOffset > have || view.byteLength > have - view.byteOffset)
            throw AssetError(name, at, "runs past its buffer");
        // Zero stands for packed elements; otherwise glTF allows multiples of 4 from 4 to 252.
        if (view.byteStride != 0 && (view.byteStride < 4 || view.byteStride > 252 || view.byteStride % 4))
            throw AssetError(name, at, "a byte stride of " + std::to_string(view.byteStride));
    }
    // What the file uses and this engine does not draw: said once, so a modder knows why it looks plain.
    std::vector<std::string> ignored;
    // An extension that is used but not required only leads to a warning, and the model loads
    // without it.
    for (const std::string& ext : g.extensionsUsed)
        if (!SupportedExtensions().count(ext)) ignored.push_back("the extension " + ext);
    bool morphs = false;
    for (const auto& mesh : g.meshes)
        for (const auto& prim : mesh.primitives) morphs = morphs || !prim.targets.empty();
    if (morphs) ignored.push_back("morph targets");
    if (!ignored.empty()) {
        std::string list;
        // Joins the entries as a sentence would: three of them read "a, b and c", two read "a and
        // b".
        for (std::size_t i = 0; i < ignored.size(); ++i)
            list += (i == 0 ? "" : i + 1 == ignored.size() ? " and " : ", ") + ignored[i];
        Log::Warning(name + ": ignores " + list);
    }
    GltfData d;
    d.file = name;
    Reader r(g, name);
    // The order matters: Skins checks joints against the nodes, Meshes checks vertex joints
    // against nodes and skins, TextureTransforms edits the UVs stored by Meshes, and Animations
    // checks its targets against the nodes.
    r.Nodes(d);
    r.Skins(d);
    r.Meshes(d);
    r.Materials(d);
    r.TextureTransforms(d);
    r.Animations(d);
    return d;
}

}  // namespace hm
