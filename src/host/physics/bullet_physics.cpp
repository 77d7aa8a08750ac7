#include "host/physics/bullet_physics.hpp"

#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/mesh/mesh_library.hpp"
#include "host/physics/batched_broadphase.hpp"
#include "host/physics/collider.hpp"
#include "host/physics/runtime_mover.hpp"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

namespace fieldops {

namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Rays and sweeps need an end: an unlimited one stops this far away.
constexpr float k_far = 1.0e5f;
// Colliders registered at once from which their order is shuffled; fewer go in scene order.
constexpr std::size_t kShuffledBatch = 256;
constexpr std::uint32_t kShuffleSeed = 12; // any fixed seed: the same level registers the same way every run

// Everything that decides the shape; a change rebuilds the collider.
struct ShapeKey {
    ColliderShape shape;
    Vec3 size;
    float radius;
    float height;
    Vec3 scale;
    bool trigger;
    bool has_body;
    bool kinematic;
    float mass;
    bool gravity;
    bool freeze_rotation;
    std::size_t mesh; // a hash of a mesh shape's mesh name, so that naming another one rebuilds it; else 0
    bool operator==(const ShapeKey&) const = default;
};

bool switched_on(const Body* b) { return b != nullptr && b->enabled(); }

// The key from the collider's fields, the given scale and the fields of b, the Body on the collider's object if
// there is one (it counts only switched on).
ShapeKey key_of(const Collider& c, Vec3 scale, const Body* b) {
    const bool body = switched_on(b);
    return {c.shape,
            c.size,
            c.radius,
            c.height,
            scale,
            c.trigger,
            body,
            body && b->kinematic,
            body ? b->mass : 0.0f,
            body && b->gravity,
            body && b->freezeRotation,
            c.shape == ColliderShape::Mesh ? std::hash<std::string_view>{}(c.mesh.name) : 0};
}

ShapeKey key_of(const Collider& c) {
    return key_of(c, glm::abs(c.transform().lossy_scale()), c.owner().get_component<Body>());
}

bool has_enabled_body(const Collider& c) { return switched_on(c.owner().get_component<Body>()); }

// Calls f(object, collider) for every collider on root and below it, each object's before its children's, in
// their order; stack is the walk's own, kept by the caller for its capacity.
template <class F> void for_each_collider_below(SceneObject& root, std::vector<SceneObject*>& stack, F&& f) {
    stack.assign(1, &root);
    while (!stack.empty()) {
        SceneObject& o = *stack.back();
        stack.pop_back();
        const std::vector<Transform*>& children = o.transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->object());
        for (const auto& component : o.components())
            if (auto* c = dynamic_cast<Collider*>(component.get()); c != nullptr) f(o, *c);
    }
}

// Calls f(collider) for every enabled collider on an active object of the scene that is not a template, in scene
// order.
template <class F> void for_each_enabled_collider(const Scene& scene, F&& f) {
    scene.for_each_in_order([&](SceneObject& o) {
        if (!o.active_in_hierarchy() || o.is_template()) return;
        for (const auto& component : o.components())
            if (auto* c = dynamic_cast<Collider*>(component.get()); c != nullptr && c->enabled()) f(*c);
    });
}

std::unique_ptr<btCollisionShape> make_shape(const ShapeKey& k) {
    const Vec3 s = k.scale;
    switch (k.shape) {
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(k.radius * std::max({s.x, s.y, s.z}));
    case ColliderShape::Capsule: {
        const float r = k.radius * std::max(s.x, s.z);
        const float h = std::max(k.height * s.y, 2.0f * r);
        return std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
    }
    case ColliderShape::Box:
    case ColliderShape::Mesh: break;
    }
    return std::make_unique<btBoxShape>(bt(glm::abs(k.size * s) * 0.5f));
}

// An enabled mover on the collider's object or above it carries the collider along.
bool moved_by_runtime(const Collider& c) {
    for (const SceneObject* o = &c.owner(); o != nullptr; o = o->parent())
        for (const auto& component : o->components())
            if (component->enabled() && dynamic_cast<const RuntimeMover*>(component.get()) != nullptr) return true;
    return false;
}

// Any mover on the collider's object or above it, enabled or not: what an agent or a body carries is never
// level geometry, even while it stands still.
bool carried_by_mover(const Collider& c) {
    for (const SceneObject* o = &c.owner(); o != nullptr; o = o->parent())
        for (const auto& component : o->components())
            if (dynamic_cast<const RuntimeMover*>(component.get()) != nullptr) return true;
    return false;
}

// Bullet's compressed tree numbers triangles in 21 bits; a larger mesh gets the plain one.
constexpr std::size_t kMaxQuantizedTriangles = std::size_t{1} << 21;

} // namespace

struct BulletPhysics::MeshShape {
    std::vector<btVector3> vertices; // every part's, in the mesh's own frame
    std::vector<int> indices;        // into vertices, three per triangle
    btTriangleIndexVertexArray arrays;
    std::unique_ptr<btBvhTriangleMeshShape> triangles;
    std::vector<btVector3> hull; // the corners of the convex hull, for a trigger

