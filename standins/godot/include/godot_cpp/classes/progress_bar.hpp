#pragma once

#include <godot_cpp/classes/range.hpp>

namespace godot {

// A bar showing a Range's value; nothing is drawn here.
class ProgressBar : public Range {
	GDSTANDIN_ENGINE_CLASS(ProgressBar, Range)

public:
	ProgressBar() = default;

	void set_show_percentage(bool p_show) { show_percentage = p_show; }
	bool is_percentage_shown() const { return show_percentage; }

protected:
	static void _bind_methods();

private:
	bool show_percentage = true;
};

} // namespace godot
