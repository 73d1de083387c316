/*
 * A spear that, while falling, keeps its x and z on a chosen enemy's critical hit area and kills
 * the first live enemy it touches. _ready connects the destroy timer's timeout and the spear's
 * body_entered to the bound handlers. _physics_process steers the spear and frees it once it drops
 * below FLOOR_HEIGHT or falls longer than MAX_FALL_SECONDS. Touching the ground ends the fall and
 * starts the destroy timer, whose timeout frees the spear. The target is held by ObjectID, so a
 * freed enemy reads as no target.
 */
#include "assets/combat/falling_spear.h"

#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/string.hpp>

#include "assets/enemies/enemy.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

using namespace godot;

namespace {
// Gives the name a method is bound under, so _bind_methods and the Callables made in _ready use
// the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<FallingSpear, Method>();
}
} // namespace

void FallingSpear::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&FallingSpear::destroy_timer_timeout>()),
                         &FallingSpear::destroy_timer_timeout);
    ClassDB::bind_method(D_METHOD(bound_name<&FallingSpear::on_collision>(), "body"), &FallingSpear::on_collision);
}

void FallingSpear::_enter_tree() {
    // The node name is the id as decimal digits, e.g. id 7 gives "7"; auto_assign_id sets only the
    // id, so its name is applied here.
    set_name(String::num_int64(spear_id));
}

void FallingSpear::_ready() {
    destroy_timer = GDUtil::find_node<Timer>(this, DESTROY_TIMER_NAME);
    if (destroy_timer != nullptr) {
        GDUtil::connect(destroy_timer, "timeout", Callable(this, bound_name<&FallingSpear::destroy_timer_timeout>()),
                        0);
    }
    GDUtil::connect(this, "body_entered", Callable(this, bound_name<&FallingSpear::on_collision>()), 0);
    // Only physics processing drives the spear.
    set_process(false);
    set_process_input(false);
}

void FallingSpear::_physics_process(double delta) {
    if (!falling) {
        return;
    }
    // Counts only falling time; after landing, the destroy timer frees the spear instead.
    fall_seconds += delta;
    if (get_global_position().y < FLOOR_HEIGHT || fall_seconds > MAX_FALL_SECONDS) {
        queue_free();
        return;
    }
    if (const Enemy *enemy = get_target_enemy()) {
        const Vector3 aim = enemy->get_critical_hit_area();
        const Vector3 position = get_global_position();
        // Only x and z follow the aim; y is left as it is here.
        set_global_position(Vector3(aim.x, position.y, aim.z));
    }
}

FallingSpear *FallingSpear::auto_assign_id() {
    // Shared by all spears and never reset, so ids start at 1 and keep rising.
    static std::int64_t s_nextId = 0;
    spear_id = ++s_nextId;
    return this;
}

FallingSpear *FallingSpear::set_spear_id(std::int64_t id) {
    spear_id = id;
    set_name(String::num_int64(id));
    return this;
}

std::int64_t FallingSpear::get_spear_id() const {
    return spear_id;
}

FallingSpear *FallingSpear::set_target_enemy(Enemy *enemy) {
    // An ObjectID rather than a pointer: get_target_enemy looks it up on each call and gets null
    // once the enemy is freed.
    target_enemy = enemy != nullptr ? ObjectID(enemy->get_instance_id()) : ObjectID();
    return this;
}

bool FallingSpear::has_target_enemy() const {
    return get_target_enemy() != nullptr;
}

std::int64_t FallingSpear::get_target_enemy_id() const {
    const Enemy *enemy = get_target_enemy();
    // 0 stands for no target or a freed one.
    return enemy != nullptr ? enemy->get_id() : 0;
}

FallingSpear *FallingSpear::reset_target_enemy() {
    target_enemy = ObjectID();
    return this;
}

bool FallingSpear::is_falling() const {
    return falling;
}

bool FallingSpear::is_hit_ground() const {
    return !falling;
}

bool FallingSpear::has_killed() const {
    return has_hit_enemy;
}

void FallingSpear::on_collision(Node *body) {
    if (body == nullptr) {
        return;
    }
    // The ground is recognised only by its node name.
    if (body->get_name() == StringName(GROUND_NAME)) {
        falling = false;
        if (destroy_timer != nullptr) {
            destroy_timer->start();
        } else {
            // Nothing would ever free it.
            queue_free();
        }
        return;
    }
    Enemy *enemy = Object::cast_to<Enemy>(body);
    // has_hit_enemy limits the spear to one kill.
    if (enemy == nullptr || has_hit_enemy) {
        return;
    }
    // die returns false for an enemy already dead, so such a hit leaves the spear able to kill
    // another.
    if (enemy->die(true)) {
        set_collision_layer(SPENT_COLLISION_LAYER);
        set_collision_mask(SPENT_COLLISION_MASK);
        has_hit_enemy = true;
    }
}

void FallingSpear::destroy_timer_timeout() {
    queue_free();
}

Enemy *FallingSpear::get_target_enemy() const {
    if (target_enemy.is_null()) {
        return nullptr;
    }
    return Object::cast_to<Enemy>(ObjectDB::get_instance(target_enemy));
}
