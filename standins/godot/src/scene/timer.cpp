/*
 * Counts a Timer down and emits "timeout" when the countdown drops below zero. start loads
 * time_left from wait_time and turns counting on. set_counting turns counting, paused and the
 * callback kind into either internal idle or internal physics processing. The matching
 * notification then feeds that frame's delta into advance. A one-shot timer stops itself on
 * timeout, a repeating one adds wait_time back, and autostart fires once on ready outside the
 * editor.
 */
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/error_macros.hpp>

namespace godot {

void Timer::set_wait_time(double p_time) {
	// Zero and negative times are rejected with an error, and the old wait_time stays.
	ERR_FAIL_COND_MSG(p_time <= 0, "Time should be greater than zero.");
	wait_time = p_time;
}

void Timer::set_paused(bool p_paused) {
	paused = p_paused;
	// Recomputes the processing flags with the unchanged counting state. Pausing switches both
	// internal processing kinds off, and unpausing a counting timer switches the matching one back
	// on.
	set_counting(counting);
}

void Timer::set_timer_process_callback(TimerProcessCallback p_callback) {
	process_callback = p_callback;
	set_counting(counting);
}

void Timer::start(double p_time_sec) {
	ERR_FAIL_COND_MSG(!is_inside_tree(),
			"Unable to start the timer because it's not inside the scene tree. Either add it or set autostart to true.");
	// A non-positive argument, such as the bound default of -1.0, keeps the current wait_time.
	if (p_time_sec > 0) {
		set_wait_time(p_time_sec);
	}
	time_left = wait_time;
	set_counting(true);
}

void Timer::stop() {
	// Clearing autostart as well means a later ready notification does not start the timer again.
	time_left = -1;
	set_counting(false);
	autostart = false;
}

// The countdown rides on internal processing of the chosen kind, so it only runs inside the tree.
void Timer::set_counting(bool p_counting) {
	counting = p_counting;
	const bool active = counting && !paused;
	set_process_internal(active && process_callback == TIMER_PROCESS_IDLE);
	set_physics_process_internal(active && process_callback == TIMER_PROCESS_PHYSICS);
}

void Timer::advance(double p_delta) {
	time_left -= p_delta;
	// A time_left of exactly 0 does not fire yet; the timer fires once time_left goes below zero.
	if (time_left >= 0) {
		return;
	}
	if (one_shot) {
		stop();
	} else {
		// For example, with wait_time 1.0, time_left 0.1 and delta 0.25, time_left becomes -0.15
		// and then 0.85, so the overshoot comes off the next period.
		time_left += wait_time; // keeps the phase
	}
	// Emitted after the stop or rewind, so handlers see the new state and may call start again.
	emit_signal("timeout");
}

void Timer::_standin_notification(int p_what) {
	Node::_standin_notification(p_what);
	switch (p_what) {
		case NOTIFICATION_READY:
			if (autostart && !Engine::get_singleton()->is_editor_hint()) {
				start();
				autostart = false;
			}
			break;
		case NOTIFICATION_INTERNAL_PROCESS:
			// Repeats set_counting's conditions, so a notification of the other kind, or one
			// arriving while paused, does nothing.
			if (counting && !paused && process_callback == TIMER_PROCESS_IDLE) {
				advance(get_process_delta_time());
			}
			break;
		case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
			if (counting && !paused && process_callback == TIMER_PROCESS_PHYSICS) {
				advance(get_physics_process_delta_time());
			}
			break;
		default:
			break;
	}
}

void Timer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_wait_time", "time_sec"), &Timer::set_wait_time);
	ClassDB::bind_method(D_METHOD("get_wait_time"), &Timer::get_wait_time);
	ClassDB::bind_method(D_METHOD("set_one_shot", "enable"), &Timer::set_one_shot);
	ClassDB::bind_method(D_METHOD("is_one_shot"), &Timer::is_one_shot);
	ClassDB::bind_method(D_METHOD("set_autostart", "enable"), &Timer::set_autostart);
	ClassDB::bind_method(D_METHOD("has_autostart"), &Timer::has_autostart);
	ClassDB::bind_method(D_METHOD("start", "time_sec"), &Timer::start, -1.0);
	ClassDB::bind_method(D_METHOD("stop"), &Timer::stop);
	ClassDB::bind_method(D_METHOD("set_paused", "paused"), &Timer::set_paused);
	ClassDB::bind_method(D_METHOD("is_paused"), &Timer::is_paused);
	ClassDB::bind_method(D_METHOD("is_stopped"), &Timer::is_stopped);
	ClassDB::bind_method(D_METHOD("get_time_left"), &Timer::get_time_left);
	ClassDB::bind_method(D_METHOD("set_timer_process_callback", "callback"), &Timer::set_timer_process_callback);
	ClassDB::bind_method(D_METHOD("get_timer_process_callback"), &Timer::get_timer_process_callback);

	ADD_SIGNAL(MethodInfo("timeout"));

	ADD_PROPERTY(PropertyInfo(Variant::INT, "process_callback", PROPERTY_HINT_ENUM, "Physics,Idle"),
			"set_timer_process_callback", "get_timer_process_callback");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "wait_time", PROPERTY_HINT_RANGE, "0.001,4096,0.001,or_greater,exp,suffix:s"),
			"set_wait_time", "get_wait_time");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "one_shot"), "set_one_shot", "is_one_shot");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "autostart"), "set_autostart", "has_autostart");
	// With PROPERTY_USAGE_NONE, paused is neither stored nor shown in the editor; it is reachable
	// only through its accessors.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "paused", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_paused", "is_paused");
}

} // namespace godot
