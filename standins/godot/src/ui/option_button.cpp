/*
 * Implements a drop-down button over a vector of items, each with text, an id and a disabled flag,
 * plus a current index whose text is mirrored on the button. Selection changes go through
 * select_item, which emits item_selected only when asked and inside the tree; clicks in the list
 * ask for it, programmatic calls do not. The open list is tracked through a popup-owner slot on
 * the viewport, so opening one list closes any other OptionButton's list there. The selected
 * property can be set before the items exist, so an out-of-range selection is queued and applied
 * when the count is first set.
 */
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/class_access.hpp>

namespace godot {

namespace {

// "popup/item_<index>/<field>": true with the index and field when the name has that form.
bool parse_item_property(const String &p_name, int32_t &r_index, String &r_field) {
	const std::string name = p_name.utf8().get_data();
	const std::string prefix = "popup/item_";
	if (name.rfind(prefix, 0) != 0) {
		return false;
	}
	const size_t slash = name.find('/', prefix.size());
	if (slash == std::string::npos || slash == prefix.size()) {
		return false;
	}
	const std::string digits = name.substr(prefix.size(), slash - prefix.size());
	// Empty digits were already refused by the slash check, and capping at nine digits keeps
	// std::stoi within int32 range; "popup/item_12/id" gives index 12 and field "id".
	if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
		return false;
	}
	r_index = std::stoi(digits);
	r_field = String(name.substr(slash + 1).c_str());
	return true;
}

} // namespace

OptionButton::OptionButton() {
	// The list opens on the press, as the engine's.
	set_action_mode(ACTION_MODE_BUTTON_PRESS);
}

OptionButton::~OptionButton() = default;

void OptionButton::add_item(const String &p_label, int32_t p_id) {
	// Checked before the push: if no enabled item existed, the new one becomes the selection, so
	// adding "A" to an empty list selects index 0 and shows "A".
	const bool first_selectable = !has_selectable_items();
	Item item;
	item.text = p_label;
	// An id of -1 means the new item's index, which is the count before the push.
	item.id = p_id == -1 ? get_item_count() : p_id;
	items.push_back(item);
	if (first_selectable) {
		select(get_item_count() - 1);
	}
}

void OptionButton::set_item_text(int32_t p_idx, const String &p_text) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items[size_t(p_idx)].text = p_text;
	// The button mirrors the current item's text, so renaming that item must refresh the label.
	if (current == p_idx) {
		set_text(p_text);
	}
}

String OptionButton::get_item_text(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), String());
	return items[size_t(p_idx)].text;
}

void OptionButton::set_item_id(int32_t p_idx, int32_t p_id) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items[size_t(p_idx)].id = p_id;
}

int32_t OptionButton::get_item_id(int32_t p_idx) const {
	// No selection maps to id -1 without an index error, which get_selected_id relies on.
	if (p_idx == -1) {
		return -1;
	}
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), 0);
	return items[size_t(p_idx)].id;
}

int32_t OptionButton::get_item_index(int32_t p_id) const {
	for (int32_t i = 0; i < get_item_count(); ++i) {
		if (items[size_t(i)].id == p_id) {
			return i;
		}
	}
	return -1;
}

void OptionButton::set_item_disabled(int32_t p_idx, bool p_disabled) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items[size_t(p_idx)].disabled = p_disabled;
}

bool OptionButton::is_item_disabled(int32_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_item_count(), false);
	return items[size_t(p_idx)].disabled;
}

void OptionButton::set_item_count(int32_t p_count) {
	ERR_FAIL_COND(p_count < 0);
	const int32_t old_count = get_item_count();
	if (p_count == old_count) {
		return;
	}
	items.resize(size_t(p_count));
	// Only new slots get ids, each equal to its index; shrinking drops items from the end.
	for (int32_t i = old_count; i < p_count; ++i) {
		items[size_t(i)].id = i;
	}
	// The first call that changes the count applies a selection queued by select_from_property.
	if (!items_initialized) {
		current = queued_current;
		items_initialized = true;
	}
}

bool OptionButton::has_selectable_items() const {
	for (const Item &item : items) {
		if (!item.disabled) {
			return true;
		}
	}
	return false;
}