    explicit MeshShape(const MeshData& mesh) {
        for (const MeshPart& part : mesh.parts) {
            const int base = static_cast<int>(vertices.size());
            for (const MeshVertex& v : part.vertices) vertices.push_back(bt(v.position));
            for (std::uint32_t i : part.indices) indices.push_back(base + static_cast<int>(i));
        }
        btIndexedMesh indexed;
        indexed.m_numTriangles = static_cast<int>(indices.size() / 3);
        indexed.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        indexed.m_triangleIndexStride = 3 * sizeof(int);
        indexed.m_numVertices = static_cast<int>(vertices.size());
        indexed.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        indexed.m_vertexStride = sizeof(btVector3);
        arrays.addIndexedMesh(indexed, PHY_INTEGER);
        triangles = std::make_unique<btBvhTriangleMeshShape>(&arrays, indices.size() / 3 <= kMaxQuantizedTriangles);
        btConvexHullShape all(&vertices[0].x(), static_cast<int>(vertices.size()), sizeof(btVector3));
        all.optimizeConvexHull();
        hull.assign(all.getUnscaledPoints(), all.getUnscaledPoints() + all.getNumPoints());
    }
};

struct BulletPhysics::Entry {
    // First what every step's field check reads of each entry.
    Collider* collider = nullptr;
    Body* body = nullptr; // set for a dynamic or kinematic body on the collider's own object
    ShapeKey key{};
    const Transform* transform = nullptr; // the collider's, read on every pose check
    SceneObject* body_object = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    const MeshShape* mesh = nullptr; // set when the shape is a mesh's triangles or hull
    bool seen = false;
    std::size_t posed_index = 0; // the entry's places in the lists that hold it
    std::size_t trigger_index = 0;
    std::size_t dynamic_index = 0;
    bool mover = false;          // moved under the runtime: only such colliders enter triggers
    std::uint32_t revision = 0;  // the transform's revision when last placed
    Vec3 written_position{0.0f}; // the pose a dynamic body last wrote, to tell a teleport by game code
    Quat written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 written_velocity{0.0f};
    bool dynamic() const { return body != nullptr && !key.kinematic && key.mass > 0.0f; }
};

namespace {
BulletPhysics::Entry* entry_of(const btCollisionObject* o) {
    return static_cast<BulletPhysics::Entry*>(o->getUserPointer());
}

using EntryList = std::vector<BulletPhysics::Entry*>;
using ListSlot = std::size_t BulletPhysics::Entry::*; // where an entry keeps its place in one list

void join(EntryList& list, BulletPhysics::Entry& e, ListSlot slot) {
    e.*slot = list.size();
    list.push_back(&e);
}

// The last entry takes its place: a teardown forgets every collider, and a list's order means nothing.
void leave(EntryList& list, BulletPhysics::Entry& e, ListSlot slot) {
    BulletPhysics::Entry* last = list.back();
    list[e.*slot] = last;
    last->*slot = e.*slot;
    list.pop_back();
}
} // namespace

struct BulletPhysics::Bullet {
    struct Filter final : btOverlapFilterCallback {
        const BulletPhysics* owner = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            // Bullet's own test first: two objects that no step moves (static, kinematic) need no pair, and a
            // level of many touching static boxes would otherwise keep one for every two of them.
            if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
                (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
                return false;
            const auto* a = entry_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
            const auto* b = entry_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
            return a != nullptr && b != nullptr && owner->may_touch(*a, *b);
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    BatchedBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;

    // Static colliders stay out of the world's list of objects, which every step walks four times (bounds,
    // kinematic state, islands twice): the broadphase alone holds them, and pairs, rays, sweeps and contact
    // tests find them there as before. With the group and mask the world gives a static object.
    void add_static(btCollisionObject& o) {
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        o.setBroadphaseHandle(
            broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, &dispatcher));
    }
    void remove(btCollisionObject& o) {
        if (btRigidBody::upcast(&o) != nullptr) {
            world.removeCollisionObject(&o);
            return;
        }
        // The world would search its whole list for an object that is not in it.
        if (btBroadphaseProxy* p = o.getBroadphaseHandle(); p != nullptr) {
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(p, &dispatcher);
            broadphase.destroyProxy(p, &dispatcher);
            o.setBroadphaseHandle(nullptr);
        }
    }
};

BulletPhysics::BulletPhysics(World& world) : world_(&world), bullet_(std::make_unique<Bullet>()) {
    layer_matrix_.fill(~0u);
    bullet_->filter.owner = this;
    // Trigger pairs get no response and are found by their own contact test after the step; the step need
    // not work out their contacts too.
    bullet_->dispatcher.setNearCallback(
        [](btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (!a->hasContactResponse() || !b->hasContactResponse()) return;
            btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        });
    bullet_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&bullet_->filter);
    bullet_->world.setGravity(bt(gravity_));
    // Static colliders update their bounds when they move; the step only refreshes the moving bodies'.
    bullet_->world.setForceUpdateAllAabbs(false);
}

BulletPhysics::~BulletPhysics() { clear(); }

