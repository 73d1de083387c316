/*
 * Turns parsed text values into Variants by visiting whichever alternative the value stores.
 * Scalars and strings map directly. A constructor tries the resource lookups first, then the
 * fixed-size math types, then the three-component colour and the packed arrays as the rules allow.
 * Arrays and dictionaries recurse back into convert. Every step returns nullopt at the first part
 * that does not fit, so one bad nested item fails the whole value. The only state is the copied
 * Rules and a lookup reason string passed by reference through the recursion, which read replaces
 * with an "unsupported value" message when it stays empty.
 */
#include <engine_text/variant_text_reader.hpp>

#include <text_format/writer.hpp>

#include <array>
#include <type_traits>
#include <utility>

namespace godot::standin {

namespace {

// The byte count is passed along, so the conversion takes exactly the std::string's bytes and does
// not depend on a terminating zero.
String from_utf8(const std::string &p_bytes) {
	return String::utf8(p_bytes.data(), static_cast<int64_t>(p_bytes.size()));
}

// The real-number arguments of a constructor, when there are exactly N of them.
template <size_t N>
std::optional<std::array<real_t, N>> real_arguments(const text::ConstructorValue &p_call) {
	// A wrong count rejects the call: Vector2(1, 2, 3) fails real_arguments<2>, and math_value
	// then reaches its final nullopt.
	if (p_call.arguments.size() != N) {
		return std::nullopt;
	}
	std::array<real_t, N> values{};
	for (size_t i = 0; i < N; ++i) {
		// The first argument that as_real cannot give as a real rejects the whole call.
		const std::optional<double> value = p_call.arguments[i].as_real();
		if (!value) {
			return std::nullopt;
		}
		// Narrowed to real_t, so precision follows the build's real_t.
		values[i] = static_cast<real_t>(*value);
	}
	return values;
}

// The integer arguments of a constructor, when there are exactly N of them.
template <size_t N>
std::optional<std::array<int32_t, N>> integer_arguments(const text::ConstructorValue &p_call) {
	if (p_call.arguments.size() != N) {
		return std::nullopt;
	}
	std::array<int32_t, N> values{};
	for (size_t i = 0; i < N; ++i) {
		// Only arguments stored as int64_t count, so Vector2i(1.0, 2) is rejected even though 1.0
		// is whole.
		const int64_t *value = p_call.arguments[i].get_if<int64_t>();
		if (value == nullptr) {
			return std::nullopt;
		}
		values[i] = static_cast<int32_t>(*value);
	}
	return values;
}

// Math values: the constructor's name and as many numbers as the type has components.
std::optional<Variant> math_value(const text::ConstructorValue &p_call) {
	const std::string &name = p_call.name;
	// A known name whose arguments do not fit falls to the final nullopt; no other branch is
	// tried.
	if (name == "Vector2") {
		if (const auto v = real_arguments<2>(p_call)) {
			return Variant(Vector2((*v)[0], (*v)[1]));
		}
	} else if (name == "Vector2i") {
		if (const auto v = integer_arguments<2>(p_call)) {
			return Variant(Vector2i((*v)[0], (*v)[1]));
		}
	} else if (name == "Rect2") {
		if (const auto v = real_arguments<4>(p_call)) {
			return Variant(Rect2((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
		}
	} else if (name == "Vector3") {
		if (const auto v = real_arguments<3>(p_call)) {
			return Variant(Vector3((*v)[0], (*v)[1], (*v)[2]));
		}
	} else if (name == "Vector3i") {
		if (const auto v = integer_arguments<3>(p_call)) {
			return Variant(Vector3i((*v)[0], (*v)[1], (*v)[2]));
		}
	} else if (name == "Quaternion") {
		if (const auto v = real_arguments<4>(p_call)) {
			return Variant(Quaternion((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
		}
	} else if (name == "AABB") {
		if (const auto v = real_arguments<6>(p_call)) {
			return Variant(AABB(Vector3((*v)[0], (*v)[1], (*v)[2]), Vector3((*v)[3], (*v)[4], (*v)[5])));
		}
	} else if (name == "Basis") {
		// Row by row.
		if (const auto v = real_arguments<9>(p_call)) {
			return Variant(Basis((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5], (*v)[6], (*v)[7], (*v)[8]));
		}
	} else if (name == "Transform3D") {
		// The basis row by row, then the origin.
		if (const auto v = real_arguments<12>(p_call)) {
			const auto &c = *v;
			return Variant(Transform3D(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11]));
		}
	} else if (name == "Color") {
		// Only the four-argument form is read here; Color(r, g, b) is left to convert_constructor
		// under colors_without_alpha.
		if (const auto v = real_arguments<4>(p_call)) {
			return Variant(Color((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
		}
	}
	return std::nullopt;
}

// Items of a packed array: each takes one argument, or N flattened numbers for vectors and colours.
std::optional<String> item_from(const text::Value &p_value, String *) {
	// PackedStringArray items must be quoted strings; a number item rejects the array.
	const std::string *text = p_value.get_if<std::string>();
	return text != nullptr ? std::optional<String>(from_utf8(*text)) : std::nullopt;
}
template <typename T>
requires std::is_integral_v<T>
		std::optional<T> item_from(const text::Value &p_value, T *) {
	// Integral items must be stored as int64_t and are cast to the array's item type, such as
	// int32_t for PackedInt32Array.
	const int64_t *value = p_value.get_if<int64_t>();
	return value != nullptr ? std::optional<T>(static_cast<T>(*value)) : std::nullopt;
}
template <typename T>
requires std::is_floating_point_v<T>
		std::optional<T> item_from(const text::Value &p_value, T *) {
	const std::optional<double> value = p_value.as_real();
	return value ? std::optional<T>(static_cast<T>(*value)) : std::nullopt;
}

// With one component each argument is one item; otherwise the arguments are grouped.
// PackedVector2Array(1, 2, 3, 4) gives (1, 2) and (3, 4), while five arguments fail the remainder
// check.
template <typename Packed, size_t Components>
std::optional<Variant> packed_array(const text::ConstructorValue &p_call) {
	using Item = typename Packed::value_type;
	Packed items;
	if constexpr (Components == 1) {
		for (const text::Value &argument : p_call.arguments) {
			// The null Item pointer only selects the item_from overload by its type.
			const std::optional<Item> item = item_from(argument, static_cast<Item *>(nullptr));
			if (!item) {
				return std::nullopt;
			}
			items.push_back(*item);
		}
	} else {
		if (p_call.arguments.size() % Components != 0) {
			return std::nullopt;
		}
		for (size_t first = 0; first < p_call.arguments.size(); first += Components) {
			// A nameless constructor copying just this group's arguments lets real_arguments check
			// the count and convert the numbers.
			text::ConstructorValue one{ "", { p_call.arguments.begin() + first, p_call.arguments.begin() + first + Components } };
			const std::optional<std::array<real_t, Components>> c = real_arguments<Components>(one);
			if (!c) {
				return std::nullopt;
			}
			if constexpr (std::is_same_v<Item, Vector2>) {
				items.push_back(Vector2((*c)[0], (*c)[1]));
			} else if constexpr (std::is_same_v<Item, Vector3>) {
				items.push_back(Vector3((*c)[0], (*c)[1], (*c)[2]));
			} else {
				// Reached only for PackedColorArray, the one four-component packed type in the
				// table.
				items.push_back(Color((*c)[0], (*c)[1], (*c)[2], (*c)[3]));
			}
		}
	}
	return Variant(items);
}

std::optional<Variant> packed_value(const text::ConstructorValue &p_call) {
	using Reader = std::optional<Variant> (*)(const text::ConstructorValue &);
	// A name absent from this table yields nullopt, so an unknown constructor still fails when
	// containers are allowed.
	static const std::pair<const char *, Reader> readers[] = {
		{ "PackedInt32Array", packed_array<PackedInt32Array, 1> },
		{ "PackedInt64Array", packed_array<PackedInt64Array, 1> },
		{ "PackedFloat32Array", packed_array<PackedFloat32Array, 1> },
		{ "PackedFloat64Array", packed_array<PackedFloat64Array, 1> },
		{ "PackedStringArray", packed_array<PackedStringArray, 1> },
		{ "PackedVector2Array", packed_array<PackedVector2Array, 2> },
		{ "PackedVector3Array", packed_array<PackedVector3Array, 3> },
		{ "PackedColorArray", packed_array<PackedColorArray, 4> },
	};
	for (const auto &[name, reader] : readers) {
		if (p_call.name == name) {
			return reader(p_call);
		}
	}
	return std::nullopt;
}

} // namespace

// lookup_reason starts empty, and only a resource lookup writes to it.
std::optional<Variant> VariantTextReader::read(const text::Value &p_value, std::string *r_reason) const {
	std::string lookup_reason;
	std::optional<Variant> converted = convert(p_value, lookup_reason);
	if (!converted && r_reason != nullptr) {
		*r_reason = lookup_reason.empty() ? "unsupported value " + text::write_value(p_value) : std::move(lookup_reason);
	}
	return converted;
}

std::optional<Variant> VariantTextReader::convert(const text::Value &p_value, std::string &r_lookup_reason) const {
	return std::visit(
			[&](const auto &p_content) -> std::optional<Variant> {
				using Content = std::decay_t<decltype(p_content)>;
				if constexpr (std::is_same_v<Content, text::Value::Nil>) {
					return Variant();
				} else if constexpr (std::is_same_v<Content, bool> || std::is_same_v<Content, int64_t> ||
						std::is_same_v<Content, double>) {
					// bool, int64_t and double become Variants of the same kind unchanged.
					return Variant(p_content);
				} else if constexpr (std::is_same_v<Content, std::string>) {
					return Variant(from_utf8(p_content));
				} else if constexpr (std::is_same_v<Content, text::StringNameValue>) {
					return Variant(StringName(from_utf8(p_content.text)));
				} else if constexpr (std::is_same_v<Content, text::NodePathValue>) {
					return Variant(NodePath(from_utf8(p_content.path)));
				} else if constexpr (std::is_same_v<Content, text::ConstructorValue>) {
					return convert_constructor(p_content, r_lookup_reason);
				} else if constexpr (std::is_same_v<Content, text::ArrayValue>) {
					return convert_array(p_content, r_lookup_reason);
				} else if constexpr (std::is_same_v<Content, text::DictionaryValue>) {
					return convert_dictionary(p_content, r_lookup_reason);
				} else {
					// Any other stored alternative has no Variant form here.
					return std::nullopt;
				}
			},
			p_value.storage());
}

std::optional<Variant> VariantTextReader::convert_constructor(const text::ConstructorValue &p_call,
		std::string &r_lookup_reason) const {
	// The lookup is chosen by name. When it is unset, ExtResource and SubResource fall through to
	// the readers below, none of which knows those names, so they fail as unknown constructors.
	const ResourceLookup *lookup = p_call.name == "ExtResource" ? &rules.external_resources
			: p_call.name == "SubResource"                      ? &rules.sub_resources
																: nullptr;
	if (lookup != nullptr && *lookup) {
		// The whole call is wrapped back into a Value, so the lookup sees both the name and the id
		// argument.
		const Ref<Resource> resource = (*lookup)(text::Value(p_call), &r_lookup_reason);
		if (resource.is_null()) {
			return std::nullopt;
		}
		return Variant(static_cast<const Object *>(resource.ptr()));
	}
	if (std::optional<Variant> value = math_value(p_call)) {
		return value;
	}
	// Runs only after math_value rejected the call, so four-argument colours are already taken and
	// only the three-argument form is caught here.
	if (p_call.name == "Color" && rules.colors_without_alpha) {
		if (const auto v = real_arguments<3>(p_call)) {
			return Variant(Color((*v)[0], (*v)[1], (*v)[2]));
		}
	}
	// The containers rule gates the packed arrays too.
	if (rules.containers) {
		return packed_value(p_call);
	}
	return std::nullopt;
}

std::optional<Variant> VariantTextReader::convert_array(const text::ArrayValue &p_array,
		std::string &r_lookup_reason) const {
	// Without the containers rule any array fails, even an empty one.
	if (!rules.containers) {
		return std::nullopt;
	}
	Array items;
	for (const text::Value &item : p_array.items) {
		// The shared reason lets a refusal deep inside an item reach read's caller.
		std::optional<Variant> converted = convert(item, r_lookup_reason);
		if (!converted) {
			return std::nullopt;
		}
		items.push_back(*converted);
	}
	return Variant(items);
}

std::optional<Variant> VariantTextReader::convert_dictionary(const text::DictionaryValue &p_dictionary,
		std::string &r_lookup_reason) const {
	if (!rules.containers) {
		return std::nullopt;
	}
	Dictionary entries;
	for (const text::DictionaryEntry &entry : p_dictionary.entries) {
		std::optional<Variant> key = convert(entry.key, r_lookup_reason);
		if (!key) {
			return std::nullopt;
		}
		std::optional<Variant> value = convert(entry.value, r_lookup_reason);
		if (!value) {
			return std::nullopt;
		}
		// For a repeated key the later entry overwrites the earlier one.
		entries[*key] = *value;
	}
	return Variant(entries);
}

} // namespace godot::standin