void OptionButton::remove_item(int32_t p_idx) {
	ERR_FAIL_INDEX(p_idx, get_item_count());
	items.erase(items.begin() + p_idx);
	// Removing the selected item clears the selection; removing an earlier item shifts the index,
	// so current 3 with item 1 removed becomes 2.
	if (current == p_idx) {
		select_item(-1, false);
	} else if (current > p_idx) {
		--current;
	}
}

void OptionButton::clear() {
	items.clear();
	set_text("");
	current = -1;
}

void OptionButton::select(int32_t p_idx) {
	// Programmatic selection never emits item_selected.
	select_item(p_idx, false);
}

void OptionButton::select_item(int32_t p_idx, bool p_emit) {
	// Reselecting the current index does nothing unless allow_reselect is set, which lets a click
	// on the selected row emit again.
	if (p_idx == current && !allow_reselect) {
		return;
	}
	if (p_idx == -1) {
		current = -1;
		set_text("");
	} else {
		ERR_FAIL_INDEX(p_idx, get_item_count());
		current = p_idx;
		set_text(items[size_t(current)].text);
	}
	if (is_inside_tree() && p_emit) {
		emit_signal("item_selected", current);
	}
}

void OptionButton::select_from_property(int32_t p_idx) {
	// Backs the selected property: values below -1 are ignored, and an index past the items is
	// kept in queued_current until set_item_count first changes the count; once items are
	// initialized such an index is dropped.
	if (p_idx < -1) {
		return;
	}
	if (p_idx >= get_item_count()) {
		if (!items_initialized) {
			queued_current = p_idx;
		}
		return;
	}
	select_item(p_idx, false);
}

int32_t OptionButton::get_selected_id() const {
	return get_item_id(current);
}

bool OptionButton::_standin_set_unlisted(const StringName &p_property, const Variant &p_value) {
	int32_t index = 0;
	String field;
	// Returns false for names that are not item properties or whose index is past the list, so the
	// caller sees the property as not handled.
	if (!parse_item_property(String(p_property), index, field) || index >= get_item_count()) {
		return false;
	}
	if (field == "text") {
		items[size_t(index)].text = String(p_value);
	} else if (field == "id") {
		items[size_t(index)].id = int32_t(int64_t(p_value));
	} else if (field == "disabled") {
		items[size_t(index)].disabled = bool(p_value);
	} else {
		return false; // icons, separators and the rest are not kept
	}
	if (index == current) {
		set_text(items[size_t(index)].text);
	}
	return true;
}

// The list.

void OptionButton::_standin_pressed() {
	if (popup_shown) {
		hide_popup();
		return;
	}
	show_popup();
}

void OptionButton::show_popup() {
	// Needs a viewport, so a button outside the tree cannot open its list.
	if (!is_inside_tree() || popup_shown) {
		return;
	}
	Viewport *viewport = get_viewport();
	ObjectID &popup_owner = standin::ViewportAccess::popup_owner(viewport);
	// One open list per viewport: a different OptionButton that holds the slot is closed before
	// this one claims it.
	if (auto *other = Object::cast_to<OptionButton>(ObjectDB::get_instance(popup_owner)); other != nullptr && other != this) {
		other->hide_popup();
	}
	popup_owner = ObjectID(get_instance_id());
	popup_shown = true;
}

void OptionButton::hide_popup() {
	if (!popup_shown) {
		return;
	}
	popup_shown = false;
	if (Viewport *viewport = get_viewport()) {
		ObjectID &popup_owner = standin::ViewportAccess::popup_owner(viewport);
		// Clears the slot only while this button holds it, so another button's claim is never
		// wiped.
		if (popup_owner == ObjectID(get_instance_id())) {
			popup_owner = ObjectID();
		}
	}
}

Rect2 OptionButton::popup_rect() const {
	// The list sits directly under the button at its width, one POPUP_ITEM_HEIGHT per item: a
	// button at (10, 20) of size 100 by 30 gives a list starting at y 50.
	const Rect2 button = get_global_rect();
	return Rect2(button.position.x, button.position.y + button.size.y, button.size.x,
			POPUP_ITEM_HEIGHT * real_t(get_item_count()));
}

Rect2 OptionButton::popup_item_rect(int32_t p_idx) const {
	const Rect2 list = popup_rect();
	return Rect2(list.position.x, list.position.y + POPUP_ITEM_HEIGHT * real_t(p_idx), list.size.x, POPUP_ITEM_HEIGHT);
}