void BulletPhysics::clear() {
    for (Entry* e : posed_) bullet_->remove(*e->object);
    entries_.clear();
    for (Entry* e : posed_) entry_pool_.release(e);
    entry_pool_.clear(); // the next level's entries fill fresh blocks in the order they are made
    posed_.clear();
    triggers_.clear();
    dynamic_.clear();
    touching_.clear();
    events_.clear();
    rebuild_pending_ = true;
    // Ignored pairs stay: ids are never reused, and a pair may be ignored before the scene is announced.
}

void BulletPhysics::scene_changed() {
    clear();
    scene_ = world_->scene();
    gravity_ = Vec3(0.0f, -9.81f, 0.0f);
    if (scene_ != nullptr) {
        const Json& g = scene_->settings().value("gravity", Json());
        if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number())
            gravity_ = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    }
    bullet_->world.setGravity(bt(gravity_));
}

bool BulletPhysics::may_touch(const Entry& a, const Entry& b) const {
    if (&a == &b) return false;
    if (!layers_collide(a.collider->owner().layer(), b.collider->owner().layer())) return false;
    const auto ia = a.collider->physics_id_, ib = b.collider->physics_id_;
    return !ignored_.contains({std::min(ia, ib), std::max(ia, ib)});
}

void BulletPhysics::set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (collide) {
        layer_matrix_[a] |= 1u << b;
        layer_matrix_[b] |= 1u << a;
    } else {
        layer_matrix_[a] &= ~(1u << b);
        layer_matrix_[b] &= ~(1u << a);
    }
    // Pairs already found by the broadphase keep colliding unless flushed.
    for (Entry* e : posed_) bullet_->world.refreshBroadphaseProxy(e->object.get());
}

bool BulletPhysics::layers_collide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layer_matrix_[a] >> b & 1u) != 0;
}

void BulletPhysics::ignore_collision(Collider& a, Collider& b, bool ignore) {
    // Ids are handed out here too, so a pair can be ignored before its first step.
    for (Collider* c : {&a, &b})
        if (c->physics_id_ == 0) c->physics_id_ = next_id_++;
    const PairKey k{std::min(a.physics_id_, b.physics_id_), std::max(a.physics_id_, b.physics_id_)};
    if (ignore) ignored_.insert(k);
    else ignored_.erase(k);
    for (Collider* c : {&a, &b})
        if (auto it = entries_.find(c); it != entries_.end())
            bullet_->world.refreshBroadphaseProxy(it->second->object.get());
}

void BulletPhysics::create_entry(Collider& c) {
    if (c.physics_id_ == 0) c.physics_id_ = next_id_++;
    Entry* e = entry_pool_.make();
    e->seen = true; // by the walk that made it, if one did
    e->collider = &c;
    e->transform = &c.transform();
    Body* own_body = c.owner().get_component<Body>();
    e->key = key_of(c, glm::abs(c.transform().lossy_scale()), own_body);
    if (e->key.shape == ColliderShape::Mesh && !e->key.has_body) e->mesh = mesh_shape(c);
    if (e->mesh != nullptr && e->key.trigger && e->mesh->hull.empty()) e->mesh = nullptr; // all its points one
    if (e->mesh == nullptr) {
        e->shape = make_shape(e->key);
    } else if (e->key.trigger) {
        auto hull = std::make_unique<btConvexHullShape>(&e->mesh->hull[0].x(), static_cast<int>(e->mesh->hull.size()),
                                                        sizeof(btVector3));
        hull->setLocalScaling(bt(e->key.scale));
        e->shape = std::move(hull);
    } else {
        e->shape = std::make_unique<btScaledBvhTriangleMeshShape>(e->mesh->triangles.get(), bt(e->key.scale));
    }
    if (e->key.has_body) e->body = own_body;
    if (const Body* b = e->key.has_body ? own_body : c.owner().get_component_in_parent<Body>(); switched_on(b))
        e->body_object = &b->owner();
    e->mover = moved_by_runtime(c);

    if (e->body != nullptr) {
        const float mass = e->dynamic() ? e->key.mass : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) e->shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e->shape.get(), inertia);
        auto rb = std::make_unique<btRigidBody>(info);
        if (!e->dynamic()) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
        }
        e->object = std::move(rb);
    } else {
        e->object = std::make_unique<btCollisionObject>();
        e->object->setCollisionShape(e->shape.get());
        e->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Asleep, as no step moves it: a body that falls asleep on it is then no longer tested against it every
        // step. place() refreshes the bounds of one that is moved.
        e->object->setActivationState(ISLAND_SLEEPING);
    }
    if (c.trigger)
        e->object->setCollisionFlags(e->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    e->object->setUserPointer(e);
    place(*e);
    c.transform().watch(); // its moves come to sync() from the world's list

    if (auto* rb = btRigidBody::upcast(e->object.get()); rb != nullptr) {
        bullet_->world.addRigidBody(rb);
        if (e->dynamic()) {
            const Body& b = *e->body;
            if (!b.gravity) {
                rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                rb->setGravity(btVector3(0, 0, 0));
            }
            if (b.freezeRotation) rb->setAngularFactor(0.0f);
            rb->setLinearVelocity(bt(b.velocity));
            e->written_velocity = b.velocity;
            rb->setActivationState(DISABLE_DEACTIVATION);
        }
    } else {
        bullet_->add_static(*e->object);
    }
    join(posed_, *e, &Entry::posed_index);
    if (e->key.trigger) join(triggers_, *e, &Entry::trigger_index);
    if (e->dynamic()) join(dynamic_, *e, &Entry::dynamic_index);
    entries_[&c] = e;
}

