/*
 * A list of Item records (text, icon, selectable, disabled, selected, custom colour) kept in a
 * vector. Every index-taking accessor logs an error and returns a default when the index is out of
 * range, and indices are cast to size_t only after that check. Selection is single: selecting an
 * item clears all others. With auto_height on, the minimum height is ROW_HEIGHT per item, and
 * every change to the row count goes through rows_changed to refresh it. _bind_methods exposes the
 * API, the auto_height property and two signals to scripts.
 */
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/core/error_macros.hpp>

namespace godot {

ItemList::ItemList() {
	// Lets a left press give the list focus during GUI routing.
	focus_mode = FOCUS_ALL;
}

int32_t ItemList::add_item(const String &p_text, const Ref<Texture2D> &p_icon, bool p_selectable) {
	Item item;
	item.text = p_text;
	item.icon = p_icon;
	item.selectable = p_selectable;
	items.push_back(item);
	rows_changed();
	// The new item is always appended, so its index is the last one.
	return get_item_count() - 1;
}

void ItemList::set_item_text(int32_t p_idx, const String &p_text) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items[size_t(p_idx)].text = p_text;
}

String ItemList::get_item_text(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), String());
	return items[size_t(p_idx)].text;
}

void ItemList::set_item_custom_fg_color(int32_t p_idx, const Color &p_color) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items[size_t(p_idx)].custom_fg = p_color;
}

Color ItemList::get_item_custom_fg_color(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), Color());
	return items[size_t(p_idx)].custom_fg;
}

void ItemList::set_item_selectable(int32_t p_idx, bool p_selectable) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items[size_t(p_idx)].selectable = p_selectable;
}

bool ItemList::is_item_selectable(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), false);
	return items[size_t(p_idx)].selectable;
}

void ItemList::set_item_disabled(int32_t p_idx, bool p_disabled) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items[size_t(p_idx)].disabled = p_disabled;
}

bool ItemList::is_item_disabled(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), false);
	return items[size_t(p_idx)].disabled;
}

void ItemList::remove_item(int32_t p_idx) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	// Later items shift down one index, and their selected flags move with them.
	items.erase(items.begin() + p_idx);
	rows_changed();
}

void ItemList::clear() {
	items.clear();
	rows_changed();
}

void ItemList::select(int32_t p_idx, bool p_single) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	(void)p_single; // one selection at a time
	Item &item = items[size_t(p_idx)];
	// Selecting a non-selectable or disabled item does nothing, and any earlier selection stays.
	if (!item.selectable || item.disabled) {
		return;
	}
	// Clearing first keeps at most one item selected.
	deselect_all();
	item.selected = true;
}

void ItemList::deselect_all() {
	for (Item &item : items) {
		item.selected = false;
	}
}

bool ItemList::is_selected(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), false);
	return items[size_t(p_idx)].selected;
}

void ItemList::set_auto_height(bool p_enable) {
	// Setting the same value returns early and skips a minimum-size update.
	if (auto_height == p_enable) {
		return;
	}
	auto_height = p_enable;
	update_minimum_size();
}

Vector2 ItemList::get_minimum_size() const {
	// Example: with 3 items the minimum is (0, 3 × ROW_HEIGHT). Width 0 leaves the width to
	// layout, and with auto_height off the list asks for no size.
	return auto_height ? Vector2(0, ROW_HEIGHT * real_t(items.size())) : Vector2();
}

void ItemList::rows_changed() {
	// Without auto_height the minimum size does not depend on the rows, so no update is needed.
	if (auto_height) {
		update_minimum_size();
	}
}

void ItemList::_bind_methods() {
	// Scripts may omit icon (null texture) and selectable (true); select's single argument
	// defaults to true.
	ClassDB::bind_method(D_METHOD("add_item", "text", "icon", "selectable"), &ItemList::add_item, Ref<Texture2D>(), true);
	ClassDB::bind_method(D_METHOD("get_item_count"), &ItemList::get_item_count);
	ClassDB::bind_method(D_METHOD("set_item_text", "idx", "text"), &ItemList::set_item_text);
	ClassDB::bind_method(D_METHOD("get_item_text", "idx"), &ItemList::get_item_text);
	ClassDB::bind_method(D_METHOD("set_item_custom_fg_color", "idx", "custom_fg_color"), &ItemList::set_item_custom_fg_color);
	ClassDB::bind_method(D_METHOD("get_item_custom_fg_color", "idx"), &ItemList::get_item_custom_fg_color);
	ClassDB::bind_method(D_METHOD("set_item_selectable", "idx", "selectable"), &ItemList::set_item_selectable);
	ClassDB::bind_method(D_METHOD("is_item_selectable", "idx"), &ItemList::is_item_selectable);
	ClassDB::bind_method(D_METHOD("set_item_disabled", "idx", "disabled"), &ItemList::set_item_disabled);
	ClassDB::bind_method(D_METHOD("is_item_disabled", "idx"), &ItemList::is_item_disabled);
	ClassDB::bind_method(D_METHOD("remove_item", "idx"), &ItemList::remove_item);
	ClassDB::bind_method(D_METHOD("clear"), &ItemList::clear);
	ClassDB::bind_method(D_METHOD("select", "idx", "single"), &ItemList::select, true);
	ClassDB::bind_method(D_METHOD("deselect_all"), &ItemList::deselect_all);
	ClassDB::bind_method(D_METHOD("is_selected", "idx"), &ItemList::is_selected);
	ClassDB::bind_method(D_METHOD("set_auto_height", "enable"), &ItemList::set_auto_height);
	ClassDB::bind_method(D_METHOD("has_auto_height"), &ItemList::has_auto_height);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "auto_height"), "set_auto_height", "has_auto_height");
	ADD_SIGNAL(MethodInfo("item_selected", PropertyInfo(Variant::INT, "index")));
	ADD_SIGNAL(MethodInfo("item_clicked", PropertyInfo(Variant::INT, "index"), PropertyInfo(Variant::VECTOR2, "at_position"),
			PropertyInfo(Variant::INT, "mouse_button_index")));
}

} // namespace godot
