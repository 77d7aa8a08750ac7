/*
 * Turns the bytes of a glTF 2.0 file into the game's MeshData. parse_mesh lets tinygltf load them
 * with file access and image decoding stubbed out, then hands the model to a Reader. The Reader
 * walks the node tree from its roots, carries a world matrix down and turns the triangle
 * primitives it meets into parts; the bounds come last. An accessor is checked as a whole by
 * view(), and the element readers then rely on that and check nothing. A failure ends the walk and
 * travels up as false or nullopt, its reason in error.
 */
#include "host/mesh/mesh_file.hpp"

#include "host/core/file_read.hpp"
#include "host/core/format.hpp"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace fieldops {

namespace {

// parse_mesh picks tinygltf's binary or JSON loader by these leading bytes, so the file's
// extension plays no part.
constexpr std::string_view kGlbMagic = "glTF";
constexpr std::size_t kMaxStride = 252;            // bytes, the largest byteStride glTF allows
constexpr std::size_t kMaxNodeVisits = 1u << 16;   // node instances walked, against graphs that fan out
constexpr double kMaxCoordinate = 1.0e5;           // m, any vertex after its node transforms
constexpr std::size_t kMaxShownProblemChars = 200; // of tinygltf's own text, before quoting cuts it further

// Buffers and images live inside the mesh file: nothing else is opened on its behalf, and a buffer named by a
// path is a file not found.
bool no_file_exists(const std::string&, void*) { return false; }
std::string same_path(const std::string& path, void*) { return path; }
bool no_file_read(std::vector<unsigned char>*, std::string*, const std::string&, void*) { return false; }
bool no_file_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Returning true tells tinygltf the image is dealt with, so loading goes on without decoded
// pixels. The Reader takes only colour factors from a material and never looks at an image.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// tinygltf's messages run over several lines; a problem is one.
std::string folded(const std::string& text) {
    std::string out;
    // A run of line breaks becomes one separator, written only once more text follows, so breaks
    // at either end leave nothing: "\nA\n\nB\n" gives "A; B".
    bool gap = false;
    for (char ch : text) {
        if (ch == '\n' || ch == '\r') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += "; ";
        gap = false;
        out += ch;
        // Tested after the append, so the result can pass the limit by a separator: 199
        // characters, then "; " and one more, make 202.
        if (out.size() >= kMaxShownProblemChars) break;
    }
    return out;
}

// The bytes one accessor reads, every element checked to lie inside its buffer.
struct AccessorView {
    // Points into a buffer of the model, which must outlive the view; null when count is zero.
    const unsigned char* data = nullptr;
    // Bytes from the start of one element to the start of the next; larger than the element when
    // attributes are interleaved.
    std::size_t stride = 0;
    std::size_t count = 0;
    int component_type = 0;
    int components = 0;
    bool normalized = false;
};

// Good for one read(): the totals and the mesh build up in members, and the mesh is moved out at
// the end. It holds the model and both strings by reference, so they must outlive it.
class Reader {
public:
    Reader(const tinygltf::Model& model, std::string& error, std::string& warning)
        : model_(model), error_(error), warning_(warning) {}

    std::optional<MeshData> read() {
        if (!walk_roots()) return std::nullopt;
        // Also the outcome when the scene holds only skipped primitives or ones with no indices or
        // vertices.
        if (data_.parts.empty()) {
            fail("no triangles in the scene");
            return std::nullopt;
        }
        // The first vertex seeds the box. Starting from zero would pull the origin in: a mesh
        // spanning x 5 to 7 would get 0 to 7.
        bool first = true;
        for (const MeshPart& part : data_.parts)
            for (const MeshVertex& v : part.vertices) {
                data_.bounds_min = first ? v.position : glm::min(data_.bounds_min, v.position);
                data_.bounds_max = first ? v.position : glm::max(data_.bounds_max, v.position);
                first = false;
            }
        return std::move(data_);
    }

private:
    // Keeps the first reason and returns false, so a caller can write "return fail(...)". This
    // needs error to be empty at the start, which parse_mesh sees to.
    bool fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    // Text already present is not added again, so a thousand line primitives leave one note, not a
    // thousand.
    void warn(const std::string& what) {
        if (warning_.find(what) != std::string::npos) return;
        warning_ += (warning_.empty() ? "" : "; ") + what;
    }