const BulletPhysics::MeshShape* BulletPhysics::mesh_shape(const Collider& c) {
    if (c.mesh.empty()) return nullptr;
    if (const auto it = mesh_shapes_.find(c.mesh.name); it != mesh_shapes_.end()) return it->second.get();
    std::unique_ptr<MeshShape>& slot = mesh_shapes_[c.mesh.name];
    const MeshData* data = MeshLibrary::of(*world_).mesh(c.mesh.name, world_->log());
    const bool triangles = data != nullptr && std::any_of(data->parts.begin(), data->parts.end(),
                                                          [](const MeshPart& p) { return !p.indices.empty(); });
    if (triangles) slot = std::make_unique<MeshShape>(*data);
    return slot.get();
}

// The object's pose, with the collider's centre offset (scaled and rotated with it).
void BulletPhysics::place(Entry& e) {
    const Transform& t = e.collider->transform();
    const Vec3 p = t.position(), r_center = t.rotation() * (e.collider->center * t.lossy_scale());
    const Quat r = t.rotation();
    const btTransform pose(bt(r), bt(p + r_center));
    e.object->setWorldTransform(pose);
    e.revision = t.revision();
    if (e.object->getBroadphaseHandle() != nullptr) bullet_->world.updateSingleAabb(e.object.get());
    if (auto* rb = btRigidBody::upcast(e.object.get()); rb != nullptr) {
        rb->setInterpolationWorldTransform(pose);
        if (e.dynamic()) {
            e.written_position = p;
            e.written_rotation = r;
        }
    }
}

void BulletPhysics::remove_entry(Collider* c) {
    const auto it = entries_.find(c);
    if (it == entries_.end()) return;
    Entry& e = *it->second;
    bullet_->remove(*e.object);
    leave(posed_, e, &Entry::posed_index);
    if (e.key.trigger) leave(triggers_, e, &Entry::trigger_index);
    if (e.dynamic()) leave(dynamic_, e, &Entry::dynamic_index);
    entries_.erase(it);
    entry_pool_.release(&e);
}

void BulletPhysics::sync(bool check_fields) {
    if (world_->scene() != scene_) scene_changed();
    if (scene_ == nullptr) return;
    // The objects whose structure changed, or the whole scene when it is new here or another took the reports.
    const std::uint64_t take = world_->take_restructured_objects(restructured_);
    const bool whole_scene = rebuild_pending_ || take != last_restructured_take_ + 1;
    last_restructured_take_ = take;
    rebuild_pending_ = false;
    if (whole_scene) {
        rebuild_entries();
    } else if (!restructured_.empty()) {
        update_entries();
    }
    if (check_fields && !whole_scene) {
        std::vector<Collider*> reshaped;
        for (Entry* e : posed_) {
            // Scale comes with the pose, and a body's coming or going with the structure: only fields are new.
            if (!(e->key == key_of(*e->collider, e->key.scale, e->body))) {
                reshaped.push_back(e->collider);
                continue;
            }
            // Game code may set a dynamic body's velocity field between steps.
            if (e->dynamic() && e->body->velocity != e->written_velocity)
                btRigidBody::upcast(e->object.get())->setLinearVelocity(bt(e->body->velocity));
        }
        for (Collider* c : reshaped) recreate_entry(*c);
    }
    // The colliders whose transforms moved: those the world reports, or all of them when another took reports.
    const std::uint64_t moved_take = world_->take_moved_transforms(moved_);
    const bool missed_reports = moved_take != last_moved_take_ + 1;
    last_moved_take_ = moved_take;
    std::vector<Collider*> reshaped; // not while walking the entries: recreating one changes them
    const auto check_pose = [&](Entry& e) {
        if (e.transform->revision() == e.revision) return;
        if (!(e.key == key_of(*e.collider))) { // a scale change reshapes
            reshaped.push_back(e.collider);
            return;
        }
        follow(e);
    };
    if (missed_reports) {
        for (Entry* e : posed_) check_pose(*e);
    } else {
        for (Transform* t : moved_)
            for (const auto& component : t->object().components())
                if (auto* c = dynamic_cast<Collider*>(component.get()); c != nullptr)
                    if (const auto it = entries_.find(c); it != entries_.end()) check_pose(*it->second);
    }
    for (Collider* c : reshaped) recreate_entry(*c);
}

// Walks the scene for colliders that appeared, changed or went away.
void BulletPhysics::rebuild_entries() {
    if (entries_.empty()) return register_level();
    for (Entry* e : posed_) e->seen = false;
    std::vector<Collider*> fresh; // none of them in entries_
    for_each_enabled_collider(*scene_, [&](Collider& c) { look_again(c, true, fresh); });
    register_fresh(fresh);
    std::vector<Collider*> gone;
    for (Entry* e : posed_)
        if (!e->seen) gone.push_back(e->collider);
    for (Collider* c : gone) remove_entry(c);
}

