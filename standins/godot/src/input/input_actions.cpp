/*
 * Fills InputMap from project action entries. Each entry adds its action if missing, then parses
 * its events text as an array of object values. Each object becomes an InputEvent subclass
 * instantiated through ClassDB, with its plain properties set. Bad entries or events print an
 * error and are skipped, while the rest still load.
 */
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/input_actions.hpp>

#include <text_format/parser.hpp>

namespace godot::standin {

namespace {

// Input events only hold plain values: booleans, numbers and strings.
std::optional<Variant> plain_value(const text::Value &p_value) {
	// Any other kind, such as a nested object or a constructor, gives nullopt, and make_event then
	// skips that property.
	if (const bool *flag = p_value.get_if<bool>()) {
		return Variant(*flag);
	}
	if (const std::int64_t *integer = p_value.get_if<std::int64_t>()) {
		return Variant(*integer);
	}
	if (const double *real = p_value.get_if<double>()) {
		return Variant(*real);
	}
	if (const std::string *text = p_value.get_if<std::string>()) {
		return Variant(String::utf8(text->c_str(), static_cast<int64_t>(text->size())));
	}
	if (const text::StringNameValue *name = p_value.get_if<text::StringNameValue>()) {
		return Variant(StringName(String::utf8(name->text.c_str(), static_cast<int64_t>(name->text.size()))));
	}
	return std::nullopt;
}

Ref<InputEvent> make_event(const text::ObjectValue &p_object) {
	const StringName class_name(String::utf8(p_object.class_name.c_str(), static_cast<int64_t>(p_object.class_name.size())));
	// Only classes that ClassDB reports as deriving from InputEvent are instantiated.
	if (!ClassDB::is_parent_class(class_name, "InputEvent")) {
		return Ref<InputEvent>();
	}
	Ref<InputEvent> event(ClassDB::instantiate(class_name));
	if (event.is_null()) {
		return event;
	}
	for (const text::ObjectProperty &property : p_object.properties) {
		// Properties that are not plain values are dropped silently.
		if (const std::optional<Variant> value = plain_value(property.value)) {
			event->set(StringName(String::utf8(property.name.c_str(), static_cast<int64_t>(property.name.size()))), *value);
		}
	}
	return event;
}

} // namespace

void load_input_actions(const std::vector<InputActionEntry> &p_actions) {
	InputMap *map = InputMap::get_singleton();
	for (const InputActionEntry &entry : p_actions) {
		const StringName action(String::utf8(entry.name.c_str(), static_cast<int64_t>(entry.name.size())));
		// An existing action keeps its deadzone, and the events below are added to it.
		if (!map->has_action(action)) {
			map->add_action(action, static_cast<float>(entry.deadzone));
		}
		// Empty text leaves the action with no events and no error.
		if (entry.events_text.empty()) {
			continue;
		}
		const auto parsed = text::parse_value(entry.events_text);
		// A parse failure or a non-array value both count as invalid.
		const text::ArrayValue *events = parsed ? parsed.value().get_if<text::ArrayValue>() : nullptr;
		if (events == nullptr) {
			ERR_PRINT("Invalid events of the input action \"" + String(action) + "\".");
			continue;
		}
		for (const text::Value &item : events->items) {
			const text::ObjectValue *object = item.get_if<text::ObjectValue>();
			// Non-object items and unusable classes both come out null and are reported one by
			// one.
			const Ref<InputEvent> event = object != nullptr ? make_event(*object) : Ref<InputEvent>();
			if (event.is_null()) {
				ERR_PRINT("Invalid event of the input action \"" + String(action) + "\".");
				continue;
			}
			map->action_add_event(action, event);
		}
	}
}

} // namespace godot::standin
