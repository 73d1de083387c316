#include "config_value_text.hpp"

#include "../core/variant_text_reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace godot::standin {

namespace {

std::string to_utf8(const String &p_text) {
	const CharString bytes = p_text.utf8();
	return std::string(bytes.get_data(), static_cast<size_t>(bytes.length()));
}

// The engine writes whole components without a fraction ("Vector2(1, 2.5)") and the others in
// the float's own shortest form, so 0.1f reads "0.1" and not its double expansion.
text::Value component(real_t p_component) {
	if (std::isfinite(p_component) && std::trunc(p_component) == p_component && std::fabs(p_component) < 1e15f) {
		return text::Value(static_cast<int64_t>(p_component));
	}
	std::array<char, 32> digits{};
	const auto written = std::to_chars(digits.data(), digits.data() + digits.size() - 1, p_component);
	*written.ptr = '\0';
	return text::Value(std::strtod(digits.data(), nullptr));
}

text::Value constructor(const char *p_name, std::initializer_list<real_t> p_components) {
	text::ConstructorValue call{ p_name, {} };
	for (const real_t value : p_components) {
		call.arguments.push_back(component(value));
	}
	return text::Value(std::move(call));
}

} // namespace

bool ConfigValueText::can_hold(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::RECT2:
		case Variant::COLOR:
		case Variant::PACKED_STRING_ARRAY:
			return true;
		case Variant::ARRAY: {
			const Array items = static_cast<Array>(p_value);
			for (int64_t i = 0; i < items.size(); ++i) {
				if (!can_hold(items[i])) {
					return false;
				}
			}
			return true;
		}
		default:
			return false;
	}
}

text::Value ConfigValueText::to_text(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::BOOL:
			return text::Value(static_cast<bool>(p_value));
		case Variant::INT:
			return text::Value(static_cast<int64_t>(p_value));
		case Variant::FLOAT:
			return text::Value(static_cast<double>(p_value));
		case Variant::STRING:
			return text::Value(to_utf8(static_cast<String>(p_value)));
		case Variant::STRING_NAME:
			return text::Value(text::StringNameValue{ to_utf8(static_cast<String>(p_value)) });
		case Variant::NODE_PATH:
			return text::Value(text::NodePathValue{ to_utf8(static_cast<String>(p_value)) });
		case Variant::VECTOR2: {
			const Vector2 v = static_cast<Vector2>(p_value);
			return constructor("Vector2", { v.x, v.y });
		}
		case Variant::VECTOR3: {
			const Vector3 v = static_cast<Vector3>(p_value);
			return constructor("Vector3", { v.x, v.y, v.z });
		}
		case Variant::RECT2: {
			const Rect2 r = static_cast<Rect2>(p_value);
			return constructor("Rect2", { r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case Variant::COLOR: {
			const Color c = static_cast<Color>(p_value);
			return constructor("Color", { c.r, c.g, c.b, c.a });
		}
		case Variant::PACKED_STRING_ARRAY: {
			text::ConstructorValue call{ "PackedStringArray", {} };
			for (const String &item : static_cast<PackedStringArray>(p_value)) {
				call.arguments.emplace_back(to_utf8(item));
			}
			return text::Value(std::move(call));
		}
		case Variant::ARRAY: {
			const Array items = static_cast<Array>(p_value);
			text::ArrayValue array;
			for (int64_t i = 0; i < items.size(); ++i) {
				array.items.push_back(to_text(items[i]));
			}
			return text::Value(std::move(array));
		}
		default:
			return text::Value();
	}
}

std::optional<Variant> ConfigValueText::from_text(const text::Value &p_value, std::string *r_reason) {
	return VariantTextReader({ .containers = true }).read(p_value, r_reason);
}

} // namespace godot::standin