// A whole level at once, in one walk, with ids in the order the colliders are met. Its static colliders go into
// the broadphase as one batch, whose tree is built in one pass, each as the walk meets it, while its object is
// still in the cache; the moving ones go in after the batch and search it for what they overlap. A broadphase
// that holds something already takes no batch: then every collider goes in on its own, as the moving ones do.
void BulletPhysics::register_level() {
    const std::size_t expected = scene_->objects().size(); // about one collider to an object in a large level
    const bool batch = bullet_->broadphase.begin_fixed_batch(expected);
    std::vector<Collider*> moving;
    entries_.reserve(expected);
    for_each_enabled_collider(*scene_, [&](Collider& c) {
        if (c.physics_id_ == 0) c.physics_id_ = next_id_++;
        if (batch && !has_enabled_body(c)) create_entry(c);
        else moving.push_back(&c);
    });
    bullet_->broadphase.end_fixed_batch();
    register_fresh(moving);
}

// Looks again at the colliders in the subtrees of the objects whose structure changed: there colliders may
// have appeared, changed or gone, and a body or a mover above them may have come, gone or been switched.
void BulletPhysics::update_entries() {
    // In the order they changed, which is the order new colliders are met in; sorted, to find a listed ancestor.
    listed_.assign(restructured_.begin(), restructured_.end());
    std::sort(listed_.begin(), listed_.end());
    const auto listed = [&](const SceneObject* o) { return std::binary_search(listed_.begin(), listed_.end(), o); };
    std::vector<Collider*> fresh;
    for (SceneObject* root : restructured_) {
        if (&root->scene() != scene_) continue;
        // A subtree under another listed object is walked with that one.
        bool nested = false;
        for (const SceneObject* p = root->parent(); p != nullptr && !nested; p = p->parent()) nested = listed(p);
        if (nested) continue;
        for_each_collider_below(*root, walk_, [&](const SceneObject& o, Collider& c) {
            look_again(c, o.active_in_hierarchy() && !o.is_template() && c.enabled(), fresh);
        });
    }
    register_fresh(fresh);
}

// One collider a walk meets; wanted when it is enabled on an active object. A new one joins fresh, one whose
// shape changed goes and joins fresh, and one that stays takes in the body and the mover above it.
void BulletPhysics::look_again(Collider& c, bool wanted, std::vector<Collider*>& fresh) {
    const auto it = entries_.find(&c);
    if (it == entries_.end()) {
        if (wanted) fresh.push_back(&c);
        return;
    }
    if (!wanted) {
        remove_entry(&c);
        return;
    }
    if (!(it->second->key == key_of(c))) {
        remove_entry(&c); // made again with the other fresh ones
        fresh.push_back(&c);
        return;
    }
    Entry& e = *it->second;
    // The owning body may have changed with the hierarchy.
    const Body* b = c.owner().get_component_in_parent<Body>();
    e.body_object = switched_on(b) ? &b->owner() : nullptr;
    e.mover = moved_by_runtime(c); // a mover on it or above it came, went or was switched
    if (e.dynamic() && e.body->velocity != e.written_velocity)
        btRigidBody::upcast(e.object.get())->setLinearVelocity(bt(e.body->velocity));
    e.seen = true;
}

// Registers colliders none of which is in entries_, with ids in the order they were met.
void BulletPhysics::register_fresh(std::vector<Collider*>& fresh) {
    for (Collider* c : fresh)
        if (c->physics_id_ == 0) c->physics_id_ = next_id_++;
    // Bullet's tree grows one leaf at a time and turns into a long chain when a level's many colliders come to
    // it in the order they were laid out, row by row, so that every later one costs the length of the chain. A
    // large batch of those goes in shuffled.
    if (fresh.size() >= kShuffledBatch) std::shuffle(fresh.begin(), fresh.end(), std::minstd_rand(kShuffleSeed));
    // Grown only when it must: each growth walks every entry, which a large level has out of the cache.
    if (const std::size_t needed = entries_.size() + fresh.size();
        static_cast<float>(needed) > entries_.max_load_factor() * static_cast<float>(entries_.bucket_count()))
        entries_.reserve(needed);
    for (Collider* c : fresh) create_entry(*c);
}

// A moved transform: a dynamic body owns its pose unless game code moved the object since the last write.
void BulletPhysics::follow(Entry& e) {
    const Transform& t = e.collider->transform();
    if (!e.dynamic() || t.position() != e.written_position || t.rotation() != e.written_rotation) place(e);
    e.revision = t.revision();
}

void BulletPhysics::recreate_entry(Collider& c) {
    remove_entry(&c);
    create_entry(c);
}

void BulletPhysics::write_back() {
    for (Entry* e : dynamic_) {
        Collider* c = e->collider;
        auto* rb = btRigidBody::upcast(e->object.get());
        const btTransform& pose = rb->getWorldTransform();
        const Quat r = quat(pose.getRotation());
        Transform& t = c->transform();
        const Vec3 offset = r * (c->center * t.lossy_scale());
        t.set_position_and_rotation(vec(pose.getOrigin()) - offset, r);
        e->written_position = t.position();
        e->written_rotation = t.rotation();
        e->revision = t.revision();
        e->body->velocity = vec(rb->getLinearVelocity());
        e->written_velocity = e->body->velocity;
    }
}

