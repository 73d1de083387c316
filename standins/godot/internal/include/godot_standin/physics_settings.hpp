#pragma once

// The project's 3D physics settings the stand-in takes (project.godot's [physics] section is
// applied by the runner). Main thread only; every engine shutdown restores the defaults.

namespace godot::standin {

class PhysicsSettings {
public:
	static constexpr double DEFAULT_GRAVITY = 9.8;

	// physics/3d/default_gravity: down the Y axis, before each body's gravity scale. Takes
	// effect at the next step.
	static void set_default_gravity(double p_gravity);
	static double get_default_gravity();
	static void reset();
};

} // namespace godot::standin
