#pragma once

#include <godot_cpp/classes/ref_counted.hpp>

namespace godot {

// The base of every input event. The scene layer only routes events; matching actions and the
// concrete event types belong to the input layer.
class InputEvent : public RefCounted {
	GDSTANDIN_ENGINE_CLASS(InputEvent, RefCounted)

public:
	static constexpr int32_t DEVICE_ID_EMULATION = -1;

	InputEvent() = default;

	virtual bool is_pressed() const { return false; }
	virtual bool is_echo() const { return false; }

	void set_device(int32_t p_device) { device = p_device; }
	int32_t get_device() const { return device; }

protected:
	static void _bind_methods();

private:
	int32_t device = 0;
};

} // namespace godot
