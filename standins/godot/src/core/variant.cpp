#include "core_internal.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cmath>
#include <limits>

namespace godot {

namespace standin {

VariantObjectSlot::VariantObjectSlot(const Object *p_object) :
		object(const_cast<Object *>(p_object)) {
	if (object == nullptr) {
		return;
	}
	id = ObjectID(object->get_instance_id());
	if (auto *counted_object = dynamic_cast<RefCounted *>(object)) {
		counted = counted_object->reference();
	}
}

VariantObjectSlot::VariantObjectSlot(const VariantObjectSlot &p_other) :
		object(p_other.object), id(p_other.id), counted(p_other.counted) {
	if (counted) {
		static_cast<RefCounted *>(object)->reference();
	}
}

VariantObjectSlot::VariantObjectSlot(VariantObjectSlot &&p_other) noexcept :
		object(p_other.object), id(p_other.id), counted(p_other.counted) {
	p_other.object = nullptr;
	p_other.id = ObjectID();
	p_other.counted = false;
}

VariantObjectSlot &VariantObjectSlot::operator=(const VariantObjectSlot &p_other) {
	if (this != &p_other) {
		VariantObjectSlot copy(p_other);
		*this = std::move(copy);
	}
	return *this;
}

VariantObjectSlot &VariantObjectSlot::operator=(VariantObjectSlot &&p_other) noexcept {
	if (this != &p_other) {
		release();
		object = p_other.object;
		id = p_other.id;
		counted = p_other.counted;
		p_other.object = nullptr;
		p_other.id = ObjectID();
		p_other.counted = false;
	}
	return *this;
}

VariantObjectSlot::~VariantObjectSlot() {
	release();
}

void VariantObjectSlot::release() {
	if (counted && static_cast<RefCounted *>(object)->unreference()) {
		memdelete(static_cast<RefCounted *>(object));
	}
	object = nullptr;
	id = ObjectID();
	counted = false;
}

Object *VariantObjectSlot::get_live_object() const {
	if (counted) {
		return object;
	}
	if (id.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(id);
}

} // namespace standin

namespace {

constexpr Variant::Type storage_types[] = {
	Variant::NIL,
	Variant::BOOL,
	Variant::INT,
	Variant::FLOAT,
	Variant::STRING,
	Variant::STRING_NAME,
	Variant::NODE_PATH,
	Variant::VECTOR2,
	Variant::VECTOR3,
	Variant::RECT2,
	Variant::COLOR,
	Variant::OBJECT,
	Variant::CALLABLE,
	Variant::ARRAY,
	Variant::PACKED_BYTE_ARRAY,
	Variant::PACKED_STRING_ARRAY,
};

bool is_numeric(Variant::Type p_type) {
	return p_type == Variant::BOOL || p_type == Variant::INT || p_type == Variant::FLOAT;
}

bool is_string_like(Variant::Type p_type) {
	return p_type == Variant::STRING || p_type == Variant::STRING_NAME || p_type == Variant::NODE_PATH;
}

String real_text(double p_value) {
	String text = String::num(p_value);
	if (std::isfinite(p_value) && text.find_char('.') < 0 && text.find_char('e') < 0) {
		text += ".0";
	}
	return text;
}

String quoted(const String &p_text) {
	return "\"" + p_text + "\"";
}

} // namespace

Variant::Variant(const Object *p_object) :
		data(standin::VariantObjectSlot(p_object)) {}

Variant::Type Variant::get_type() const {
	return storage_types[data.index()];
}

String Variant::get_type_name(Type p_type) {
	static const char *const names[VARIANT_MAX] = {
		"Nil",
		"bool",
		"int",
		"float",
		"String",
		"Vector2",
		"Vector2i",
		"Rect2",
		"Rect2i",
		"Vector3",
		"Vector3i",
		"Transform2D",
		"Vector4",
		"Vector4i",
		"Plane",
		"Quaternion",
		"AABB",
		"Basis",
		"Transform3D",
		"Projection",
		"Color",
		"StringName",
		"NodePath",
		"RID",
		"Object",
		"Callable",
		"Signal",
		"Dictionary",
		"Array",
		"PackedByteArray",
		"PackedInt32Array",
		"PackedInt64Array",
		"PackedFloat32Array",
		"PackedFloat64Array",
		"PackedStringArray",
		"PackedVector2Array",
		"PackedVector3Array",
		"PackedColorArray",
		"PackedVector4Array",
	};
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return "";
	}
	return names[p_type];
}

bool Variant::can_convert_strict(Type p_from, Type p_to) {
	if (p_to == NIL || p_from == p_to) {
		return true;
	}
	if (is_numeric(p_from) && is_numeric(p_to)) {
		return true;
	}
	if (is_string_like(p_from) && is_string_like(p_to)) {
		return true;
	}
	return p_to == OBJECT && p_from == NIL;
}

int64_t Variant::to_int64() const {
	switch (get_type()) {
		case BOOL:
			return std::get<bool>(data) ? 1 : 0;
		case INT:
			return std::get<int64_t>(data);
		case FLOAT: {
			const double value = std::get<double>(data);
			if (std::isnan(value)) {
				return 0;
			}
			// Truncates toward zero; out-of-range values saturate instead of being undefined.
			if (value >= 9223372036854775807.0) {
				return std::numeric_limits<int64_t>::max();
			}
			if (value <= -9223372036854775808.0) {
				return std::numeric_limits<int64_t>::min();
			}
			return static_cast<int64_t>(value);
		}
		case STRING:
			return std::get<String>(data).to_int();
		default:
			return 0;
	}
}

double Variant::to_double() const {
	switch (get_type()) {
		case BOOL:
			return std::get<bool>(data) ? 1.0 : 0.0;
		case INT:
			return static_cast<double>(std::get<int64_t>(data));
		case FLOAT:
			return std::get<double>(data);
		case STRING:
			return std::get<String>(data).to_float();
		default:
			return 0.0;
	}
}

Variant::operator StringName() const {
	if (const auto *name = std::get_if<StringName>(&data)) {
		return *name;
	}
	return StringName(stringify());
}

Variant::operator NodePath() const {
	if (const auto *path = std::get_if<NodePath>(&data)) {
		return *path;
	}
	if (const auto *text = std::get_if<String>(&data)) {
		return NodePath(*text);
	}
	if (const auto *name = std::get_if<StringName>(&data)) {
		return NodePath(String(*name));
	}
	return NodePath();
}

Variant::operator Vector2() const {
	const auto *value = std::get_if<Vector2>(&data);
	return value != nullptr ? *value : Vector2();
}

Variant::operator Vector3() const {
	const auto *value = std::get_if<Vector3>(&data);
	return value != nullptr ? *value : Vector3();
}

Variant::operator Rect2() const {
	const auto *value = std::get_if<Rect2>(&data);
	return value != nullptr ? *value : Rect2();
}

Variant::operator Color() const {
	const auto *value = std::get_if<Color>(&data);
	return value != nullptr ? *value : Color();
}

Variant::operator Callable() const {
	const auto *value = std::get_if<Callable>(&data);
	return value != nullptr ? *value : Callable();
}

Variant::operator Array() const {
	if (const auto *value = std::get_if<Array>(&data)) {
		return *value;
	}
	Array result;
	if (const auto *bytes = std::get_if<PackedByteArray>(&data)) {
		for (uint8_t byte : *bytes) {
			result.push_back(byte);
		}
	} else if (const auto *strings = std::get_if<PackedStringArray>(&data)) {
		for (const String &text : *strings) {
			result.push_back(text);
		}
	}
	return result;
}

Variant::operator PackedByteArray() const {
	if (const auto *value = std::get_if<PackedByteArray>(&data)) {
		return *value;
	}
	PackedByteArray result;
	if (const auto *array = std::get_if<Array>(&data)) {
		for (int64_t i = 0; i < array->size(); ++i) {
			result.push_back(static_cast<uint8_t>((*array)[i]));
		}
	}
	return result;
}

Variant::operator PackedStringArray() const {
	if (const auto *value = std::get_if<PackedStringArray>(&data)) {
		return *value;
	}
	PackedStringArray result;
	if (const auto *array = std::get_if<Array>(&data)) {
		for (int64_t i = 0; i < array->size(); ++i) {
			result.push_back((*array)[i].stringify());
		}
	}
	return result;
}

Variant::operator Object *() const {
	const auto *slot = std::get_if<standin::VariantObjectSlot>(&data);
	return slot != nullptr ? slot->get_live_object() : nullptr;
}

ObjectID Variant::get_object_id() const {
	const auto *slot = std::get_if<standin::VariantObjectSlot>(&data);
	return slot != nullptr ? slot->get_id() : ObjectID();
}

String Variant::stringify() const {
	switch (get_type()) {
		case NIL:
			return "<null>";
		case BOOL:
			return std::get<bool>(data) ? "true" : "false";
		case INT:
			return String::num_int64(std::get<int64_t>(data));
		case FLOAT:
			return real_text(std::get<double>(data));
		case STRING:
			return std::get<String>(data);
		case STRING_NAME:
			return String(std::get<StringName>(data));
		case NODE_PATH:
			return String(std::get<NodePath>(data));
		case VECTOR2: {
			const Vector2 &v = std::get<Vector2>(data);
			return "(" + real_text(v.x) + ", " + real_text(v.y) + ")";
		}
		case VECTOR3: {
			const Vector3 &v = std::get<Vector3>(data);
			return "(" + real_text(v.x) + ", " + real_text(v.y) + ", " + real_text(v.z) + ")";
		}
		case RECT2: {
			const Rect2 &r = std::get<Rect2>(data);
			return "[P: " + Variant(r.position).stringify() + ", S: " + Variant(r.size).stringify() + "]";
		}
		case COLOR: {
			const Color &c = std::get<Color>(data);
			return "(" + real_text(c.r) + ", " + real_text(c.g) + ", " + real_text(c.b) + ", " + real_text(c.a) + ")";
		}
		case OBJECT: {
			const auto &slot = std::get<standin::VariantObjectSlot>(data);
			if (slot.get_id().is_null()) {
				return "<null>";
			}
			Object *object = slot.get_live_object();
			if (object == nullptr) {
				return "<Freed Object>";
			}
			return "<" + object->get_class() + "#" + String::num_uint64(object->get_instance_id()) + ">";
		}
		case CALLABLE:
			return std::get<Callable>(data).to_string();
		case ARRAY: {
			const Array &array = std::get<Array>(data);
			String text = "[";
			for (int64_t i = 0; i < array.size(); ++i) {
				if (i > 0) {
					text += ", ";
				}
				text += array[i].get_type() == STRING ? quoted(array[i].stringify()) : array[i].stringify();
			}
			return text + "]";
		}
		case PACKED_BYTE_ARRAY: {
			String text = "[";
			bool first = true;
			for (uint8_t byte : std::get<PackedByteArray>(data)) {
				text += first ? "" : ", ";
				text += String::num_int64(byte);
				first = false;
			}
			return text + "]";
		}
		case PACKED_STRING_ARRAY: {
			String text = "[";
			bool first = true;
			for (const String &item : std::get<PackedStringArray>(data)) {
				text += first ? "" : ", ";
				text += quoted(item);
				first = false;
			}
			return text + "]";
		}
		default:
			return "";
	}
}

bool Variant::booleanize() const {
	switch (get_type()) {
		case NIL:
			return false;
		case BOOL:
			return std::get<bool>(data);
		case INT:
			return std::get<int64_t>(data) != 0;
		case FLOAT:
			return std::get<double>(data) != 0.0;
		case STRING:
			return !std::get<String>(data).is_empty();
		case STRING_NAME:
			return !std::get<StringName>(data).is_empty();
		case NODE_PATH:
			return !std::get<NodePath>(data).is_empty();
		case VECTOR2:
			return std::get<Vector2>(data) != Vector2();
		case VECTOR3:
			return std::get<Vector3>(data) != Vector3();
		case RECT2:
			return std::get<Rect2>(data) != Rect2();
		case COLOR:
			return std::get<Color>(data) != Color();
		case OBJECT:
			return static_cast<Object *>(*this) != nullptr;
		case CALLABLE:
			return !std::get<Callable>(data).is_null();
		case ARRAY:
			return !std::get<Array>(data).is_empty();
		case PACKED_BYTE_ARRAY:
			return !std::get<PackedByteArray>(data).is_empty();
		case PACKED_STRING_ARRAY:
			return !std::get<PackedStringArray>(data).is_empty();
		default:
			return false;
	}
}

bool Variant::operator==(const Variant &p_other) const {
	const Type type = get_type();
	const Type other_type = p_other.get_type();
	if (is_numeric(type) && is_numeric(other_type) && type != BOOL && other_type != BOOL) {
		if (type == INT && other_type == INT) {
			return std::get<int64_t>(data) == std::get<int64_t>(p_other.data);
		}
		return to_double() == p_other.to_double();
	}
	if (is_string_like(type) && is_string_like(other_type) && type != NODE_PATH && other_type != NODE_PATH) {
		return stringify() == p_other.stringify();
	}
	if (type != other_type) {
		return false;
	}
	switch (type) {
		case NIL:
			return true;
		case OBJECT:
			return get_object_id() == p_other.get_object_id();
		case BOOL:
			return std::get<bool>(data) == std::get<bool>(p_other.data);
		case NODE_PATH:
			return std::get<NodePath>(data) == std::get<NodePath>(p_other.data);
		case VECTOR2:
			return std::get<Vector2>(data) == std::get<Vector2>(p_other.data);
		case VECTOR3:
			return std::get<Vector3>(data) == std::get<Vector3>(p_other.data);
		case RECT2:
			return std::get<Rect2>(data) == std::get<Rect2>(p_other.data);
		case COLOR:
			return std::get<Color>(data) == std::get<Color>(p_other.data);
		case CALLABLE:
			return std::get<Callable>(data) == std::get<Callable>(p_other.data);
		case ARRAY:
			return std::get<Array>(data) == std::get<Array>(p_other.data);
		case PACKED_BYTE_ARRAY:
			return std::get<PackedByteArray>(data) == std::get<PackedByteArray>(p_other.data);
		case PACKED_STRING_ARRAY:
			return std::get<PackedStringArray>(data) == std::get<PackedStringArray>(p_other.data);
		default:
			return false;
	}
}

uint32_t Variant::hash() const {
	switch (get_type()) {
		case NIL:
			return 0;
		case OBJECT:
			return static_cast<uint32_t>(std::hash<uint64_t>()(get_object_id()));
		case CALLABLE:
			return std::get<Callable>(data).hash();
		default:
			return stringify().hash() ^ static_cast<uint32_t>(get_type());
	}
}

// Array.

Array::Array() :
		items(std::make_shared<std::vector<Variant>>()) {}

Array::Array(std::initializer_list<Variant> p_items) :
		items(std::make_shared<std::vector<Variant>>(p_items)) {}

int64_t Array::size() const {
	return static_cast<int64_t>(items->size());
}

bool Array::is_empty() const {
	return items->empty();
}

Error Array::resize(int64_t p_size) {
	if (p_size < 0) {
		return ERR_INVALID_PARAMETER;
	}
	items->resize(static_cast<size_t>(p_size));
	return OK;
}

void Array::clear() {
	items->clear();
}

void Array::push_back(const Variant &p_value) {
	items->push_back(p_value);
}

void Array::append(const Variant &p_value) {
	items->push_back(p_value);
}

Variant &Array::operator[](int64_t p_index) {
	return (*items)[static_cast<size_t>(p_index)];
}

const Variant &Array::operator[](int64_t p_index) const {
	return (*items)[static_cast<size_t>(p_index)];
}

Variant Array::get(int64_t p_index) const {
	return items->at(static_cast<size_t>(p_index));
}

void Array::set(int64_t p_index, const Variant &p_value) {
	items->at(static_cast<size_t>(p_index)) = p_value;
}

Array Array::duplicate() const {
	Array copy;
	*copy.items = *items;
	return copy;
}

bool Array::has(const Variant &p_value) const {
	for (const Variant &item : *items) {
		if (item == p_value) {
			return true;
		}
	}
	return false;
}

bool Array::operator==(const Array &p_other) const {
	return items == p_other.items || *items == *p_other.items;
}

} // namespace godot
