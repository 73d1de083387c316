/*
 * A playable soldier that is either steered here (the local authority) or follows a peer's
 * reported state through Interpolatable. The local soldier reads touch controls when the platform
 * has them, and otherwise the keyboard. Remote soldiers apply PlayerActioned messages that the
 * incoming thread queues and _process drains on the main thread. Attack requests are one-frame
 * flags: input, touch signals or messages set them, process_animations starts the matching
 * animation and clears them, and serialise_state reports them to peers with position, velocity and
 * heading. After each move, slide contacts make living enemies attack and report collected gold.
 */
#include "assets/characters/roman_soldier.h"

#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "control/touch_screen_interface.h"
#include "multiplayer/events/player_actioned_event.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/area3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/kinematic_collision3d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace godot;

namespace {
// The name under which Method is bound; the same string serves for binding and for every Callable,
// so connections always find the bound method.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<RomanSoldier, Method>();
}

constexpr const char *ACTION_UP = "ui_up";
constexpr const char *ACTION_DOWN = "ui_down";
constexpr const char *ACTION_LEFT = "ui_left";
constexpr const char *ACTION_RIGHT = "ui_right";
constexpr const char *ACTION_PRIMARY_SKILL = "primary_skill";
constexpr const char *ACTION_SECONDARY_SKILL = "secondary_skill";

// Platforms that get touch controls, asked in this order.
constexpr const char *TOUCH_FEATURES[] = {"mobile", "android", "ios"};

// Touch camera: pitch per pixel of vertical drag, its limits, the largest horizontal drag that
// counts, the turn per pixel of it, and the pitch's way back to rest once no finger holds it.
constexpr float PITCH_PER_PIXEL = -0.05F;
constexpr float PITCH_HIGHEST = -25.0F;
constexpr float PITCH_LOWEST = -70.0F;
constexpr float TURN_PIXELS_LIMIT = 15.0F;
constexpr float TURN_PER_PIXEL = -0.008726647F;
constexpr float PITCH_RETURN_STEP = 2.0F; // degrees per physics frame

// Base vectors rotated by the body's y rotation to give world forward and right directions.
const Vector3 UP(0.0F, 1.0F, 0.0F);
const Vector3 FORWARD(0.0F, 0.0F, 1.0F);
const Vector3 RIGHT(1.0F, 0.0F, 0.0F);

constexpr double NORMAL_SPEED = 1.0;
constexpr double DEFAULT_BLEND = -1.0;

// Does nothing when the player was not found, so callers need not check.
void play(AnimationPlayer *player, const char *name) {
    if (player != nullptr) {
        player->play(name, DEFAULT_BLEND, NORMAL_SPEED, false);
    }
}
} // namespace

// Makes the touch and area handlers callable by name, which the Callables built in
// connect_attack_area and add_touch_screen_interface_if_required rely on.
void RomanSoldier::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&RomanSoldier::touch_simple_attack>()),
                         &RomanSoldier::touch_simple_attack);
    ClassDB::bind_method(D_METHOD(bound_name<&RomanSoldier::touch_spin_attack>()), &RomanSoldier::touch_spin_attack);
    ClassDB::bind_method(D_METHOD(bound_name<&RomanSoldier::enemy_enter_attack_range>(), "body"),
                         &RomanSoldier::enemy_enter_attack_range);
    ClassDB::bind_method(D_METHOD(bound_name<&RomanSoldier::enemy_exit_attack_range>(), "body"),
                         &RomanSoldier::enemy_exit_attack_range);
}

// The body that Interpolatable moves is this soldier itself. The touch controls' scene is loaded
// through the cache, so all soldiers share one resource.
RomanSoldier::RomanSoldier()
    : Interpolatable(this), touch_screen_interface_scene(ResourceLoader::get_singleton()->load(
                                TouchScreenInterface::SCENE_PATH, "", ResourceLoader::CACHE_MODE_REUSE)) {}

RomanSoldier::~RomanSoldier() = default;

