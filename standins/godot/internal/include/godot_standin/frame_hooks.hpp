#pragma once

// Where engine layers run their own work inside the engine's frame. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace godot::standin {

// The stages of a frame, in frame order (see EngineHost for the whole frame):
//   FRAME_START          iteration() only, before the frame's physics ticks. Input: buffered
//                        events reach the tree here, as the engine's display server delivers them
//                        before each main loop iteration.
//   PHYSICS_TICK_START   each physics tick, before the physics callbacks. Physics: sync with the
//                        last step, flush the queries (area and body callbacks).
//   PHYSICS_STEP         each physics tick, after the callbacks, the deferred calls and the delete
//                        queue. Physics: step the world.
//   PROCESS_FRAME_START  the process frame, before its deferred calls and callbacks. Loading:
//                        threaded loads that finished hand over their resources.
//   PROCESS_FRAME_END    the process frame, after its deferred calls and the delete queue.
//                        Animation: players that advance after the frame's scripts.
enum class FrameStage : uint8_t {
	FRAME_START,
	PHYSICS_TICK_START,
	PHYSICS_STEP,
	PROCESS_FRAME_START,
	PROCESS_FRAME_END,
};

// The order of hooks inside a stage: lower first, the same order in the order added. Layers use
// their own constant, so a stage runs its hooks in this order whichever layer starts first.
enum FrameHookOrder : int32_t {
	FRAME_HOOK_ORDER_INPUT = 100,
	FRAME_HOOK_ORDER_LOADING = 200,
	FRAME_HOOK_ORDER_PHYSICS = 300,
	// After the physics queries: the viewport picks 2D objects in its own physics step.
	FRAME_HOOK_ORDER_PICKING = 350,
	FRAME_HOOK_ORDER_ANIMATION = 400,
};

// The delta of the frame (FRAME_START, PROCESS_*) or of the physics tick (PHYSICS_*).
using FrameHookFunction = std::function<void(double p_delta)>;

// The named hooks of each stage.
class FrameHooks {
public:
	// False, with an engine error, when the name is taken in any stage.
	bool add(FrameStage p_stage, int32_t p_order, const std::string &p_name, FrameHookFunction p_hook);
	// A hook removed while its stage runs does not run later in that stage. False when unknown.
	bool remove(const std::string &p_name);
	// The stage's hook names in run order.
	std::vector<std::string> get_names(FrameStage p_stage) const;
	// Runs the stage's hooks in order; hooks added meanwhile wait for the next run.
	void run(FrameStage p_stage, double p_delta) const;
	void clear();

private:
	struct Hook {
		FrameStage stage;
		int32_t order;
		std::string name;
		FrameHookFunction function;
		bool removed = false;
	};

	std::vector<std::shared_ptr<Hook>> hooks; // sorted by stage, then order, then insertion
};

} // namespace godot::standin
