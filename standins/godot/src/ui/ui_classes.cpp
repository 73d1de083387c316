#include "gui_input.hpp"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/check_box.hpp>
#include <godot_cpp/classes/check_button.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/h_scroll_bar.hpp>
#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/line_edit.hpp>
#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/sprite2d.hpp>
#include <godot_cpp/classes/texture_button.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>
#include <godot_cpp/classes/v_slider.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin/engine_classes.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/project.hpp>

namespace godot {

namespace {

// Each base is registered before the classes derived from it: CanvasItem before Node2D and
// Control, Range before ProgressBar and the sliders and scroll bars, BaseButton before the
// buttons. Keep that order when adding classes.
void register_ui_classes() {
	ClassDB::register_engine_class<CanvasItem>();
	ClassDB::register_engine_class<Node2D>();
	ClassDB::register_engine_class<Sprite2D>();
	ClassDB::register_engine_class<Control>();
	ClassDB::register_engine_class<Label>();
	ClassDB::register_engine_class<TextureRect>();
	ClassDB::register_engine_class<ColorRect>();
	ClassDB::register_engine_class<Range>();
	ClassDB::register_engine_class<ProgressBar>();
	ClassDB::register_engine_class<Slider>();
	ClassDB::register_engine_class<HSlider>();
	ClassDB::register_engine_class<VSlider>();
	ClassDB::register_engine_class<ScrollBar>();
	ClassDB::register_engine_class<HScrollBar>();
	ClassDB::register_engine_class<VScrollBar>();
	ClassDB::register_engine_class<BaseButton>();
	ClassDB::register_engine_class<Button>();
	ClassDB::register_engine_class<TextureButton>();
	ClassDB::register_engine_class<CheckButton>();
	ClassDB::register_engine_class<CheckBox>();
	ClassDB::register_engine_class<OptionButton>();
	ClassDB::register_engine_class<LineEdit>();
	ClassDB::register_engine_class<ItemList>();
	ClassDB::register_engine_class<Container>();
	ClassDB::register_engine_class<ScrollContainer>();
	// From here on, viewport GUI events are routed through route_gui_input.
	standin::ViewportAccess::set_gui_route(&standin::route_gui_input);
}

GODOT_STANDIN_ENGINE_CLASSES(register_ui_classes);

// The root window takes the project's window size, as the engine's main window does.
void size_root_window() {
	// Without a current project folder, the root keeps whatever size it already had.
	const std::optional<std::filesystem::path> project_dir = standin::ProjectFolder::get_current();
	if (!project_dir) {
		return;
	}
	const std::optional<standin::ProjectConfig> config = standin::ProjectConfig::load(*project_dir);
	SceneTree *tree = standin::EngineHost::get().get_tree();
	// A config that does not load, or a tree without a root, also leaves the size untouched and
	// does not fail.
	if (!config || tree == nullptr || tree->get_root() == nullptr) {
		return;
	}
	// The configured width and height are converted to real_t to form the window size.
	tree->get_root()->set_size(Vector2(real_t(config->viewport_width), real_t(config->viewport_height)));
}

GODOT_STANDIN_ENGINE_INITIALIZER(size_root_window);

} // namespace

} // namespace godot
