#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A control that places its child controls itself. A sort is queued (one per frame, deferred)
// when it enters the tree or is resized, and when a child control enters or leaves it, is shown
// or hidden, or changes its minimum size; the sort sends NOTIFICATION_SORT_CHILDREN.
class Container : public Control {
	GDSTANDIN_ENGINE_CLASS(Container, Control)

public:
	static constexpr int NOTIFICATION_PRE_SORT_CHILDREN = 50;
	static constexpr int NOTIFICATION_SORT_CHILDREN = 51;

	Container();

	void queue_sort();
	// Places p_child on p_rect, unrotated and unscaled; on an axis whose size flags lack
	// SIZE_FILL, at its minimum size placed by the shrink flags (begin, centre or end).
	void fit_child_in_rect(Control *p_child, const Rect2 &p_rect);

protected:
	static void _bind_methods();
	void _standin_notification(int p_what) override;

private:
	void sort_children();

	bool sort_pending = false;
};

} // namespace godot
