/*
 * Turns parsed text values into engine Variants. read is the entry point: it calls convert, which
 * switches on the value's stored alternative. Scalars, strings, names and paths map straight
 * across, while constructors and arrays go to helpers, and arrays recurse back into convert for
 * each item. The rules object switches features on or off: the external-resource callback,
 * three-component colors and containers. Every failure comes back as nullopt, and read turns it
 * into a reason.
 */
#include "variant_text_reader.hpp"

#include <text_format/writer.hpp>

#include <array>

namespace godot::standin {

namespace {

String from_utf8(const std::string &p_bytes) {
	// The byte count is passed explicitly instead of relying on a terminator.
	return String::utf8(p_bytes.data(), static_cast<int64_t>(p_bytes.size()));
}

// The real-number arguments of a constructor, when there are exactly N of them.
template <size_t N>
std::optional<std::array<real_t, N>> real_arguments(const text::ConstructorValue &p_call) {
	// A wrong count fails rather than padding or truncating, so Vector2(1, 2, 3) yields nullopt.
	if (p_call.arguments.size() != N) {
		return std::nullopt;
	}
	std::array<real_t, N> values{};
	for (size_t i = 0; i < N; ++i) {
		// One argument that as_real cannot read as a number fails the whole call.
		const std::optional<double> value = p_call.arguments[i].as_real();
		if (!value) {
			return std::nullopt;
		}
		values[i] = static_cast<real_t>(*value);
	}
	return values;
}

// Every argument must be a plain string, and a single non-string rejects the whole array; no
// arguments gives an empty PackedStringArray.
std::optional<Variant> packed_strings(const text::ConstructorValue &p_call) {
	PackedStringArray strings;
	for (const text::Value &argument : p_call.arguments) {
		const std::string *item = argument.get_if<std::string>();
		if (item == nullptr) {
			return std::nullopt;
		}
		strings.push_back(from_utf8(*item));
	}
	return Variant(strings);
}

} // namespace

std::optional<Variant> VariantTextReader::read(const text::Value &p_value, std::string *r_reason) const {
	std::string lookup_reason;
	// Within this file, only the external-resource callback writes lookup_reason.
	std::optional<Variant> converted = convert(p_value, lookup_reason);
	// A reason set by the resource lookup wins; otherwise the message quotes the value written
	// back out as text.
	if (!converted && r_reason != nullptr) {
		*r_reason = lookup_reason.empty() ? "unsupported value " + text::write_value(p_value) : std::move(lookup_reason);
	}
	return converted;
}

std::optional<Variant> VariantTextReader::convert(const text::Value &p_value, std::string &r_lookup_reason) const {
	// Each alternative not listed below falls to the final branch and is unsupported.
	return std::visit(
			[&](const auto &p_content) -> std::optional<Variant> {
				using Content = std::decay_t<decltype(p_content)>;
				if constexpr (std::is_same_v<Content, text::Value::Nil>) {
					return Variant();
				} else if constexpr (std::is_same_v<Content, bool> || std::is_same_v<Content, int64_t> ||
						std::is_same_v<Content, double>) {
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
				} else {
					return std::nullopt;
				}
			},
			p_value.storage());
}

std::optional<Variant> VariantTextReader::convert_constructor(const text::ConstructorValue &p_call,
		std::string &r_lookup_reason) const {
	// Without a callback, ExtResource matches none of the names below and ends as nullopt with no
	// reason.
	if (p_call.name == "ExtResource" && rules.external_resources) {
		// The whole call is wrapped back into a Value, so the callback sees the name and its
		// arguments.
		const Ref<Resource> resource = rules.external_resources(text::Value(p_call), &r_lookup_reason);
		if (resource.is_null()) {
			return std::nullopt;
		}
		return Variant(static_cast<const Object *>(resource.ptr()));
	}
	if (p_call.name == "Vector2") {
		if (const auto v = real_arguments<2>(p_call)) {
			return Variant(Vector2((*v)[0], (*v)[1]));
		}
	} else if (p_call.name == "Vector3") {
		if (const auto v = real_arguments<3>(p_call)) {
			return Variant(Vector3((*v)[0], (*v)[1], (*v)[2]));
		}
	} else if (p_call.name == "Rect2") {
		if (const auto v = real_arguments<4>(p_call)) {
			return Variant(Rect2((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
		}
	} else if (p_call.name == "Color") {
		// Four components are tried first, so Color(1, 0, 0, 0.5) never reaches the
		// three-component form.
		if (const auto v = real_arguments<4>(p_call)) {
			return Variant(Color((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
		}
		// Three components are accepted only under this rule; the three-argument Color constructor
		// supplies the alpha.
		if (rules.colors_without_alpha) {
			if (const auto v = real_arguments<3>(p_call)) {
				return Variant(Color((*v)[0], (*v)[1], (*v)[2]));
			}
		}
	} else if (p_call.name == "PackedStringArray" && rules.containers) {
		return packed_strings(p_call);
	}
	// Known names with bad arguments and unknown names both end here without a reason, so read
	// reports the value's text.
	return std::nullopt;
}

std::optional<Variant> VariantTextReader::convert_array(const text::ArrayValue &p_array,
		std::string &r_lookup_reason) const {
	// With containers off, every array is rejected whole, even an empty one.
	if (!rules.containers) {
		return std::nullopt;
	}
	Array items;
	for (const text::Value &item : p_array.items) {
		// Items share r_lookup_reason, and the first failing item aborts the whole array.
		std::optional<Variant> converted = convert(item, r_lookup_reason);
		if (!converted) {
			return std::nullopt;
		}
		items.push_back(*converted);
	}
	return Variant(items);
}

} // namespace godot::standin