void BulletPhysics::find_trigger_contacts() {
    struct Probe final : btCollisionWorld::ContactResultCallback {
        const BulletPhysics* owner;
        const Entry* self;
        std::vector<const Entry*>* touching;
        // Two colliders that nothing moves never enter each other: a zone touching the floor, or a zone in a zone.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* other = entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return other != nullptr && (self->mover || other->mover) && owner->may_touch(*self, *other);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // Reported points within the margin do not count: the shapes must really overlap.
            if (cp.getDistance() > 0.0f) return 0;
            const Entry* ea = entry_of(a->getCollisionObject());
            const Entry* eb = entry_of(b->getCollisionObject());
            touching->push_back(ea == self ? eb : ea);
            return 0;
        }
    };
    const auto by_key = [](const PairContact& x, const PairContact& y) { return x.key < y.key; };
    const auto same_key = [](const PairContact& x, const PairContact& y) { return x.key == y.key; };

    // Two triggers that touch are found from both sides: each pair once, in key order.
    touching_now_.clear();
    for (Entry* e : triggers_) {
        Collider* c = e->collider;
        probe_hits_.clear();
        Probe probe;
        probe.owner = this;
        probe.self = e;
        probe.touching = &probe_hits_;
        bullet_->world.contactTest(e->object.get(), probe);
        for (const Entry* other : probe_hits_) {
            Collider* a = c;
            Collider* b = other->collider;
            if (a->physics_id_ > b->physics_id_) std::swap(a, b);
            touching_now_.push_back({PairKey{a->physics_id_, b->physics_id_}, Contact{a, b}});
        }
    }
    std::sort(touching_now_.begin(), touching_now_.end(), by_key);
    touching_now_.erase(std::unique(touching_now_.begin(), touching_now_.end(), same_key), touching_now_.end());

    auto deliver = [&](TriggerPhase phase, const Contact& k) {
        events_.push_back({phase, &k.a->owner(), k.b});
        events_.push_back({phase, &k.b->owner(), k.a});
    };
    // One pass over both sorted lists keeps the order by pair, whatever the phase.
    auto i = touching_.begin();
    auto j = touching_now_.begin();
    while (i != touching_.end() || j != touching_now_.end()) {
        if (j == touching_now_.end() || (i != touching_.end() && i->key < j->key)) {
            deliver(TriggerPhase::Exit, i->contact);
            ++i;
        } else if (i == touching_.end() || j->key < i->key) {
            // The step a pair starts touching is also a step it is inside: a player walking in with "Use"
            // held acts in that step.
            deliver(TriggerPhase::Enter, j->contact);
            deliver(TriggerPhase::Stay, j->contact);
            ++j;
        } else {
            deliver(TriggerPhase::Stay, j->contact);
            ++i;
            ++j;
        }
    }
    touching_.swap(touching_now_);
}

void BulletPhysics::step(float dt) {
    sync(true);
    bullet_->world.stepSimulation(dt, 0);
    write_back();
    find_trigger_contacts();
}

void BulletPhysics::take_trigger_events(std::vector<TriggerEvent>& out) {
    out.insert(out.end(), events_.begin(), events_.end());
    events_.clear();
}

void BulletPhysics::forget(SceneObject& object) {
    std::erase_if(touching_, [&](const PairContact& p) {
        return &p.contact.a->owner() == &object || &p.contact.b->owner() == &object;
    });
    std::erase_if(events_,
                  [&](const TriggerEvent& e) { return e.receiver == &object || &e.other->owner() == &object; });
    for (Collider* c : object.get_components<Collider>()) remove_entry(c);
    // Only a body's object carries other colliders, and only those below it; a scene's teardown forgets
    // thousands of objects. One moved out from under it since the last sync is looked at again at the next.
    if (object.get_component<Body>() == nullptr) return;
    for_each_collider_below(object, walk_, [&](const SceneObject&, Collider& c) {
        if (const auto it = entries_.find(&c); it != entries_.end() && it->second->body_object == &object)
            it->second->body_object = nullptr;
    });
}

bool BulletPhysics::query_sees(const Entry& e, LayerMask mask) const {
    return mask.contains(e.collider->owner().layer()) && (queries_hit_triggers_ || !e.collider->trigger);
}

Hit BulletPhysics::make_hit(const Entry& e, Vec3 point, Vec3 normal, float distance) const {
    return {e.collider, &e.collider->owner(), e.body_object, point, normal, distance};
}

std::optional<BulletPhysics::Span> BulletPhysics::span_of(Vec3 origin, Vec3 direction, float max_distance) {
    const float len = glm::length(direction);
    if (len <= 0.0f || !(max_distance > 0.0f)) return std::nullopt;
    sync();
    const float reach = std::min(max_distance, k_far);
    return Span{origin + direction / len * reach, reach};
}

