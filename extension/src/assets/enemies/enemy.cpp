/*
 * A character body that chases a target player, plays move, attack and death animations, and dies
 * once. On the lobby owner, or without session data, an enemy steers straight at its target; on
 * other peers it follows a remote position set from outside, snapping to it when too far and
 * speeding up with the gap otherwise. die disables collisions, switches to death_velocity, starts
 * the one-shot death timer and, when broadcasting, hands an EnemyDied event to broadcast_event and
 * shows a damage number. The timer's tick hides the enemy, emits the global enemy-died signal and
 * frees it. Outside the editor each enemy registers with the game sync coordinator on entering the
 * tree and unregisters on leaving.
 */
#include "assets/enemies/enemy.h"

#include "assets/characters/roman_soldier.h"
#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "control/damage_indicator.h"
#include "multiplayer/events/enemy_died.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"
#include "util/random_util.h"

#include <godot_cpp/classes/animation.hpp>
#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <spdlog/spdlog.h>

#include <cmath>

using namespace godot;

namespace {

// Gives the name a method is bound under, so the death timer's Callable matches the name bound in
// _bind_methods.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<Enemy, Method>();
}

const Vector3 UP(0, 1, 0);

// Decoration only: every hit kills.
constexpr std::int32_t MIN_SHOWN_DAMAGE = 1;
constexpr std::int32_t MAX_SHOWN_DAMAGE = 300;
// From one degree up to a whole turn, in radians.
constexpr float MIN_TRAVEL_ANGLE = 0.017453292F;
constexpr float MAX_TRAVEL_ANGLE = 6.2831855F;

} // namespace

void Enemy::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&Enemy::on_death_timer_tick>()), &Enemy::on_death_timer_tick);
    ClassDB::bind_method(D_METHOD("set_enemy_type", "type"), &Enemy::set_enemy_type);
    ClassDB::bind_method(D_METHOD("get_enemy_type"), &Enemy::get_enemy_type);
    ClassDB::bind_method(D_METHOD("set_death_velocity", "velocity"), &Enemy::set_death_velocity);
    ClassDB::bind_method(D_METHOD("get_death_velocity"), &Enemy::get_death_velocity);
    ClassDB::bind_method(D_METHOD("set_animation_player_path", "path"), &Enemy::set_animation_player_path);
    ClassDB::bind_method(D_METHOD("get_animation_player_path"), &Enemy::get_animation_player_path);

    // The enum hint maps the inspector's names onto the stored integer type, e.g. TROLL stores 2.
    ADD_PROPERTY(PropertyInfo(Variant::INT, "Type Id", PROPERTY_HINT_ENUM, "BALLOCTOPUS:0,SHADOW_BAT:1,TROLL:2"),
                 "set_enemy_type", "get_enemy_type");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "Death velocity", PROPERTY_HINT_TYPE_STRING,
                              "The velocity of the enemy after it dies"),
                 "set_death_velocity", "get_death_velocity");
    ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "Animation Player Path", PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE,
                              "Path to the Animation Player"),
                 "set_animation_player_path", "get_animation_player_path");
}

Enemy::Enemy() = default;

Enemy::Enemy(std::uint32_t type) : enemy_type(type) {}

Enemy::~Enemy() = default;

// The indicator scene is loaded on every tree entry, coming from the cache after the first time,
// and released again in _exit_tree.
void Enemy::_enter_tree() {
    if (!GDUtil::is_editor_mode()) {
        register_with_coordinator();
    }
    damage_indicator_scene =
        ResourceLoader::get_singleton()->load(DamageIndicator::SCENE_PATH, "", ResourceLoader::CACHE_MODE_REUSE);
}

void Enemy::register_with_coordinator() {
    game_sync_coordinator = Object::cast_to<GameSyncCoordinator>(get_node_or_null(GameSyncCoordinator::NODE_PATH));
    if (game_sync_coordinator == nullptr) {
        // game_sync_coordinator stays null here, so _exit_tree skips unregistering.
        SPDLOG_ERROR("Enemy {} found no {}: its death is not announced", id, GameSyncCoordinator::NODE_PATH);
        return;
    }
    // Only for the gateway: the enemy monitor sends every enemy's state.
    game_sync_coordinator->register_sync(this);
}

