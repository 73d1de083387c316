#pragma once

#include <godot_cpp/classes/resource.hpp>

#include <atomic>
#include <cstdint>

namespace godot {

namespace standin {
struct CollisionObjectAccess;
} // namespace standin

// A collision shape the physics bodies share through CollisionShape3D nodes.
class Shape3D : public Resource {
	GDSTANDIN_ENGINE_CLASS(Shape3D, Resource)

public:
	Shape3D() = default;

	void set_margin(real_t p_margin) {
		margin = p_margin;
		_standin_changed();
	}
	real_t get_margin() const { return margin; }

protected:
	static void _bind_methods();
	void _standin_changed() { revision.fetch_add(1, std::memory_order_relaxed); }

private:
	friend struct standin::CollisionObjectAccess;

	// Engine side: grows on every change of the shape's size, so bodies using it know to rebuild.
	uint64_t _standin_get_revision() const { return revision.load(std::memory_order_relaxed); }

	real_t margin = 0.04f;
	std::atomic<uint64_t> revision{ 0 };
};

} // namespace godot