void RomanSoldier::_enter_tree() {}

// local_authority must be set before the node enters the tree, since touch controls are added only
// here. The camera starts not current, and its pitch at this point becomes the rest pitch that
// touch steering returns to.
void RomanSoldier::_ready() {
    camera = GDUtil::find_node<Camera3D>(this, CAMERA_NAME);
    if (camera != nullptr) {
        camera->set_current(false);
        camera_rest_pitch = camera->get_global_rotation_degrees().x;
    }

    connect_attack_area(SWING_AREA_NAME);
    connect_attack_area(SWIRL_AREA_NAME);

    if (auto *model = GDUtil::find_node<Node3D>(this, MODEL_NAME); model != nullptr) {
        animation_player = GDUtil::find_node<AnimationPlayer>(model, ANIMATION_PLAYER_NAME);
        light_animation_player = GDUtil::find_node<AnimationPlayer>(model, LIGHT_ANIMATION_PLAYER_NAME);
    }
    name_label = GDUtil::find_node<Label3D>(this, NAME_LABEL_NAME);

    if (local_authority) {
        add_touch_screen_interface_if_required();
    }

    // Registration with the coordinator is undone in _exit_tree.
    if (!GDUtil::is_editor_mode()) {
        signal_carrier = GDUtil::find_node<GlobalSignalCarrier>(this, GlobalSignalCarrier::NODE_PATH);
        game_sync_coordinator = GDUtil::find_node<GameSyncCoordinator>(this, GameSyncCoordinator::NODE_PATH);
        if (game_sync_coordinator != nullptr) {
            game_sync_coordinator->register_sync(this);
        }
    }
}

// Both areas feed the same handlers, so entering either range shows an enemy's damage indicators
// and leaving either kills it.
void RomanSoldier::connect_attack_area(const char *area_name) {
    auto *area = GDUtil::find_node<Area3D>(this, area_name);
    if (area == nullptr) {
        return;
    }
    GDUtil::connect(area, "body_entered", Callable(this, bound_name<&RomanSoldier::enemy_enter_attack_range>()), 0);
    GDUtil::connect(area, "body_exited", Callable(this, bound_name<&RomanSoldier::enemy_exit_attack_range>()), 0);
}

void RomanSoldier::_exit_tree() {
    if (game_sync_coordinator != nullptr) {
        game_sync_coordinator->unregister_sync(this);
    }
}

// Draining messages before animating lets attack flags that arrived this frame start their
// animation at once.
void RomanSoldier::_process(double delta) {
    process_network_events(delta);
    process_animations();
}

void RomanSoldier::_physics_process(double delta) {
    // Outside the game there is nothing to steer and nobody to report contacts to.
    if (GDUtil::is_editor_mode()) {
        return;
    }
    // Remote soldiers follow the peer's state and the local one follows input. move_and_slide then
    // runs for both, and check_collisions reads this frame's slide contacts.
    if (!local_authority) {
        interpolatable_physics_process(delta);
    } else {
        handle_local_movements();
    }
    move_and_slide();
    check_collisions();
}

// The id is also kept as node metadata under PLAYER_ID_META, readable by code that holds only the
// node.
RomanSoldier *RomanSoldier::set_player_id(std::int64_t id) {
    player_id = id;
    set_meta(PLAYER_ID_META, id);
    return this;
}

std::int64_t RomanSoldier::get_player_id() const {
    return player_id;
}

// The name is stored even when no label was found.
RomanSoldier *RomanSoldier::set_player_name(const std::string &new_name) {
    if (name_label != nullptr) {
        name_label->set_text(GDStringUtil::to_string(new_name));
    }
    player_name = new_name;
    return this;
}

const std::string &RomanSoldier::get_player_name() const {
    return player_name;
}

RomanSoldier *RomanSoldier::set_camera_current(bool current) {
    if (camera != nullptr) {
        camera->set_current(current);
    }
    return this;
}