template <class Base> struct BulletPhysics::MaskedQuery final : Base {
    using Base::Base;
    const BulletPhysics* owner = nullptr;
    LayerMask mask;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* e = entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return e != nullptr && owner->query_sees(*e, mask);
    }
};

std::vector<Hit> BulletPhysics::raycast_all(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask) {
    std::vector<Hit> hits;
    const std::optional<Span> span = span_of(origin, direction, max_distance);
    if (!span) return hits;
    MaskedQuery<btCollisionWorld::AllHitsRayResultCallback> ray(bt(origin), bt(span->to));
    ray.owner = this;
    ray.mask = mask;
    bullet_->world.rayTest(bt(origin), bt(span->to), ray);
    for (int k = 0; k < ray.m_collisionObjects.size(); ++k)
        hits.push_back(make_hit(*entry_of(ray.m_collisionObjects[k]), vec(ray.m_hitPointWorld[k]),
                                vec(ray.m_hitNormalWorld[k]), ray.m_hitFractions[k] * span->reach));
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    return hits;
}

// Bullet reports hits in no particular order: each goes into its place in the buffer as it comes, after any
// as near, so the buffer holds what raycast_all's sorted list starts with.
struct BulletPhysics::NearestHits : btCollisionWorld::RayResultCallback {
    NearestHits(const BulletPhysics& physics, btVector3 from, btVector3 to, float reach, std::span<Hit> out)
        : physics(&physics), from(from), to(to), reach(reach), out(out) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world_space) override {
        m_collisionObject = r.m_collisionObject;
        const btVector3 normal = normal_in_world_space
                                     ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 point;
        point.setInterpolate3(from, to, r.m_hitFraction);
        const Hit hit =
            physics->make_hit(*entry_of(r.m_collisionObject), vec(point), vec(normal), r.m_hitFraction * reach);
        const auto end = out.begin() + static_cast<std::ptrdiff_t>(count);
        const auto place =
            std::upper_bound(out.begin(), end, hit, [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
        if (place == out.end()) return m_closestHitFraction; // farther than every hit the buffer holds
        if (count < out.size()) ++count;
        std::move_backward(place, out.begin() + static_cast<std::ptrdiff_t>(count) - 1,
                           out.begin() + static_cast<std::ptrdiff_t>(count));
        *place = hit;
        return m_closestHitFraction; // 1: the ray goes on to its end
    }

    const BulletPhysics* physics;
    btVector3 from;
    btVector3 to;
    float reach;
    std::span<Hit> out;
    std::size_t count = 0;
};

std::size_t BulletPhysics::raycast_all(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
                                       std::span<Hit> hits) {
    const std::optional<Span> span = span_of(origin, direction, max_distance);
    if (!span || hits.empty()) return 0;
    MaskedQuery<NearestHits> ray(*this, bt(origin), bt(span->to), span->reach, hits);
    ray.owner = this;
    ray.mask = mask;
    bullet_->world.rayTest(bt(origin), bt(span->to), ray);
    return ray.count;
}

std::optional<Hit> BulletPhysics::raycast(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask) {
    const std::optional<Span> span = span_of(origin, direction, max_distance);
    if (!span) return std::nullopt;
    MaskedQuery<btCollisionWorld::ClosestRayResultCallback> ray(bt(origin), bt(span->to));
    ray.owner = this;
    ray.mask = mask;
    bullet_->world.rayTest(bt(origin), bt(span->to), ray);
    if (!ray.hasHit()) return std::nullopt;
    return make_hit(*entry_of(ray.m_collisionObject), vec(ray.m_hitPointWorld), vec(ray.m_hitNormalWorld),
                    ray.m_closestHitFraction * span->reach);
}

std::optional<Hit> BulletPhysics::linecast(Vec3 from, Vec3 to, LayerMask mask) {
    const float len = glm::length(to - from);
    if (len <= 0.0f) return std::nullopt;
    return raycast(from, to - from, len, mask);
}

std::optional<Hit> BulletPhysics::spherecast(Vec3 origin, float radius, Vec3 direction, float max_distance,
                                             LayerMask mask) {
    if (!(radius > 0.0f)) return std::nullopt;
    const std::optional<Span> span = span_of(origin, direction, max_distance);
    if (!span) return std::nullopt;
    const Vec3 to = span->to;
    MaskedQuery<btCollisionWorld::ClosestConvexResultCallback> sweep(bt(origin), bt(to));
    sweep.owner = this;
    sweep.mask = mask;
    btSphereShape ball(radius);
    const btTransform from_pose(btQuaternion::getIdentity(), bt(origin)), to_pose(btQuaternion::getIdentity(), bt(to));
    bullet_->world.convexSweepTest(&ball, from_pose, to_pose, sweep);
    if (!sweep.hasHit()) return std::nullopt;
    return make_hit(*entry_of(sweep.m_hitCollisionObject), vec(sweep.m_hitPointWorld), vec(sweep.m_hitNormalWorld),
                    sweep.m_closestHitFraction * span->reach);
}

struct BulletPhysics::MoverFilter {
    const BulletPhysics* physics = nullptr;
    const SceneObject* mover = nullptr;

    bool blocks(const Entry& e) const {
        const Collider& c = *e.collider;
        if (c.trigger || c.transform().is_child_of(mover->transform())) return false;
        if (!physics->layers_collide(mover->layer(), c.owner().layer())) return false;
        if (physics->ignored_.empty()) return true;
        // The pairs the mover's own colliders ignore, read from the mover itself: a move every frame lists nothing.
        for (const auto& own : mover->components()) {
            const auto* m = dynamic_cast<const Collider*>(own.get());
            if (m == nullptr) continue;
            const std::uint64_t id = m->physics_id_;
            if (physics->ignored_.contains({std::min(id, c.physics_id_), std::max(id, c.physics_id_)})) return false;
        }
        return true;
    }
};

namespace {

// The capsule shape of a character, upright; a height below two radii makes a ball.
btCapsuleShape capsule_shape(const Capsule& c) {
    const float r = std::max(c.radius, 1e-3f);
    return {r, std::max(c.height - 2.0f * r, 0.0f)};
}

} // namespace

std::optional<Hit> BulletPhysics::sweep_capsule(const SceneObject& mover, const Capsule& capsule, Vec3 motion) {
    const float len = glm::length(motion);
    if (!(len > 0.0f)) return std::nullopt;
    sync();
    MoverFilter filter{this, &mover};

    // A surface the capsule touches while moving away from (or along) it does not stop it.
    struct Sweep final : btCollisionWorld::ClosestConvexResultCallback {
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        const MoverFilter* filter = nullptr;
        btVector3 motion;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* e = entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return e != nullptr && filter->blocks(*e);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
            const btVector3 n = normal_in_world
                                    ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(motion) >= 0.0f) return 1.0f;
            return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
        }
    };
    const btVector3 from = bt(capsule.center), to = bt(capsule.center + motion);
    Sweep sweep(from, to);
    sweep.filter = &filter;
    sweep.motion = bt(motion);
    const btCapsuleShape shape = capsule_shape(capsule);
    bullet_->world.convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), from),
                                   btTransform(btQuaternion::getIdentity(), to), sweep);
    if (!sweep.hasHit()) return std::nullopt;
    return make_hit(*entry_of(sweep.m_hitCollisionObject), vec(sweep.m_hitPointWorld),
                    glm::normalize(vec(sweep.m_hitNormalWorld)), sweep.m_closestHitFraction * len);
}