void OptionButton::popup_input(const Ref<InputEvent> &p_event) {
	// Escape closes the list; other key events are ignored.
	if (const auto *key = Object::cast_to<InputEventKey>(p_event.ptr())) {
		if (key->is_pressed() && key->get_keycode() == KEY_ESCAPE) {
			hide_popup();
		}
		return;
	}
	const auto *button = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (button == nullptr) {
		return;
	}
	const Rect2 list = popup_rect();
	const Vector2 point = button->get_position();
	const bool inside = list.has_point(point);
	// A press outside the list closes it, while a press inside does nothing, so the choice is made
	// on release.
	if (button->is_pressed()) {
		if (!inside) {
			hide_popup();
		}
		return;
	}
	if (!inside || button->get_button_index() != MOUSE_BUTTON_LEFT) {
		return;
	}
	// The row is the distance below the list top divided by the row height and truncated, so a
	// point 2.5 rows down picks row 2; a disabled row leaves the list open.
	const int32_t index = int32_t((point.y - list.position.y) / POPUP_ITEM_HEIGHT);
	if (index < 0 || index >= get_item_count() || items[size_t(index)].disabled) {
		return;
	}
	// The list is closed before the selection emits, so a handler already sees it hidden.
	hide_popup();
	select_item(index, true);
}

void OptionButton::_standin_notification(int p_what) {
	Button::_standin_notification(p_what);
	// Leaving the tree or becoming hidden closes the list and frees the viewport slot.
	if (p_what == NOTIFICATION_EXIT_TREE || (p_what == NOTIFICATION_VISIBILITY_CHANGED && !is_visible_in_tree())) {
		hide_popup();
	}
}

void OptionButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_item", "label", "id"), &OptionButton::add_item, -1);
	ClassDB::bind_method(D_METHOD("set_item_text", "idx", "text"), &OptionButton::set_item_text);
	ClassDB::bind_method(D_METHOD("get_item_text", "idx"), &OptionButton::get_item_text);
	ClassDB::bind_method(D_METHOD("set_item_id", "idx", "id"), &OptionButton::set_item_id);
	ClassDB::bind_method(D_METHOD("get_item_id", "idx"), &OptionButton::get_item_id);
	ClassDB::bind_method(D_METHOD("get_item_index", "id"), &OptionButton::get_item_index);
	ClassDB::bind_method(D_METHOD("set_item_disabled", "idx", "disabled"), &OptionButton::set_item_disabled);
	ClassDB::bind_method(D_METHOD("is_item_disabled", "idx"), &OptionButton::is_item_disabled);
	ClassDB::bind_method(D_METHOD("set_item_count", "count"), &OptionButton::set_item_count);
	ClassDB::bind_method(D_METHOD("get_item_count"), &OptionButton::get_item_count);
	ClassDB::bind_method(D_METHOD("has_selectable_items"), &OptionButton::has_selectable_items);
	ClassDB::bind_method(D_METHOD("remove_item", "idx"), &OptionButton::remove_item);
	ClassDB::bind_method(D_METHOD("clear"), &OptionButton::clear);
	ClassDB::bind_method(D_METHOD("select", "idx"), &OptionButton::select);
	// The selected property writes through select_from_property, so it works even when set before
	// item_count.
	ClassDB::bind_method(D_METHOD("_select_int", "idx"), &OptionButton::select_from_property);
	ClassDB::bind_method(D_METHOD("get_selected"), &OptionButton::get_selected);
	ClassDB::bind_method(D_METHOD("get_selected_id"), &OptionButton::get_selected_id);
	ClassDB::bind_method(D_METHOD("set_allow_reselect", "allow"), &OptionButton::set_allow_reselect);
	ClassDB::bind_method(D_METHOD("get_allow_reselect"), &OptionButton::get_allow_reselect);
	ClassDB::bind_method(D_METHOD("show_popup"), &OptionButton::show_popup);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "selected"), "_select_int", "get_selected");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "allow_reselect"), "set_allow_reselect", "get_allow_reselect");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "item_count"), "set_item_count", "get_item_count");
	ADD_SIGNAL(MethodInfo("item_selected", PropertyInfo(Variant::INT, "index")));
	ADD_SIGNAL(MethodInfo("item_focused", PropertyInfo(Variant::INT, "index")));
}

} // namespace godot