    bool walk_roots() {
        std::vector<int> roots;
        const int scene = model_.defaultScene;
        // tinygltf leaves defaultScene at -1 when the file names none; an index past the scenes
        // takes the same fallback.
        if (scene >= 0 && static_cast<std::size_t>(scene) < model_.scenes.size()) {
            roots = model_.scenes[static_cast<std::size_t>(scene)].nodes;
        } else {
            // Without a default scene, every node that is nobody's child.
            std::vector<bool> child(model_.nodes.size(), false);
            // A child index out of range is passed over here; walk() reports it if it reaches the
            // parent.
            for (const tinygltf::Node& n : model_.nodes)
                for (int c : n.children)
                    if (c >= 0 && static_cast<std::size_t>(c) < child.size()) child[static_cast<std::size_t>(c)] = true;
            // Nodes that only name each other in a ring leave no root at all, and read() then ends
            // with no triangles.
            for (std::size_t i = 0; i < child.size(); ++i)
                if (!child[i]) roots.push_back(static_cast<int>(i));
        }
        // Depth starts anew at each root, while visits_ and the vertex and index totals run on
        // across all of them.
        for (int root : roots)
            if (!walk(root, glm::dmat4(1.0), 0)) return false;
        return true;
    }

    // Depth first, a node's own mesh before its children. There is no list of visited nodes: a
    // loop ends at the depth limit.
    bool walk(int index, const glm::dmat4& parent, int depth) {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.nodes.size())
            return fail("node " + std::to_string(index) + " does not exist");
        if (depth >= kMaxMeshNodeDepth)
            return fail("nodes nest deeper than " + std::to_string(kMaxMeshNodeDepth) + " levels (or loop)");
        // Depth alone does not bound the work: if each node lists the next one twice, 20 levels
        // already mean about a million visits.
        if (++visits_ > kMaxNodeVisits) return fail("more than " + std::to_string(kMaxNodeVisits) + " node instances");
        const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(index)];
        std::optional<glm::dmat4> local = local_matrix(node);
        if (!local) return fail("node " + std::to_string(index) + " has a malformed transform");
        // Column vectors: the node's own transform applies first, then its parent's.
        const glm::dmat4 world = parent * *local;
        if (node.mesh >= 0) {
            if (static_cast<std::size_t>(node.mesh) >= model_.meshes.size())
                return fail("node " + std::to_string(index) + " names mesh " + std::to_string(node.mesh) +
                            ", which does not exist");
            // A mesh under two nodes is read twice, once per world matrix. Each reading makes its
            // own parts and counts towards the totals.
            for (const tinygltf::Primitive& p : model_.meshes[static_cast<std::size_t>(node.mesh)].primitives)
                if (!add_primitive(p, world)) return false;
        }
        for (int child : node.children)
            if (!walk(child, world, depth + 1)) return false;
        return true;
    }

    // An empty array means the property is absent and leaves the identity; one of the wrong length
    // makes the node malformed. A matrix, when present, wins over translation, rotation and scale.
    static std::optional<glm::dmat4> local_matrix(const tinygltf::Node& node) {
        if (!node.matrix.empty()) {
            if (node.matrix.size() != 16) return std::nullopt;
            return glm::make_mat4(node.matrix.data()); // both column-major
        }
        // Built as translation * rotation * scale, so a point is scaled first and moved last: x =
        // 1 with scale 2 and translation 1 lands on 3, not 4.
        glm::dmat4 m(1.0);
        if (!node.translation.empty()) {
            if (node.translation.size() != 3) return std::nullopt;
            m = glm::translate(m, glm::make_vec3(node.translation.data()));
        }
        if (!node.rotation.empty()) {
            if (node.rotation.size() != 4) return std::nullopt;
            const std::vector<double>& q = node.rotation; // x, y, z, w
            // glm's constructor takes w first, glTF stores it last. Normalising matters because
            // mat4_cast expects a unit quaternion; another length would distort the mesh.
            m *= glm::mat4_cast(glm::normalize(glm::dquat(q[3], q[0], q[1], q[2])));
        }
        if (!node.scale.empty()) {
            if (node.scale.size() != 3) return std::nullopt;
            m = glm::scale(m, glm::make_vec3(node.scale.data()));
        }
        return m;
    }

    // Follows accessor, buffer view and buffer, testing each index before it is used. out is
    // written only on success.
    bool view(int index, const char* what, AccessorView& out) {
        const std::string name = std::string(what) + " accessor " + std::to_string(index);
        if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size())
            return fail(name + " does not exist");
        const tinygltf::Accessor& a = model_.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) return fail(name + " is sparse, which is not supported");
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model_.bufferViews.size())
            return fail(name + " has no buffer view");
        const tinygltf::BufferView& v = model_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= model_.buffers.size())
            return fail(name + "'s buffer view has no buffer");
        const std::vector<unsigned char>& buffer = model_.buffers[static_cast<std::size_t>(v.buffer)].data;
        const int component_size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        // The view's byteStride, or the packed element size when it gives none; -1 when tinygltf
        // finds the layout invalid, hence the test for stride <= 0.
        const int stride = a.ByteStride(v);
        if (component_size <= 0 || components <= 0 || stride <= 0 || static_cast<std::size_t>(stride) > kMaxStride)
            return fail(name + " has a bad type or stride");
        const std::size_t element = static_cast<std::size_t>(component_size) * static_cast<std::size_t>(components);
        if (static_cast<std::size_t>(stride) < element) return fail(name + "'s elements overlap");
        // Bounds the product below: 3 * 2^22 elements at 252 bytes come to about 3.2e9, which fits
        // even 32 unsigned bits.
        if (a.count > kMaxMeshIndices) return fail(name + " holds too many elements");
        // Every count below is bounded, so none of these sums can wrap.
        if (v.byteOffset > buffer.size() || v.byteLength > buffer.size() - v.byteOffset)
            return fail(name + "'s buffer view reads past the end of its buffer");
        // The last element needs only its own bytes, not a full stride: three elements of 12 bytes
        // at stride 16 take 2 * 16 + 12 = 44 bytes, not 48. A zero count is let through before
        // count - 1 could wrap.
        if (a.count > 0 && (a.byteOffset > v.byteLength ||
                            (a.count - 1) * static_cast<std::size_t>(stride) + element > v.byteLength - a.byteOffset))
            return fail(name + " reads past the end of its buffer view");
        out = {.data = a.count == 0 ? nullptr : buffer.data() + v.byteOffset + a.byteOffset,
               .stride = static_cast<std::size_t>(stride),
               .count = a.count,
               .component_type = a.componentType,
               .components = components,
               .normalized = a.normalized};
        return true;
    }

    // The caller must have checked that the elements are floats, at least N of them, and that i <
    // count. memcpy because the bytes need not be aligned for float.
    template <int N> static glm::vec<N, float> floats(const AccessorView& a, std::size_t i) {
        glm::vec<N, float> v;
        std::memcpy(glm::value_ptr(v), a.data + i * a.stride, sizeof(v));
        return v;
    }

    static Vec2 uv_at(const AccessorView& a, std::size_t i) {
        const unsigned char* p = a.data + i * a.stride;
        if (a.component_type == TINYGLTF_COMPONENT_TYPE_FLOAT) return floats<2>(a, i);
        if (a.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
            return Vec2(p[0], p[1]) / float(std::numeric_limits<std::uint8_t>::max());
        // Only unsigned short is left here, add_primitive having refused the other types. The full
        // range maps to 0..1, as for bytes, where 51 gives 51 / 255 = 0.2.
        std::uint16_t s[2];
        std::memcpy(s, p, sizeof(s));
        return Vec2(s[0], s[1]) / float(std::numeric_limits<std::uint16_t>::max());
    }

    static std::uint32_t index_at(const AccessorView& a, std::size_t i) {
        const unsigned char* p = a.data + i * a.stride;
        switch (a.component_type) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p, sizeof(s));
            return s;
        }
        // Unsigned int, the last of the three types add_primitive lets through.
        default: {
            std::uint32_t u;
            std::memcpy(&u, p, sizeof(u));
            return u;
        }
        }
    }

    // An absent attribute is a success with present false and out untouched; false means it is
    // there but unusable.
    bool attribute(const tinygltf::Primitive& p, const char* name, std::size_t vertices, AccessorView& out,
                   bool& present) {
        const auto it = p.attributes.find(name);
        present = it != p.attributes.end();
        if (!present) return true;
        if (!view(it->second, name, out)) return false;
        if (out.count != vertices) return fail(std::string(name) + " has a different count from POSITION");
        return true;
    }

    bool add_primitive(const tinygltf::Primitive& p, const glm::dmat4& world) {
        if (p.mode != TINYGLTF_MODE_TRIANGLES) {
            warn("skipped a primitive of mode " + std::to_string(p.mode) + " (only triangles are read)");
            // True, so the walk goes on: a skipped primitive is no failure.
            return true;
        }
        const auto position_it = p.attributes.find("POSITION");
        if (position_it == p.attributes.end()) return fail("a primitive has no POSITION");
        AccessorView position;
        if (!view(position_it->second, "POSITION", position)) return false;
        if (position.component_type != TINYGLTF_COMPONENT_TYPE_FLOAT || position.components != 3)
            return fail("POSITION is not three floats");
        const std::size_t n = position.count;
        // The subtraction cannot wrap: vertex_total_ grows only by counts that passed this test,
        // so it never exceeds the limit. The index tests below work the same way.
        if (n > kMaxMeshVertices - vertex_total_)
            return fail("more than " + std::to_string(kMaxMeshVertices) + " vertices");

        AccessorView normal, uv, indices;
        bool has_normal = false, has_uv = false;
        if (!attribute(p, "NORMAL", n, normal, has_normal) || !attribute(p, "TEXCOORD_0", n, uv, has_uv)) return false;
        if (has_normal && (normal.component_type != TINYGLTF_COMPONENT_TYPE_FLOAT || normal.components != 3))
            return fail("NORMAL is not three floats");
        // Without TEXCOORD_0 the view keeps its defaults and both flags are false, so has_uv has
        // to be tested first.
        const bool uv_float = uv.component_type == TINYGLTF_COMPONENT_TYPE_FLOAT;
        const bool uv_unorm = uv.normalized && (uv.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                                uv.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
        if (has_uv && (uv.components != 2 || !(uv_float || uv_unorm)))
            return fail("TEXCOORD_0 is not two floats or normalised integers");

        MeshPart part;
        if (p.indices >= 0) {
            if (!view(p.indices, "index", indices)) return false;
            const int t = indices.component_type;
            if (indices.components != 1 ||
                (t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                 t != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                return fail("indices are not unsigned integers");
            if (indices.count % 3 != 0) return fail("an index count is not a whole number of triangles");
            if (indices.count > kMaxMeshIndices - index_total_)
                return fail("more than " + std::to_string(kMaxMeshIndices) + " indices");
            part.indices.resize(indices.count);
            for (std::size_t i = 0; i < indices.count; ++i) {
                const std::uint32_t k = index_at(indices, i);
                // Upholds MeshPart's rule that an index lies below vertices.size();
                // compute_normals indexes the vertices without another check.
                if (k >= n)
                    return fail("index " + std::to_string(k) + " is past the " + std::to_string(n) + " vertices");
                part.indices[i] = k;
            }
        } else {
            // Without indices, vertices 0, 1, 2 are the first triangle, 3, 4, 5 the next; the part
            // still gets a plain running index list.
            if (n % 3 != 0) return fail("a vertex count without indices is not a whole number of triangles");
            if (n > kMaxMeshIndices - index_total_)
                return fail("more than " + std::to_string(kMaxMeshIndices) + " indices");
            part.indices.resize(n);
            for (std::size_t i = 0; i < n; ++i) part.indices[i] = static_cast<std::uint32_t>(i);
        }

        // Into the game's frame: the node transforms, then x mirrored (see mesh_data.hpp).
        const glm::dmat4 mirror = glm::scale(glm::dmat4(1.0), glm::dvec3(-1.0, 1.0, 1.0));
        // The mirror is applied last, in world space. Its determinant decides the corner swap
        // below: negative when the nodes mirror nothing, so corners are swapped; positive when a
        // node mirrors one axis itself, so they stay.
        const glm::dmat4 to_game = mirror * world;
        // Keeps normals perpendicular under uneven scale: with x doubled, (1, 1, 0) turns into
        // (-0.5, 1, 0), mirror included, before it is made unit length. A scale of zero has no
        // inverse, and unit_or_up catches the resulting non-numbers.
        const glm::dmat3 to_game_normal = glm::inverseTranspose(glm::dmat3(to_game));
        part.vertices.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            MeshVertex& v = part.vertices[i];
            const glm::dvec3 at = glm::dvec3(to_game * glm::dvec4(glm::dvec3(floats<3>(position, i)), 1.0));
            // NaN needs its own test, since every comparison with it is false and the limit alone
            // would let it pass.
            if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) ||
                glm::any(glm::greaterThan(glm::abs(at), glm::dvec3(kMaxCoordinate))))
                return fail("a vertex lies beyond " + std::to_string(static_cast<long>(kMaxCoordinate)) +
                            " m or is not a number");
            v.position = Vec3(at);
            if (has_normal) v.normal = unit_or_up(Vec3(to_game_normal * glm::dvec3(floats<3>(normal, i))));
            if (has_uv) v.uv = uv_at(uv, i);
        }
        // A transform that turns space inside out (the mirror, with or without a node's own) flips the winding.
        if (glm::determinant(glm::dmat3(to_game)) < 0.0)
            for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3)
                std::swap(part.indices[i + 1], part.indices[i + 2]);
        // Has to come after the corner swap, because the order of the corners decides which side a
        // computed normal points to.
        if (!has_normal) compute_normals(part);

        // With no material, or an index out of range, the part keeps MeshPart's default colours.
        if (p.material >= 0 && static_cast<std::size_t>(p.material) < model_.materials.size()) {
            const tinygltf::Material& m = model_.materials[static_cast<std::size_t>(p.material)];
            const std::vector<double>& c = m.pbrMetallicRoughness.baseColorFactor;
            if (c.size() == 4) part.base_color = {float(c[0]), float(c[1]), float(c[2]), float(c[3])};
            const std::vector<double>& e = m.emissiveFactor;
            if (e.size() == 3) part.emission = {float(e[0]), float(e[1]), float(e[2]), 1.0f};
        }
        vertex_total_ += n;
        // Counted before the move below empties the part. A part without triangles is dropped,
        // though its vertices still count.
        index_total_ += part.indices.size();
        if (!part.indices.empty()) data_.parts.push_back(std::move(part));
        return true;
    }

    // Zero, infinite and NaN lengths all end up as straight up, so the result has unit length
    // whatever the file held.
    static Vec3 unit_or_up(Vec3 n) {
        const float len = glm::length(n);
        return len > 0.0f && std::isfinite(len) ? n / len : Vec3(0.0f, 1.0f, 0.0f);
    }

    // Each vertex the area-weighted sum of its faces' normals.
    static void compute_normals(MeshPart& part) {
        // A new vertex starts with an up normal, which would tilt the sums.
        for (MeshVertex& v : part.vertices) v.normal = Vec3(0.0f);
        for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
            MeshVertex& a = part.vertices[part.indices[i]];
            MeshVertex& b = part.vertices[part.indices[i + 1]];
            MeshVertex& c = part.vertices[part.indices[i + 2]];
            // Left at full length, which is twice the triangle's area: that is the weighting.
            // Faces of area 2 and 1 add vectors of length 4 and 2.
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += face;
            b.normal += face;
            c.normal += face;
        }
        // A vertex that no face uses still has a zero sum here and gets the up normal.
        for (MeshVertex& v : part.vertices) v.normal = unit_or_up(v.normal);
    }

    const tinygltf::Model& model_;
    std::string& error_;
    std::string& warning_;
    MeshData data_;
    // Node instances, not nodes: one reached by two paths counts twice.
    std::size_t visits_ = 0;
    std::size_t vertex_total_ = 0;
    std::size_t index_total_ = 0;
};

} // namespace