void Enemy::_ready() {
    // Children are found first: the death timer's wait time depends on the AnimationPlayer found
    // here.
    find_children();
    configure_death_timer();
    if (GDUtil::is_editor_mode()) {
        follows_remote_state = false;
        return;
    }
    signal_carrier = Object::cast_to<GlobalSignalCarrier>(get_node_or_null(GlobalSignalCarrier::NODE_PATH));
    game_session_data = Object::cast_to<GameSessionData>(get_node_or_null(GameSessionData::NODE_PATH));
    // Without session data the enemy acts as its own authority; only a peer that is not the lobby
    // owner follows remote state.
    follows_remote_state = game_session_data != nullptr && !game_session_data->is_lobby_owner();
}

void Enemy::find_children() {
    const NodePath player_path =
        animation_player_path.is_empty() ? NodePath(DEFAULT_ANIMATION_PLAYER_NAME) : animation_player_path;
    animation_player = Object::cast_to<AnimationPlayer>(get_node_or_null(player_path));
    if (animation_player == nullptr) {
        SPDLOG_ERROR("Enemy {} found no AnimationPlayer at {}: it plays no animation",
                     GDStringUtil::to_string(get_name()), GDStringUtil::to_string(String(player_path)));
    }
    // Optional: spears aim at the enemy's own position without it.
    critical_hit_area = Object::cast_to<Node3D>(get_node_or_null(NodePath(CRITICAL_HIT_AREA_NAME)));
    death_timer = Object::cast_to<Timer>(get_node_or_null(NodePath(DEATH_TIMER_NAME)));
}

void Enemy::configure_death_timer() {
    if (death_timer == nullptr) {
        SPDLOG_ERROR("Enemy {} found no Timer at {}: it makes its own", GDStringUtil::to_string(get_name()),
                     DEATH_TIMER_NAME);
        // The timer made here is added as a child, so it is freed with the enemy.
        death_timer = memnew(Timer);
        death_timer->set_name(DEATH_TIMER_NAME);
        add_child(death_timer);
    }
    const Callable tick(this, bound_name<&Enemy::on_death_timer_tick>());
    if (!GDUtil::connect(death_timer, "timeout", tick, 0)) {
        // If the connection fails the timer is left without one-shot mode or a wait time.
        return;
    }
    death_timer->set_one_shot(true);
    death_timer->set_wait_time(death_wait_seconds());
}

double Enemy::death_wait_seconds() const {
    // Example: a death animation 1.5 s long gives 1.5; a missing animation, or a length of 0,
    // negative, infinite or NaN, gives FALLBACK_DEATH_WAIT_SECONDS.
    if (animation_player == nullptr || !animation_player->has_animation(DEATH_ANIMATION)) {
        return FALLBACK_DEATH_WAIT_SECONDS;
    }
    const Ref<Animation> death = animation_player->get_animation(DEATH_ANIMATION);
    const double length = death.is_valid() ? death->get_length() : 0.0;
    if (!std::isfinite(length) || length <= 0.0) {
        return FALLBACK_DEATH_WAIT_SECONDS;
    }
    return length;
}

void Enemy::_process(double) {
    if (GDUtil::is_editor_mode() || animation_player == nullptr) {
        return;
    }
    // "Move" resumes whenever nothing plays, so after "Attack" too.
    if (!animation_player->is_playing() && animation_player->has_animation(MOVE_ANIMATION)) {
        animation_player->play(MOVE_ANIMATION, -1, 1.0F, false);
    }
}

