/*
 * Builds text values from Variants. write switches on the Variant's type: rows of the type list
 * expand into cases that call the text_form overload for the stored type, and NIL, BOOL, INT and
 * FLOAT are handled directly. Math types become named constructors whose real components pass
 * through component. Packed arrays flatten their items into one constructor's arguments, and
 * arrays and dictionaries recurse into write, failing as a whole when any element has no text
 * form. Dictionary keys are first ordered by key_before with a stable sort.
 */
#include <engine_text/variant_text_writer.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace godot::standin {

namespace {

using MaybeText = std::optional<text::Value>;

// The length is passed explicitly, so the copy takes all of the CharString's bytes rather than
// stopping at a terminator.
std::string to_utf8(const String &p_text) {
	const CharString bytes = p_text.utf8();
	return std::string(bytes.get_data(), static_cast<size_t>(bytes.length()));
}

// The engine writes whole components without a fraction ("Vector2(1, 2.5)") and the others in
// the float's own shortest form, so 0.1f reads "0.1" and not its double expansion.
template <typename Real>
text::Value component(Real p_component) {
	// 2.0f becomes the integer 2 and is written "2", while 2.5f takes the float path. The 1e15
	// bound keeps the int64_t cast in range, so larger whole values, infinities and NaN keep their
	// real form.
	if (std::isfinite(p_component) && std::trunc(p_component) == p_component && std::fabs(p_component) < Real(1e15)) {
		return text::Value(static_cast<int64_t>(p_component));
	}
	std::array<char, 32> digits{};
	// to_chars on the Real type gives that type's shortest round-trip text. strtod then reads
	// "0.1" as the double 0.1, not as 0.100000001490116… from widening 0.1f. The last slot is kept
	// free for the terminator.
	const auto written = std::to_chars(digits.data(), digits.data() + digits.size() - 1, p_component);
	*written.ptr = '\0';
	return text::Value(std::strtod(digits.data(), nullptr));
}

// Components arrive as real_t, so integer sources are widened before component decides how each is
// written.
text::Value constructor(const char *p_name, std::initializer_list<real_t> p_components) {
	text::ConstructorValue call{ p_name, {} };
	for (const real_t value : p_components) {
		call.arguments.push_back(component(value));
	}
	return text::Value(std::move(call));
}

// Integer vector components stay int64_t and never pass through component.
text::Value integer_constructor(const char *p_name, std::initializer_list<int64_t> p_components) {
	text::ConstructorValue call{ p_name, {} };
	for (const int64_t value : p_components) {
		call.arguments.emplace_back(value);
	}
	return text::Value(std::move(call));
}

// Real items go through component and integers are stored as they are; strings, vectors and
// colours follow in the overloads below.
void append_components(text::ConstructorValue &r_call, float p_item) {
	r_call.arguments.push_back(component(p_item));
}
void append_components(text::ConstructorValue &r_call, double p_item) {
	r_call.arguments.push_back(component(p_item));
}
void append_components(text::ConstructorValue &r_call, int32_t p_item) {
	r_call.arguments.emplace_back(p_item);
}
void append_components(text::ConstructorValue &r_call, int64_t p_item) {
	r_call.arguments.emplace_back(p_item);
}
void append_components(text::ConstructorValue &r_call, const String &p_item) {
	r_call.arguments.emplace_back(to_utf8(p_item));
}
void append_components(text::ConstructorValue &r_call, const Vector2 &p_item) {
	// Vector and colour items add their components in order, which is the grouping packed_array in
	// the reader expects.
	r_call.arguments.insert(r_call.arguments.end(), { component(p_item.x), component(p_item.y) });
}
void append_components(text::ConstructorValue &r_call, const Vector3 &p_item) {
	r_call.arguments.insert(r_call.arguments.end(), { component(p_item.x), component(p_item.y), component(p_item.z) });
}
void append_components(text::ConstructorValue &r_call, const Color &p_item) {
	r_call.arguments.insert(r_call.arguments.end(), { component(p_item.r), component(p_item.g), component(p_item.b), component(p_item.a) });
}

// Vector3(...) and friends flatten their items into one argument list.
template <typename T>
text::Value packed(const char *p_name, const T &p_array) {
	// PackedVector2Array with (1, 2) and (3.5, 4) becomes PackedVector2Array(1, 2, 3.5, 4).
	text::ConstructorValue call{ p_name, {} };
	for (const auto &item : p_array) {
		append_components(call, item);
	}
	return text::Value(std::move(call));
}

bool is_text_key(const Variant &p_key) {
	return p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME;
}

// The engine's order of keys in the text: String and StringName alphabetically among
// themselves; otherwise by type, then numbers by value; the rest keep their order.
bool key_before(const Variant &p_a, const Variant &p_b) {
	if (is_text_key(p_a) && is_text_key(p_b)) {
		// Two text keys compare by their text alone, so String "b" and StringName &"a" order as
		// &"a" before "b" regardless of their kinds.
		return p_a.stringify() < p_b.stringify();
	}
	if (p_a.get_type() != p_b.get_type()) {
		// Different kinds order by their Variant::Type enum values.
		return p_a.get_type() < p_b.get_type();
	}
	switch (p_a.get_type()) {
		case Variant::BOOL:
			// false before true.
			return !static_cast<bool>(p_a) && static_cast<bool>(p_b);
		case Variant::INT:
			return static_cast<int64_t>(p_a) < static_cast<int64_t>(p_b);
		case Variant::FLOAT:
			return static_cast<double>(p_a) < static_cast<double>(p_b);
		default:
			// Other keys of one kind compare equal, so they keep the order that keys() gave them.
			return false;
	}
}

MaybeText write_array(const Array &p_array) {
	text::ArrayValue array;
	for (int64_t i = 0; i < p_array.size(); ++i) {
		MaybeText item = VariantTextWriter::write(p_array[i]);
		if (!item) {
			return std::nullopt;
		}
		array.items.push_back(std::move(*item));
	}
	return text::Value(std::move(array));
}

MaybeText write_dictionary(const Dictionary &p_dictionary) {
	const Array key_list = p_dictionary.keys();
	std::vector<Variant> keys;
	for (int64_t i = 0; i < key_list.size(); ++i) {
		keys.push_back(key_list[i]);
	}
	// The stable sort is what keeps those equal keys in their original order.
	std::stable_sort(keys.begin(), keys.end(), key_before);
	text::DictionaryValue dictionary;
	for (const Variant &key : keys) {
		MaybeText key_text = VariantTextWriter::write(key);
		MaybeText value_text = VariantTextWriter::write(p_dictionary[key]);
		// A key or value without a text form fails the whole dictionary.
		if (!key_text || !value_text) {
			return std::nullopt;
		}
		dictionary.entries.push_back({ std::move(*key_text), std::move(*value_text) });
	}
	return text::Value(std::move(dictionary));
}

// One text form per stored value type: a row added to the Variant list without one does not
// compile.
MaybeText text_form(bool p_value) {
	return text::Value(p_value);
}
MaybeText text_form(int64_t p_value) {
	return text::Value(p_value);
}
MaybeText text_form(double p_value) {
	return text::Value(p_value);
}
MaybeText text_form(const String &p_value) {
	return text::Value(to_utf8(p_value));
}
MaybeText text_form(const StringName &p_value) {
	return text::Value(text::StringNameValue{ to_utf8(String(p_value)) });
}
MaybeText text_form(const NodePath &p_value) {
	return text::Value(text::NodePathValue{ to_utf8(String(p_value)) });
}
MaybeText text_form(const Vector2 &p_v) {
	return constructor("Vector2", { p_v.x, p_v.y });
}
MaybeText text_form(const Vector2i &p_v) {
	return integer_constructor("Vector2i", { p_v.x, p_v.y });
}
MaybeText text_form(const Rect2 &p_r) {
	return constructor("Rect2", { p_r.position.x, p_r.position.y, p_r.size.x, p_r.size.y });
}
MaybeText text_form(const Vector3 &p_v) {
	return constructor("Vector3", { p_v.x, p_v.y, p_v.z });
}
MaybeText text_form(const Vector3i &p_v) {
	return integer_constructor("Vector3i", { p_v.x, p_v.y, p_v.z });
}
MaybeText text_form(const Quaternion &p_q) {
	return constructor("Quaternion", { p_q.x, p_q.y, p_q.z, p_q.w });
}
MaybeText text_form(const AABB &p_box) {
	return constructor("AABB", { p_box.position.x, p_box.position.y, p_box.position.z, p_box.size.x, p_box.size.y, p_box.size.z });
}
// Row by row, as the engine writes both.
MaybeText text_form(const Basis &p_b) {
	return constructor("Basis", { p_b[0].x, p_b[0].y, p_b[0].z, p_b[1].x, p_b[1].y, p_b[1].z, p_b[2].x, p_b[2].y, p_b[2].z });
}
MaybeText text_form(const Transform3D &p_t) {
	const Basis &b = p_t.basis;
	// The basis rows come first and the origin last: twelve components, the layout the reader's
	// Transform3D expects.
	return constructor("Transform3D", { b[0].x, b[0].y, b[0].z, b[1].x, b[1].y, b[1].z, b[2].x, b[2].y, b[2].z, p_t.origin.x, p_t.origin.y, p_t.origin.z });
}
MaybeText text_form(const Color &p_c) {
	return constructor("Color", { p_c.r, p_c.g, p_c.b, p_c.a });
}
MaybeText text_form(const Callable &) {
	// No text form, so any array or dictionary holding a callable fails as well.
	return std::nullopt;
}
MaybeText text_form(const Dictionary &p_value) {
	return write_dictionary(p_value);
}
MaybeText text_form(const Array &p_value) {
	return write_array(p_value);
}
// The engine writes bytes as base64 in newer scene formats; nothing here needs either form.
MaybeText text_form(const PackedByteArray &) {
	return std::nullopt;
}
MaybeText text_form(const PackedInt32Array &p_value) {
	return packed("PackedInt32Array", p_value);
}
MaybeText text_form(const PackedInt64Array &p_value) {
	return packed("PackedInt64Array", p_value);
}
MaybeText text_form(const PackedFloat32Array &p_value) {
	return packed("PackedFloat32Array", p_value);
}
MaybeText text_form(const PackedFloat64Array &p_value) {
	return packed("PackedFloat64Array", p_value);
}
MaybeText text_form(const PackedStringArray &p_value) {
	return packed("PackedStringArray", p_value);
}
MaybeText text_form(const PackedVector2Array &p_value) {
	return packed("PackedVector2Array", p_value);
}
MaybeText text_form(const PackedVector3Array &p_value) {
	return packed("PackedVector3Array", p_value);
}
MaybeText text_form(const PackedColorArray &p_value) {
	return packed("PackedColorArray", p_value);
}

template <typename T>
T held(const Variant &p_value) {
	// Uses the Variant's conversion operator to the stored type, which selects the matching
	// text_form overload.
	return static_cast<T>(p_value);
}

} // namespace

std::optional<text::Value> VariantTextWriter::write(const Variant &p_value) {
	switch (p_value.get_type()) {
#define GODOT_STANDIN_VARIANT_TEXT_FORM(m_type, m_enum) \
	case Variant::m_enum:                               \
		return text_form(held<m_type>(p_value));
		GODOT_STANDIN_VARIANT_TYPES(GODOT_STANDIN_VARIANT_IGNORE_ROW, GODOT_STANDIN_VARIANT_TEXT_FORM)
#undef GODOT_STANDIN_VARIANT_TEXT_FORM
		case Variant::NIL:
			return text::Value();
		case Variant::BOOL:
			return text_form(static_cast<bool>(p_value));
		case Variant::INT:
			return text_form(static_cast<int64_t>(p_value));
		case Variant::FLOAT:
			return text_form(static_cast<double>(p_value));
		// Any type without a case, such as objects, has no text form.
		default:
			return std::nullopt;
	}
}

} // namespace godot::standin