Vec3 BulletPhysics::capsule_push_out(const SceneObject& mover, const Capsule& capsule) {
    sync();
    MoverFilter filter{this, &mover};

    // The deepest overlap, as the move that ends it.
    struct Deepest final : btCollisionWorld::ContactResultCallback {
        const MoverFilter* filter = nullptr;
        const btCollisionObject* self = nullptr;
        btVector3 push{0, 0, 0};
        btScalar depth = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* e = entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return e != nullptr && filter->blocks(*e);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            const btScalar d = -cp.getDistance();
            if (d <= depth) return 0;
            depth = d;
            // The normal points from the other object toward the first one.
            push = (a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * d;
            return 0;
        }
    };

    btCapsuleShape shape = capsule_shape(capsule);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    Vec3 total{0.0f};
    // A few rounds: leaving one overlap may run into another (a corner).
    for (int round = 0; round < 4; ++round) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(capsule.center + total)));
        Deepest deepest;
        deepest.filter = &filter;
        deepest.self = &probe;
        bullet_->world.contactTest(&probe, deepest);
        if (deepest.depth <= 0.0f) break;
        total += vec(deepest.push);
    }
    return total;
}

std::vector<Triangle> BulletPhysics::static_triangles() {
    sync();
    std::vector<Triangle> out;
    // In scene order, so that the soup (and a mesh built from it) is the same on every run.
    std::vector<const Entry*> statics;
    for (const Entry* e : posed_)
        if (e->body_object == nullptr && !e->collider->trigger && !carried_by_mover(*e->collider)) statics.push_back(e);
    std::sort(statics.begin(), statics.end(),
              [](const Entry* a, const Entry* b) { return a->collider->physics_id_ < b->collider->physics_id_; });
    for (const Entry* e : statics) {
        if (e->mesh != nullptr) {
            const btTransform& pose = e->object->getWorldTransform();
            const btVector3 scale = bt(e->key.scale);
            const std::vector<btVector3>& v = e->mesh->vertices;
            const std::vector<int>& index = e->mesh->indices;
            for (std::size_t i = 0; i + 2 < index.size(); i += 3)
                out.push_back({vec(pose * (v[index[i]] * scale)), vec(pose * (v[index[i + 1]] * scale)),
                               vec(pose * (v[index[i + 2]] * scale))});
            continue;
        }
        btShapeHull hull(static_cast<const btConvexShape*>(e->shape.get()));
        if (!hull.buildHull(0.0f)) continue;
        const btTransform& pose = e->object->getWorldTransform();
        const btVector3* v = hull.getVertexPointer();
        const unsigned int* index = hull.getIndexPointer();
        for (int i = 0; i + 2 < hull.numIndices(); i += 3)
            out.push_back({vec(pose * v[index[i]]), vec(pose * v[index[i + 1]]), vec(pose * v[index[i + 2]])});
    }
    return out;
}

} // namespace fieldops