RomanSoldier *RomanSoldier::set_is_local_authority(bool authority) {
    local_authority = authority;
    return this;
}

bool RomanSoldier::is_local_authority() const {
    return local_authority;
}

RomanSoldier *RomanSoldier::set_is_using_primary_skill(bool using_skill) {
    using_primary_skill = using_skill;
    return this;
}

bool RomanSoldier::is_using_primary_skill() const {
    return using_primary_skill;
}

RomanSoldier *RomanSoldier::set_is_using_secondary_skill(bool using_skill) {
    using_secondary_skill = using_skill;
    return this;
}

bool RomanSoldier::is_using_secondary_skill() const {
    return using_secondary_skill;
}

// A request only; process_animations starts the swing on the next frame and clears the flag.
void RomanSoldier::touch_simple_attack() {
    using_primary_skill = true;
}

void RomanSoldier::touch_spin_attack() {
    using_secondary_skill = true;
}

void RomanSoldier::enemy_enter_attack_range(Node3D *entered) {
    if (auto *enemy = Object::cast_to<Enemy>(entered); enemy != nullptr) {
        enemy->display_damage_indicators();
    }
}

// Leaving range calls die(true) on the enemy; other bodies are ignored.
void RomanSoldier::enemy_exit_attack_range(Node3D *exited) {
    if (auto *enemy = Object::cast_to<Enemy>(exited); enemy != nullptr) {
        enemy->die(true);
    }
}

float RomanSoldier::get_movement_speed() const {
    return MOVEMENT_SPEED;
}

float RomanSoldier::get_rotation_speed() const {
    return ROTATION_SPEED;
}

String RomanSoldier::current_body_animation() const {
    return animation_player != nullptr ? animation_player->get_current_animation() : String();
}

// An attack counts while it is requested or while its animation plays, so peers keep seeing it
// after the one-frame request flag is cleared.
std::unique_ptr<game_events::GameEvent> RomanSoldier::serialise_state() const {
    const String current = current_body_animation();
    auto event = std::make_unique<game_events::PlayerActionedEvent>();
    event->set_position(get_position())
        .set_velocity(get_velocity())
        .set_y_rotation(get_global_rotation().y)
        .set_is_using_primary_skill(using_primary_skill || current == String(SWING_ANIMATION))
        .set_is_using_secondary_skill(using_secondary_skill || current == String(SPIN_ATTACK_ANIMATION));
    return event;
}

// Only the soldier steered here sends its state.
bool RomanSoldier::is_serialisation_enabled_for_this_instance() const {
    return local_authority;
}

// Runs on the incoming thread, so it only queues; the message is applied on the main thread by
// process_network_events.
void RomanSoldier::unsafe_process_network_event(IncomingMessage &&message) {
    queue_networking_event(std::move(message));
}

// Messages are applied in arrival order and any that is not a PlayerActioned is skipped, so after
// the loop the newest valid state and its flags stand.
void RomanSoldier::process_network_events(double /*delta*/) {
    while (pop_network_event()) {
        const flatice::GameMessage *message = get_next_network_event().get_message();
        if (message == nullptr) {
            continue;
        }
        const flatice::PlayerActioned *action = message->message_as_PLAYER_ACTIONED();
        if (action == nullptr) {
            continue;
        }
        const Vector3 position(action->position().x(), action->position().y(), action->position().z());
        const Vector3 moving(action->velocity().x(), action->velocity().y(), action->velocity().z());
        // A state that is not finite is dropped whole, its attack flags included.
        if (!apply_remote_state(position, moving, action->y_rotation())) {
            continue;
        }
        using_primary_skill = action->is_using_primary_skill();
        using_secondary_skill = action->is_using_secondary_skill();
    }
}

