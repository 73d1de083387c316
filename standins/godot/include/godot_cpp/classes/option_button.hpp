#pragma once

#include <godot_cpp/classes/button.hpp>

#include <vector>

namespace godot {

namespace standin {
struct OptionButtonAccess;
} // namespace standin

// A button showing one of its items. Its press opens a list of the items right under it (the
// engine's popup window is a plain list here, POPUP_ITEM_HEIGHT per item, drawn above every
// control); a left release over an enabled item selects it and raises "item_selected", unless it
// is the selected one. A press outside the list closes it. Code's select raises nothing.
class OptionButton : public Button {
	GDSTANDIN_ENGINE_CLASS(OptionButton, Button)
	friend struct standin::OptionButtonAccess;

public:
	static constexpr real_t POPUP_ITEM_HEIGHT = 24;

	OptionButton();
	~OptionButton() override;

	// An id of -1 takes the item's index. The first item that can be selected is selected at once.
	void add_item(const String &p_label, int32_t p_id = -1);
	void set_item_text(int32_t p_idx, const String &p_text);
	String get_item_text(int32_t p_idx) const;
	void set_item_id(int32_t p_idx, int32_t p_id);
	int32_t get_item_id(int32_t p_idx) const;
	// -1 when no item has the id.
	int32_t get_item_index(int32_t p_id) const;
	void set_item_disabled(int32_t p_idx, bool p_disabled);
	bool is_item_disabled(int32_t p_idx) const;
	void set_item_count(int32_t p_count);
	int32_t get_item_count() const { return static_cast<int32_t>(items.size()); }
	bool has_selectable_items() const;
	void remove_item(int32_t p_idx);
	// Removes every item; nothing is selected.
	void clear();

	// -1 selects nothing; another index outside the items is an error and changes nothing.
	void select(int32_t p_idx);
	// -1 when nothing is selected.
	int32_t get_selected() const { return current; }
	// The selected item's id, -1 when nothing is selected.
	int32_t get_selected_id() const;
	// Whether choosing the selected item again raises "item_selected".
	void set_allow_reselect(bool p_allow) { allow_reselect = p_allow; }
	bool get_allow_reselect() const { return allow_reselect; }

	void show_popup();
	bool is_popup_shown() const { return popup_shown; }

protected:
	static void _bind_methods();
	void _standin_pressed() override;
	void _standin_notification(int p_what) override;
	// Scene files give items as "popup/item_<index>/<text|id|disabled>".
	bool _standin_set_unlisted(const StringName &p_property, const Variant &p_value) override;

private:
	struct Item {
		String text;
		int32_t id = 0;
		bool disabled = false;
	};

	void select_item(int32_t p_idx, bool p_emit);
	// The "selected" property: an index beyond the items, given before the scene file's items,
	// is kept until the item count arrives.
	void select_from_property(int32_t p_idx);
	void hide_popup();
	// The popup's input, in the viewport's frame.
	void popup_input(const Ref<InputEvent> &p_event);
	Rect2 popup_rect() const;
	Rect2 popup_item_rect(int32_t p_idx) const;

	std::vector<Item> items;
	int32_t current = -1;
	int32_t queued_current = -1;
	bool items_initialized = false;
	bool allow_reselect = false;
	bool popup_shown = false;
};

} // namespace godot