std::optional<MeshData> parse_mesh(std::string_view bytes, std::string& error, std::string& warning) {
    error.clear();
    warning.clear();
    // Stands before the size is narrowed to unsigned int for tinygltf.
    if (bytes.size() > kMaxReadFileBytes) {
        error = "larger than " + std::to_string(kMaxReadFileBytes / kBytesPerMiB) + " MiB";
        return std::nullopt;
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&skip_image, nullptr);
    // Buffers held in the file, as a data URI or the GLB's binary chunk, do not go through these
    // callbacks, so they load as usual.
    loader.SetFsCallbacks({.FileExists = &no_file_exists,
                           .ExpandFilePath = &same_path,
                           .ReadWholeFile = &no_file_read,
                           .WriteWholeFile = &no_file_write,
                           .user_data = nullptr});
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    const bool binary = bytes.starts_with(kGlbMagic);
    try {
        const auto size = static_cast<unsigned int>(bytes.size());
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                                  reinterpret_cast<const unsigned char*>(bytes.data()), size, "")
                    : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), size, "");
    } catch (const std::exception& e) {
        ok = false;
        err = e.what();
    }
    if (!ok) {
        const std::string why = folded(err);
        error = std::string(binary ? "not a readable GLB file" : "not a glTF 2.0 file") +
                (why.empty() ? std::string() : ": " + quoted_text(why));
        return std::nullopt;
    }
    if (!warn.empty()) warning = "glTF: " + quoted_text(folded(warn));
    std::string mesh_warning;
    // The Reader gets a string of its own, so its test for repeated notes sees only its own text;
    // tinygltf's warnings stay in front. The mesh owns copies of its data and does not need the
    // model afterwards.
    std::optional<MeshData> mesh = Reader(model, error, mesh_warning).read();
    if (!mesh_warning.empty()) warning += (warning.empty() ? "" : "; ") + mesh_warning;
    return mesh;
}

std::optional<MeshData> read_mesh_file(const std::filesystem::path& file, std::string& error, std::string& warning) {
    // When the file cannot be read, the reason comes from read_whole_file and warning stays as the
    // caller passed it.
    std::optional<std::string> bytes = read_whole_file(file, error);
    if (!bytes) return std::nullopt;
    return parse_mesh(*bytes, error, warning);
}

// For callers with no use for warnings: skipped primitives then go unmentioned.
std::optional<MeshData> read_mesh_file(const std::filesystem::path& file, std::string& error) {
    std::string warning;
    return read_mesh_file(file, error, warning);
}

} // namespace fieldops
