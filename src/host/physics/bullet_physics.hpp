#pragma once

#include "host/core/frame_service.hpp"
#include "host/core/physics_slot.hpp"
#include "host/core/pool.hpp"
#include "host/physics/physics_service.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fieldops {

class Scene;
class SceneObject;
class Transform;
class World;

// The physics service on Bullet. world.install<PhysicsService>(p) also gives it the physics slot and its
// frame moments; end the scene before withdrawing it.
class BulletPhysics final : public PhysicsService, public PhysicsWorld, public FrameService {
public:
    explicit BulletPhysics(World& world);
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    void step(float dt) override;
    void take_trigger_events(std::vector<TriggerEvent>& out) override;
    void forget(SceneObject& object) override;
    void scene_changed() override;

    // The same defaults as the interface, for callers holding the backend.
    std::optional<Hit> raycast(Vec3 origin, Vec3 direction, float max_distance = k_unlimited,
                               LayerMask mask = default_query_mask()) override;
    std::vector<Hit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = k_unlimited,
                                 LayerMask mask = default_query_mask()) override;
    std::size_t raycast_all(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
                            std::span<Hit> hits) override;
    std::optional<Hit> spherecast(Vec3 origin, float radius, Vec3 direction, float max_distance = k_unlimited,
                                  LayerMask mask = default_query_mask()) override;
    std::optional<Hit> linecast(Vec3 from, Vec3 to, LayerMask mask = default_query_mask()) override;
    std::optional<Hit> sweep_capsule(const SceneObject& mover, const Capsule& capsule, Vec3 motion) override;
    Vec3 capsule_push_out(const SceneObject& mover, const Capsule& capsule) override;

    void set_layer_collision(int a, int b, bool collide) override;
    bool layers_collide(int a, int b) const override;
    void ignore_collision(Collider& a, Collider& b, bool ignore = true) override;
    void set_queries_hit_triggers(bool hit) override { queries_hit_triggers_ = hit; }
    bool queries_hit_triggers() const override { return queries_hit_triggers_; }
    Vec3 gravity() const override { return gravity_; }
    std::vector<Triangle> static_triangles() override;

    struct Entry;
    struct Bullet;
    struct MeshShape;

private:
    friend struct Bullet;
    // A Bullet query callback that passes only what a query with this mask may see.
    template <class Base> struct MaskedQuery;
    // A ray callback that keeps the nearest hits in the caller's buffer.
    struct NearestHits;
    // What a moving character collides with.
    struct MoverFilter;
    using PairKey = std::pair<std::uint64_t, std::uint64_t>; // collider ids, smaller first
    struct Contact {
        Collider* a;
        Collider* b;
    };
    struct PairContact {
        PairKey key;
        Contact contact;
    };

    // Brings the Bullet world in line with the scene: new, moved, disabled and removed colliders at once;
    // with check_fields (once per step) also shape fields and velocities that game code set.
    void sync(bool check_fields = false);
    void rebuild_entries();
    void update_entries();
    void look_again(Collider& c, bool wanted, std::vector<Collider*>& fresh);
    void register_level();
    void register_fresh(std::vector<Collider*>& fresh);
    void follow(Entry& e);
    void recreate_entry(Collider& c);
    void clear();
    void remove_entry(Collider* c);
    void create_entry(Collider& c);
    void place(Entry& e);
    void write_back();
    void find_trigger_contacts();
    bool may_touch(const Entry& a, const Entry& b) const;
    bool query_sees(const Entry& e, LayerMask mask) const;
    // Where a query along direction ends (unlimited ones stop far away); none for an empty one. Syncs first.
    struct Span {
        Vec3 to;
        float reach;
    };
    std::optional<Span> span_of(Vec3 origin, Vec3 direction, float max_distance);
    Hit make_hit(const Entry& e, Vec3 point, Vec3 normal, float distance) const;
    // The shared triangles of a mesh collider's mesh, built the first time a collider names it; null when the
    // mesh cannot be read.
    const MeshShape* mesh_shape(const Collider& c);

    World* world_;
    std::unique_ptr<Bullet> bullet_;
    std::map<std::string, std::unique_ptr<MeshShape>, std::less<>> mesh_shapes_; // before the entries using them
    const Scene* scene_ = nullptr;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    // Entries sit side by side in the order they were made, which is the order the steps walk them in.
    Pool<Entry> entry_pool_;
    std::unordered_map<Collider*, Entry*> entries_;
    // The same entries in flat lists: all of them (a moved transform anywhere checks them all), the triggers and
    // the dynamic bodies, which every step walks.
    std::vector<Entry*> posed_;
    std::vector<Entry*> triggers_;
    std::vector<Entry*> dynamic_;
    std::uint64_t next_id_ = 1;
    bool rebuild_pending_ = true;            // until the scene's first sync: every collider is new
    std::vector<SceneObject*> restructured_; // the objects whose structure changed, kept for its capacity
    std::uint64_t last_restructured_take_ = 0;
    // Scratch lists kept for their capacity: update_entries()'s sorted objects, and the subtree walks' stack.
    std::vector<const SceneObject*> listed_;
    std::vector<SceneObject*> walk_;
    std::vector<Transform*> moved_; // the watched transforms that moved, kept for its capacity
    std::uint64_t last_moved_take_ = 0;
    std::array<std::uint32_t, 32> layer_matrix_;
    std::set<PairKey> ignored_;
    bool queries_hit_triggers_ = true;
    // Trigger pairs overlapping after the last step, sorted by key; the step's own findings and one trigger's
    // probe results go in the scratch lists, kept for their capacity so that a step allocates nothing.
    std::vector<PairContact> touching_;
    std::vector<PairContact> touching_now_;
    std::vector<const Entry*> probe_hits_;
    std::vector<TriggerEvent> events_;
};

} // namespace fieldops
