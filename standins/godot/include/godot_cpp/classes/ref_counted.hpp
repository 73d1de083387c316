#pragma once

#include <godot_cpp/classes/object.hpp>

#include <atomic>

namespace godot {

// Freed when the last reference (Ref or Variant) goes. The count is atomic: references may be
// taken and dropped on any thread.
class RefCounted : public Object {
	GDSTANDIN_ENGINE_CLASS(RefCounted, Object)

public:
	RefCounted() = default;

	bool init_ref() { return reference(); }
	bool reference() {
		count.fetch_add(1, std::memory_order_relaxed);
		return true;
	}
	// True when this dropped the last reference: the caller frees the object.
	bool unreference() { return count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
	int32_t get_reference_count() const { return count.load(std::memory_order_relaxed); }
	// A reference unless the count has reached zero (the object is being freed on another
	// thread): the resource cache hands its entries out to any thread.
	bool _standin_reference_if_alive() {
		int32_t current = count.load(std::memory_order_relaxed);
		while (current > 0) {
			if (count.compare_exchange_weak(current, current + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
				return true;
			}
		}
		return false;
	}

protected:
	static void _bind_methods() {}

private:
	std::atomic<int32_t> count{ 0 };
};

} // namespace godot
