#include "scene_value_converter.hpp"

#include <text_format/writer.hpp>

#include <array>

namespace godot::standin {

namespace {

// The real-number arguments of a constructor, when there are exactly N of them.
template <size_t N>
std::optional<std::array<real_t, N>> real_arguments(const text::ConstructorValue &p_call) {
	if (p_call.arguments.size() != N) {
		return std::nullopt;
	}
	std::array<real_t, N> values{};
	for (size_t i = 0; i < N; ++i) {
		const std::optional<double> value = p_call.arguments[i].as_real();
		if (!value) {
			return std::nullopt;
		}
		values[i] = static_cast<real_t>(*value);
	}
	return values;
}

String to_string(const std::string &p_utf8) {
	return String::utf8(p_utf8.c_str(), static_cast<int64_t>(p_utf8.size()));
}

std::string unsupported(const text::Value &p_value) {
	return "unsupported value " + text::write_value(p_value);
}

} // namespace

std::optional<Variant> SceneValueConverter::convert(const text::Value &p_value, std::string *r_reason) const {
	return std::visit(
			[&](const auto &p_content) -> std::optional<Variant> {
				using Content = std::decay_t<decltype(p_content)>;
				if constexpr (std::is_same_v<Content, text::Value::Nil>) {
					return Variant();
				} else if constexpr (std::is_same_v<Content, bool> || std::is_same_v<Content, std::int64_t> ||
						std::is_same_v<Content, double>) {
					return Variant(p_content);
				} else if constexpr (std::is_same_v<Content, std::string>) {
					return Variant(to_string(p_content));
				} else if constexpr (std::is_same_v<Content, text::StringNameValue>) {
					return Variant(StringName(to_string(p_content.text)));
				} else if constexpr (std::is_same_v<Content, text::NodePathValue>) {
					return Variant(NodePath(to_string(p_content.path)));
				} else if constexpr (std::is_same_v<Content, text::ConstructorValue>) {
					return convert_constructor(p_content, r_reason);
				} else {
					*r_reason = unsupported(p_value);
					return std::nullopt;
				}
			},
			p_value.storage());
}

std::optional<Variant> SceneValueConverter::convert_constructor(const text::ConstructorValue &p_call,
		std::string *r_reason) const {
	if (p_call.name == "ExtResource") {
		Ref<Resource> resource = external_resource(text::Value(p_call), r_reason);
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
		if (const auto v = real_arguments<4>(p_call)) {
			return Variant(Color((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
		}
		if (const auto v = real_arguments<3>(p_call)) {
			return Variant(Color((*v)[0], (*v)[1], (*v)[2]));
		}
	}
	*r_reason = unsupported(text::Value(p_call));
	return std::nullopt;
}

Ref<Resource> SceneValueConverter::external_resource(const text::Value &p_value, std::string *r_reason) const {
	const auto *call = p_value.get_if<text::ConstructorValue>();
	const std::string *id = nullptr;
	if (call != nullptr && call->name == "ExtResource" && call->arguments.size() == 1) {
		id = call->arguments.front().get_if<std::string>();
	}
	if (id == nullptr) {
		*r_reason = "expected ExtResource(\"id\"), got " + text::write_value(p_value);
		return Ref<Resource>();
	}
	const auto found = external_resources.find(*id);
	if (found == external_resources.end()) {
		*r_reason = "unknown external resource id \"" + *id + "\"";
		return Ref<Resource>();
	}
	return found->second;
}

} // namespace godot::standin
