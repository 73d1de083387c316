#pragma once

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>

#include <vector>

namespace godot {

// A list of text items, selected by code (one at a time here). Text is not measured: each item
// is one row ROW_HEIGHT high, and with auto height the list's minimum height is the rows' total
// (its own scroll bar is not modelled). The user's clicks select nothing.
class ItemList : public Control {
	GDSTANDIN_ENGINE_CLASS(ItemList, Control)

public:
	static constexpr real_t ROW_HEIGHT = 20;

	ItemList();

	// Returns the new item's index.
	int32_t add_item(const String &p_text, const Ref<Texture2D> &p_icon = Ref<Texture2D>(), bool p_selectable = true);
	int32_t get_item_count() const { return static_cast<int32_t>(items.size()); }
	void set_item_text(int32_t p_idx, const String &p_text);
	String get_item_text(int32_t p_idx) const;
	// The item's own text colour; transparent black when it has none.
	void set_item_custom_fg_color(int32_t p_idx, const Color &p_color);
	Color get_item_custom_fg_color(int32_t p_idx) const;
	void set_item_selectable(int32_t p_idx, bool p_selectable);
	bool is_item_selectable(int32_t p_idx) const;
	void set_item_disabled(int32_t p_idx, bool p_disabled);
	bool is_item_disabled(int32_t p_idx) const;
	void remove_item(int32_t p_idx);
	void clear();

	// Selects an item that can be selected (silently), dropping the other selection.
	void select(int32_t p_idx, bool p_single = true);
	void deselect_all();
	bool is_selected(int32_t p_idx) const;

	void set_auto_height(bool p_enable);
	bool has_auto_height() const { return auto_height; }
	Vector2 get_minimum_size() const override;

protected:
	static void _bind_methods();

private:
	struct Item {
		String text;
		Ref<Texture2D> icon;
		Color custom_fg = Color(0, 0, 0, 0);
		bool selectable = true;
		bool disabled = false;
		bool selected = false;
	};

	void rows_changed();

	std::vector<Item> items;
	bool auto_height = false;
};

} // namespace godot