// Each frame: with nothing requested and no swing, run or idle plays unless a spin is on; a swing
// request starts a swing unless one is playing; a spin request starts a spin unless one is
// playing. A request can cut the other attack short: mid-swing, a spin request starts the spin.
void RomanSoldier::process_animations() {
    if (GDUtil::is_editor_mode() || animation_player == nullptr) {
        return;
    }
    const String current = animation_player->get_current_animation();
    const bool swinging = current == String(SWING_ANIMATION);
    const bool spinning = current == String(SPIN_ATTACK_ANIMATION);

    if (!using_primary_skill && !using_secondary_skill && !swinging) {
        // Idle and run never cut an attack short.
        if (!spinning) {
            play(animation_player, get_velocity().length() > 0.0F ? RUN_ANIMATION : IDLE_ANIMATION);
        }
    } else if (using_primary_skill && !swinging) {
        play(animation_player, SWING_ANIMATION);
        play(light_animation_player, SWING_LIGHT_ANIMATION);
    } else if (using_secondary_skill && !spinning) {
        play(animation_player, SPIN_ATTACK_ANIMATION);
        play(light_animation_player, SPIN_LIGHT_ANIMATION);
    }
    // A request that did not start now is dropped.
    using_primary_skill = false;
    using_secondary_skill = false;
}

// Every contact of every slide collision is checked: a living enemy is made to attack this
// soldier, a dead one is skipped, and gold raises the gold-collected signal with its id when the
// signal carrier was found.
void RomanSoldier::check_collisions() {
    const std::int32_t collision_count = get_slide_collision_count();
    for (std::int32_t index = 0; index < collision_count; ++index) {
        const Ref<KinematicCollision3D> collision = get_slide_collision(index);
        if (collision.is_null()) {
            continue;
        }
        for (std::int32_t contact = 0; contact < collision->get_collision_count(); ++contact) {
            Object *collider = collision->get_collider(contact);
            if (auto *enemy = Object::cast_to<Enemy>(collider); enemy != nullptr) {
                if (!enemy->is_dead()) {
                    enemy->attack_target(this);
                }
                continue;
            }
            if (const auto *gold = Object::cast_to<Gold>(collider); gold != nullptr && signal_carrier != nullptr) {
                GDUtil::emit_signal(signal_carrier, GlobalSignalCarrier::SIGNAL_GOLD_COLLECTED, gold->get_id());
            }
        }
    }
}

// Touch controls, once added, replace the keyboard entirely, its attack keys included.
void RomanSoldier::handle_local_movements() {
    if (!handle_local_touch_movements()) {
        handle_local_keyboard_movements();
    }
}

// Answers true whenever touch controls exist, so with no finger on the left side the velocity is
// set to zero. The left displacement's x moves along the body's right and its y along its forward,
// both scaled by MOVEMENT_SPEED.
bool RomanSoldier::handle_local_touch_movements() {
    if (GDUtil::is_editor_mode() || !touch_screen_interface.has_value()) {
        return false;
    }
    steer_camera_by_touch();

    const TouchScreenInterface *controls = *touch_screen_interface;
    Vector3 steering;
    if (controls->is_holding_from_window_left()) {
        const Vector2 &direction = controls->get_displacement_left_direction();
        const float heading = get_global_rotation().y;
        const Vector3 forward = FORWARD.rotated(UP, heading);
        const Vector3 right = RIGHT.rotated(UP, heading);
        steering = (right * direction.x + forward * direction.y) * MOVEMENT_SPEED;
    }
    set_velocity(steering);
    return true;
}