void Enemy::_physics_process(double) {
    if (target_player == nullptr) {
        // Without a target even a dead enemy stands still: death_velocity applies only while a
        // target is set.
        set_velocity(Vector3());
        move_and_slide();
        return;
    }
    // Dead enemies keep this death_velocity; the branches below replace it only while alive.
    Vector3 steering = death_velocity;
    if (alive && follows_remote_state) {
        const float distance = remote_position.distance_to(get_global_position());
        // Too far from the remote position, the enemy is placed there at once and does not steer
        // this frame.
        if (distance > REMOTE_PLACEMENT_DISTANCE) {
            set_global_position(remote_position);
            move_and_slide();
            return;
        }
        // Within range the unit direction is scaled by 1 + distance × REMOTE_SPEED_PER_UNIT, so a
        // copy that lags further catches up faster.
        steering = look_at_target_player() * (1.0F + distance * REMOTE_SPEED_PER_UNIT);
    } else if (alive) {
        steering = look_at_target_player();
    }
    set_velocity(steering);
    move_and_slide();
}

void Enemy::_exit_tree() {
    damage_indicator_scene.unref();
    if (!GDUtil::is_editor_mode() && game_sync_coordinator != nullptr) {
        game_sync_coordinator->unregister_sync(this);
    }
}

Enemy *Enemy::set_enemy_type(std::uint32_t type) {
    enemy_type = type;
    return this;
}

std::uint32_t Enemy::get_enemy_type() const {
    return enemy_type;
}

Enemy *Enemy::set_death_velocity(const Vector3 &dead_velocity) {
    death_velocity = dead_velocity;
    return this;
}

const Vector3 &Enemy::get_death_velocity() const {
    return death_velocity;
}

Enemy *Enemy::set_animation_player_path(const NodePath &path) {
    animation_player_path = path;
    return this;
}

const NodePath &Enemy::get_animation_player_path() const {
    return animation_player_path;
}

// Ids start at 1 and are handed out in order; the node name becomes the id's digits.
Enemy *Enemy::assign_random_name() {
    // Never reset: ids keep rising across the games of one process.
    static std::int64_t enemyId = 1;
    return set_enemy_id(enemyId++);
}

Enemy *Enemy::set_enemy_id(std::int64_t enemy_id) {
    id = enemy_id;
    set_name(String::num_int64(id));
    return this;
}

std::int64_t Enemy::get_id() const {
    return id;
}

Enemy *Enemy::set_target_player(const Node3D *target) {
    // The target is not owned; it must be reset before the target node is freed, since the pointer
    // is dereferenced each physics frame.
    target_player = target;
    return this;
}

Enemy *Enemy::reset_target_player() {
    target_player = nullptr;
    return this;
}

std::int64_t Enemy::get_target_player_id() const {
    if (target_player == nullptr || !target_player->has_meta(RomanSoldier::PLAYER_ID_META)) {
        // 0 for no target or an unmarked one, so is_targeting_player(0) is true in both cases.
        return 0;
    }
    return static_cast<std::int64_t>(target_player->get_meta(RomanSoldier::PLAYER_ID_META));
}

bool Enemy::is_targeting_player(std::int64_t player_id) const {
    return get_target_player_id() == player_id;
}

Enemy *Enemy::set_remote_position(const Vector3 &position) {
    remote_position = position;
    return this;
}

bool Enemy::is_alive() const {
    return alive;
}

bool Enemy::is_dead() const {
    return !alive;
}

bool Enemy::is_local_authority() const {
    // An enemy counts as local authority whenever it does not follow remote state, the editor
    // included.
    return !follows_remote_state;
}

Vector3 Enemy::get_critical_hit_area() const {
    if (critical_hit_area != nullptr) {
        return critical_hit_area->get_global_position();
    }
    // Without a critical hit area the enemy's own position is the aim.
    return get_global_position();
}

void Enemy::face_target(const Vector3 &target_position) {
    const Vector3 origin = get_global_position();
    // Mirrored through the enemy at its own height: look_at turns -Z toward that point, so +Z
    // faces the target.
    const Vector3 mirrored(2.0F * origin.x - target_position.x, origin.y, 2.0F * origin.z - target_position.z);
    if (origin.is_equal_approx(mirrored)) {
        return;
    }
    look_at(mirrored, UP, false);
}

