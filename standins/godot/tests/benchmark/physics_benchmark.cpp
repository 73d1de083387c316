// One physics tick of a game-sized scene: 4 players and 100 enemies moving as character
// bodies, 8 attack areas carried by the players, 20 jewels falling as rigid bodies onto a floor.
//
//   build/release/standins/godot/tests/godot_standin_physics_benchmark

#include <godot_cpp/classes/area3d.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_host.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace godot;

namespace {

// Ticks run at 60 Hz, so the 60 warm-up ticks below simulate one second.
constexpr double TICK = 1.0 / 60.0;
constexpr int PLAYERS = 4;
constexpr int ENEMIES = 100;
constexpr int JEWELS = 20;

// Walks in a circle, as a steered soldier would.
class BenchPlayer : public CharacterBody3D {
	GDCLASS(BenchPlayer, CharacterBody3D)

public:
	// Elapsed seconds driving the heading. Starting each player at its spawn angle makes the four
	// headings a quarter turn apart.
	double phase = 0;

	void _physics_process(double p_delta) override {
		phase += p_delta;
		// The unit direction is scaled by 5, so speed stays at 5. Since phase gains TICK each
		// tick, one full turn of heading takes 2π seconds, about 6.3 s.
		set_velocity(Vector3(static_cast<real_t>(std::cos(phase)), 0, static_cast<real_t>(std::sin(phase))) * 5.0f);
		move_and_slide();
	}

protected:
	static void _bind_methods() {}
};

// Chases its player at speed 1, as the game's enemies do.
class BenchEnemy : public CharacterBody3D {
	GDCLASS(BenchEnemy, CharacterBody3D)

public:
	// Must be set before the first physics tick; build_scene assigns each enemy a player.
	const Node3D *target = nullptr;

	void _physics_process(double) override {
		// direction_to yields a unit vector, so each enemy moves at speed 1 toward the target's
		// current position.
		set_velocity(get_global_position().direction_to(target->get_global_position()));
		move_and_slide();
	}

protected:
	static void _bind_methods() {}
};

// Adds a new CollisionShape3D over the shared shape resource, then positions the body. It returns
// the body so calls can nest inside add_child.
template <typename T>
T *with_shape(T *p_body, const Ref<Shape3D> &p_shape, const Vector3 &p_position) {
	CollisionShape3D *shape = memnew(CollisionShape3D);
	shape->set_shape(p_shape);
	p_body->add_child(shape);
	p_body->set_position(p_position);
	return p_body;
}

Node *build_scene() {
	// Each kind of body shares one shape resource, so every body adds a node but no new shape.
	Ref<BoxShape3D> floor_shape(memnew(BoxShape3D));
	floor_shape->set_size(Vector3(200, 1, 200));
	Ref<CapsuleShape3D> body_shape(memnew(CapsuleShape3D));
	Ref<BoxShape3D> area_shape(memnew(BoxShape3D));
	area_shape->set_size(Vector3(3, 2, 3));
	Ref<SphereShape3D> jewel_shape(memnew(SphereShape3D));
	jewel_shape->set_radius(0.3f);

	Node3D *level = memnew(Node3D);
	// The 1-unit-thick box spans y from -1 to 0, so its top face is at 0, just below the bodies'
	// start height of 1.01.
	level->add_child(with_shape(memnew(StaticBody3D), floor_shape, Vector3(0, -0.5f, 0)));
	std::vector<BenchPlayer *> players;
	for (int i = 0; i < PLAYERS; ++i) {
		// Players start on a circle of radius 5, 90 degrees apart.
		const double angle = i * 2 * Math_PI / PLAYERS;
		auto *player = with_shape(memnew(BenchPlayer), body_shape, Vector3(static_cast<real_t>(5 * std::cos(angle)), 1.01f, static_cast<real_t>(5 * std::sin(angle))));
		player->phase = angle;
		for (int a = 0; a < 2; ++a) {
			// Two areas per player, one at its centre and one 1.5 along -z, which makes the 8
			// attack areas.
			player->add_child(with_shape(memnew(Area3D), area_shape, Vector3(0, 0, a == 0 ? -1.5f : 0)));
		}
		level->add_child(player);
		players.push_back(player);
	}
	for (int i = 0; i < ENEMIES; ++i) {
		const double angle = i * 2 * Math_PI / ENEMIES;
		// i % 5 picks rings of radius 15, 18, 21, 24 and 27, and i % PLAYERS hands out targets
		// round-robin.
		const double radius = 15 + (i % 5) * 3;
		auto *enemy = with_shape(memnew(BenchEnemy), body_shape, Vector3(static_cast<real_t>(radius * std::cos(angle)), 1.01f, static_cast<real_t>(radius * std::sin(angle))));
		enemy->target = players[static_cast<size_t>(i % PLAYERS)];
		level->add_child(enemy);
	}
	for (int i = 0; i < JEWELS; ++i) {
		// Jewels form a 5 by 4 grid: x from -6 to 6 and z from -6 to 3 in steps of 3. Each jewel
		// starts one unit above the previous one, from y 5 up to 24.
		auto *jewel = with_shape(memnew(RigidBody3D), jewel_shape, Vector3(static_cast<real_t>(i % 5) * 3 - 6, 5.0f + static_cast<real_t>(i), static_cast<real_t>(i / 5) * 3 - 6));
		// Contact monitoring with up to 4 reported contacts makes the timed tick include contact
		// reporting for each jewel.
		jewel->set_contact_monitor(true);
		jewel->set_max_contacts_reported(4);
		level->add_child(jewel);
	}
	return level;
}

void BM_PhysicsTick(benchmark::State &p_state) {
	// The benchmark body can run more than once in a process, so the classes are registered only
	// if ClassDB does not know them yet.
	if (!ClassDB::class_exists("BenchPlayer")) {
		GDREGISTER_CLASS(BenchPlayer);
		GDREGISTER_CLASS(BenchEnemy);
	}
	standin::EngineHost &host = standin::EngineHost::get();
	host.start();
	host.boot({}, build_scene());
	for (int i = 0; i < 60; ++i) { // a second to settle: jewels falling, enemies closing in
		host.physics_tick(TICK);
	}
	// Only these ticks are timed; building the scene and the warm-up fall outside the loop.
	for (auto _ : p_state) {
		host.physics_tick(TICK);
	}
	// The extra body is the static floor; the areas are not counted.
	p_state.counters["bodies"] = PLAYERS + ENEMIES + JEWELS + 1;
	host.shutdown();
}

BENCHMARK(BM_PhysicsTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
