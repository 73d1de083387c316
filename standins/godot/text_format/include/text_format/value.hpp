#pragma once

// Plain value model of the engine's text formats (project.godot, .gdextension, .tscn,
// ConfigFile). Deliberately free of engine types: the scene and ConfigFile layers convert.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace godot::standin::text {

class Value;
struct DictionaryEntry;
struct ObjectProperty;

// &"name"
struct StringNameValue {
	std::string text;
	bool operator==(const StringNameValue &) const = default;
};

// NodePath("path")
struct NodePathValue {
	std::string path;
	bool operator==(const NodePathValue &) const = default;
};

// [a, b]
struct ArrayValue {
	std::vector<Value> items;
	bool operator==(const ArrayValue &other) const;
};

// { key: value, ... } in source order; keys are any values.
struct DictionaryValue {
	std::vector<DictionaryEntry> entries;
	bool operator==(const DictionaryValue &other) const;
};

// Name(args...): Vector3(0, 1.5, -2), ExtResource("1_abc"), PackedStringArray("a"), ...
// Typed containers keep their type list in the name: "Array[int]" with one array argument.
struct ConstructorValue {
	std::string name;
	std::vector<Value> arguments;
	bool operator==(const ConstructorValue &other) const;
};

// Object(ClassName, "property": value, ...), as the engine stores input events.
struct ObjectValue {
	std::string class_name;
	std::vector<ObjectProperty> properties;
	bool operator==(const ObjectValue &other) const;
};

class Value {
public:
	using Nil = std::monostate;
	using Storage = std::variant<Nil, bool, std::int64_t, double, std::string, StringNameValue, NodePathValue,
			ArrayValue, DictionaryValue, ConstructorValue, ObjectValue>;

	// Defined below, once the dictionary and object element types are complete.
	Value() = default;
	Value(bool boolean);
	// Every integer type lands in int64, so `Value(1)` is an int, not a bool or a double.
	template <std::integral Integer>
	requires(!std::same_as<Integer, bool>)
			Value(Integer integer);
	Value(double real);
	Value(std::string string);
	Value(std::string_view string);
	Value(const char *string);
	Value(StringNameValue name);
	Value(NodePathValue path);
	Value(ArrayValue array);
	Value(DictionaryValue dictionary);
	Value(ConstructorValue call);
	Value(ObjectValue object);

	const Storage &storage() const { return data_; }

	bool is_nil() const { return std::holds_alternative<Nil>(data_); }
	template <typename T>
	bool is() const {
		return std::holds_alternative<T>(data_);
	}
	template <typename T>
	const T *get_if() const {
		return std::get_if<T>(&data_);
	}

	// Numbers written without a fraction read back as ints, so vector components and
	// float properties accept either.
	std::optional<double> as_real() const;

	bool operator==(const Value &other) const;

private:
	Storage data_;
};

struct DictionaryEntry {
	Value key;
	Value value;
	bool operator==(const DictionaryEntry &) const = default;
};

struct ObjectProperty {
	std::string name;
	Value value;
	bool operator==(const ObjectProperty &) const = default;
};

inline Value::Value(bool boolean) :
		data_(boolean) {}
template <std::integral Integer>
requires(!std::same_as<Integer, bool>)
		Value::Value(Integer integer) :
		data_(static_cast<std::int64_t>(integer)) {}
inline Value::Value(double real) :
		data_(real) {}
inline Value::Value(std::string string) :
		data_(std::move(string)) {}
inline Value::Value(std::string_view string) :
		data_(std::string(string)) {}
inline Value::Value(const char *string) :
		data_(std::string(string)) {}
inline Value::Value(StringNameValue name) :
		data_(std::move(name)) {}
inline Value::Value(NodePathValue path) :
		data_(std::move(path)) {}
inline Value::Value(ArrayValue array) :
		data_(std::move(array)) {}
inline Value::Value(DictionaryValue dictionary) :
		data_(std::move(dictionary)) {}
inline Value::Value(ConstructorValue call) :
		data_(std::move(call)) {}
inline Value::Value(ObjectValue object) :
		data_(std::move(object)) {}

inline bool Value::operator==(const Value &other) const {
	return data_ == other.data_;
}
inline bool ArrayValue::operator==(const ArrayValue &other) const {
	return items == other.items;
}
inline bool DictionaryValue::operator==(const DictionaryValue &other) const {
	return entries == other.entries;
}
inline bool ConstructorValue::operator==(const ConstructorValue &other) const {
	return name == other.name && arguments == other.arguments;
}
inline bool ObjectValue::operator==(const ObjectValue &other) const {
	return class_name == other.class_name && properties == other.properties;
}

} // namespace godot::standin::text