Vector3 Enemy::look_at_target_player() {
    if (target_player == nullptr) {
        return {};
    }
    const Vector3 target_position = target_player->get_global_position();
    const Vector3 difference = target_position - get_global_position();
    // A target nowhere finite (or so far away that the difference overflows) gives no direction:
    // stepping toward it would make this enemy's own state infinite or NaN.
    if (!difference.is_finite() || !Math::is_finite(difference.length_squared())) {
        return {};
    }
    face_target(target_position);
    // Returns a unit vector toward the target, or zero when there is no target or no finite
    // direction.
    return difference.normalized();
}

Enemy *Enemy::attack_target(const Node3D *soldier) {
    if (soldier != nullptr) {
        const Vector3 direction = soldier->get_global_position() - get_global_position();
        // look_at fails on a point straight above or below (or at) the enemy; the facing stays.
        if (!direction.cross(UP).is_zero_approx()) {
            look_at(soldier->get_global_position(), UP, false);
        }
    }
    return play_animation(ATTACK_ANIMATION);
}

bool Enemy::die(bool broadcast) {
    // Only the first call returns true; later calls change nothing, which spears and orbiters rely
    // on to count kills.
    if (!alive) {
        return false;
    }
    alive = false;
    // Recorded for the enemy-died signal the death timer's tick emits.
    death_position = get_global_position();
    set_velocity(death_velocity);
    disable_collisions();
    play_animation(DEATH_ANIMATION);
    // The timer is started only inside the tree; otherwise nothing here hides or frees the enemy.
    if (death_timer != nullptr && death_timer->is_inside_tree()) {
        death_timer->start();
    }
    // With broadcast false the death changes local state only: no event is sent and no damage
    // number appears.
    if (broadcast) {
        broadcast_event(create_enemy_died_event());
        display_damage_indicators();
    }
    return true;
}

void Enemy::disable_collisions() {
    set_collision_layer(DEAD_COLLISION_LAYER);
    set_collision_mask(DEAD_COLLISION_MASK);
}

Enemy *Enemy::play_animation(const char *animation) {
    // A missing animation is skipped silently, e.g. an enemy with no attack animation just turns.
    if (animation_player != nullptr && animation_player->has_animation(animation)) {
        animation_player->play(animation);
    }
    return this;
}

Enemy *Enemy::display_damage_indicators() {
    Viewport *viewport = get_viewport();
    Camera3D *camera = viewport != nullptr ? viewport->get_camera_3d() : nullptr;
    // Without a 3D camera or a loaded scene no number is shown.
    if (camera == nullptr || damage_indicator_scene.is_null()) {
        return this;
    }
    Node *instance = damage_indicator_scene->instantiate();
    auto *indicator = Object::cast_to<DamageIndicator>(instance);
    if (indicator == nullptr) {
        if (instance != nullptr) {
            memdelete(instance);
        }
        return this;
    }
    const RandomUtil &random = RandomUtil::get_instance();
    add_child(indicator);
    // The indicator is placed at the enemy's position projected to screen coordinates.
    indicator->set_global_position(camera->unproject_position(get_global_position()), false);
    // Damage is drawn between 1 and 300 and the travel angle between one degree and a whole turn.
    indicator->set_damage(random.randi_range(MIN_SHOWN_DAMAGE, MAX_SHOWN_DAMAGE));
    indicator->set_travel_angle(random.randf_range(MIN_TRAVEL_ANGLE, MAX_TRAVEL_ANGLE));
    return this;
}

std::unique_ptr<game_events::GameEvent> Enemy::create_enemy_died_event() const {
    return std::make_unique<game_events::EnemyDied>(id);
}

void Enemy::on_death_timer_tick() {
    set_visible(false);
    // The handlers take this enemy out of its container and may free other nodes; the enemy
    // itself is only queued for deletion afterwards, so it stays valid throughout.
    if (signal_carrier != nullptr) {
        GDUtil::emit_signal(signal_carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED, id, death_position);
    }
    queue_free();
}

// Always false for enemies.
bool Enemy::is_serialisation_enabled_for_this_instance() const {
    return false;
}