// A right-side drag tilts the camera by -0.05 degrees per pixel, kept between -70 and -25: pitch
// -40 with a relative y of 100 gives -45. The drag's horizontal part, capped at 15 pixels either
// way, turns the whole body. With no finger there, the pitch walks back 2 degrees per frame, so a
// rest of -45 from -40 goes -42, -44, then -45. A finger held still keeps the pitch.
void RomanSoldier::steer_camera_by_touch() {
    const TouchScreenInterface *controls = *touch_screen_interface;
    if (controls->is_dragging_from_window_right()) {
        const Vector2 &relative = controls->get_relative_right_direction();
        if (camera != nullptr) {
            const Vector3 rotation = camera->get_global_rotation_degrees();
            const float pitch =
                std::max(std::min(rotation.x + relative.y * PITCH_PER_PIXEL, PITCH_HIGHEST), PITCH_LOWEST);
            camera->set_global_rotation_degrees(Vector3(pitch, rotation.y, rotation.z));
        }
        rotate_y(std::clamp(relative.x, -TURN_PIXELS_LIMIT, TURN_PIXELS_LIMIT) * TURN_PER_PIXEL);
    } else if (!controls->is_holding_from_window_right() && camera != nullptr) {
        const Vector3 rotation = camera->get_global_rotation_degrees();
        const float to_rest = camera_rest_pitch - rotation.x;
        const float pitch = std::abs(to_rest) > PITCH_RETURN_STEP
                                ? rotation.x + std::copysign(PITCH_RETURN_STEP, to_rest)
                                : camera_rest_pitch;
        camera->set_global_rotation_degrees(Vector3(pitch, rotation.y, rotation.z));
    }
}

// Up wins over down and left over right. Attack keys fire on release and are OR'd with requests
// not yet consumed. The y velocity is always zeroed.
void RomanSoldier::handle_local_keyboard_movements() {
    const Input *input = Input::get_singleton();
    const bool up = input->is_action_pressed(ACTION_UP);
    const bool down = input->is_action_pressed(ACTION_DOWN);
    const bool left = input->is_action_pressed(ACTION_LEFT);
    const bool right = input->is_action_pressed(ACTION_RIGHT);
    using_primary_skill = using_primary_skill || input->is_action_just_released(ACTION_PRIMARY_SKILL);
    using_secondary_skill = using_secondary_skill || input->is_action_just_released(ACTION_SECONDARY_SKILL);

    // Backing up turns the other way, as a car reversing does.
    if (left) {
        rotate_y(down ? -KEYBOARD_TURN : KEYBOARD_TURN);
    } else if (right) {
        rotate_y(down ? KEYBOARD_TURN : -KEYBOARD_TURN);
    }

    const Vector3 forward = FORWARD.rotated(UP, get_global_rotation().y).normalized();
    Vector3 steering;
    if (up) {
        steering = forward * MOVEMENT_SPEED;
    } else if (down) {
        steering = forward * -MOVEMENT_SPEED;
    }
    steering.y = 0.0F;
    set_velocity(steering);
}

// Touch controls are added only on a platform with one of TOUCH_FEATURES and only when the scene
// loaded. Signals are connected before the controls join the tree. A wrong root is freed here
// because nothing else owns it.
void RomanSoldier::add_touch_screen_interface_if_required() {
    const OS *os = OS::get_singleton();
    const bool touch_platform = std::any_of(std::begin(TOUCH_FEATURES), std::end(TOUCH_FEATURES),
                                            [os](const char *feature) { return os->has_feature(feature); });
    if (!touch_platform || touch_screen_interface_scene.is_null()) {
        return;
    }
    Node *root = touch_screen_interface_scene->instantiate();
    auto *controls = Object::cast_to<TouchScreenInterface>(root);
    if (controls == nullptr) {
        SPDLOG_ERROR("The touch controls' scene has no TouchScreenInterface at its root");
        if (root != nullptr) {
            memdelete(root);
        }
        return;
    }
    GDUtil::connect(controls, TouchScreenInterface::SIGNAL_SIMPLE_ATTACK,
                    Callable(this, bound_name<&RomanSoldier::touch_simple_attack>()), 0);
    GDUtil::connect(controls, TouchScreenInterface::SIGNAL_SPIN_ATTACK,
                    Callable(this, bound_name<&RomanSoldier::touch_spin_attack>()), 0);
    add_child(controls);
    touch_screen_interface = controls;
}

// Empty when no touch controls were added.
std::optional<TouchScreenInterface *> RomanSoldier::get_touch_screen_interface() const {
    return touch_screen_interface;
}
