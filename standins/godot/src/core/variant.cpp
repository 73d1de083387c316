/*
 * Implements Variant on a std::variant, data, whose alternatives follow
 * GODOT_STANDIN_VARIANT_TYPES. It covers type lookup, type names, conversions, printing,
 * truthiness, equality and hashing, and it also implements Array. Objects are held in
 * VariantObjectSlot, which takes a reference on RefCounted objects and otherwise keeps only the
 * instance id, so a freed object reads back as null through ObjectDB. Per-type behaviour is chosen
 * by std::visit over overloads of text_of, truth_of and values_equal. Array keeps its items behind
 * a shared_ptr, and duplicate() makes an independent copy.
 */
#include "core_internal.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>
#include <variant>

namespace godot {

namespace standin {

// Keeps the pointer and the instance id. For a RefCounted object it also takes a reference, and
// counted records reference()'s result.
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
		// A copy takes its own reference, which its own release() gives back.
		static_cast<RefCounted *>(object)->reference();
	}
}

VariantObjectSlot::VariantObjectSlot(VariantObjectSlot &&p_other) noexcept :
		object(p_other.object), id(p_other.id), counted(p_other.counted) {
	// The source is emptied so its destructor releases nothing.
	p_other.object = nullptr;
	p_other.id = ObjectID();
	p_other.counted = false;
}

VariantObjectSlot &VariantObjectSlot::operator=(const VariantObjectSlot &p_other) {
	if (this != &p_other) {
		// Copy then move: the new reference is taken before release() drops the old one, so
		// reassigning the same object never lets the count reach zero midway.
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
	// Only a counted slot owns anything, and the object is deleted when unreference() reports the
	// last reference gone.
	if (counted && static_cast<RefCounted *>(object)->unreference()) {
		memdelete(static_cast<RefCounted *>(object));
	}
	object = nullptr;
	id = ObjectID();
	counted = false;
}

Object *VariantObjectSlot::get_live_object() const {
	// A counted object is held alive by this slot's reference, so the pointer is returned
	// directly. Other objects are looked up by id, which gives null once the object is no longer
	// in ObjectDB.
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

// One entry per std::variant alternative in declaration order, so data.index() maps directly to a
// Variant::Type.
constexpr Variant::Type storage_types[] = { GODOT_STANDIN_VARIANT_TYPES(GODOT_STANDIN_VARIANT_ENUM_ROW, GODOT_STANDIN_VARIANT_ENUM_ROW) };

// Each type once and in Variant::Type order, so that a row pasted twice or out of place fails here.
constexpr bool listed_once_in_type_order() {
	for (size_t i = 1; i < std::size(storage_types); ++i) {
		if (storage_types[i] <= storage_types[i - 1]) {
			return false;
		}
	}
	return true;
}
static_assert(listed_once_in_type_order(), "GODOT_STANDIN_VARIANT_TYPES must list each type once, in Variant::Type order");

// Matches the types derived from PackedArrayBase of their own value_type.
template <typename T>
concept PackedArray = requires {
	typename T::value_type;
}
&&std::is_base_of_v<standin::PackedArrayBase<typename T::value_type>, T>;

bool is_numeric(Variant::Type p_type) {
	return p_type == Variant::BOOL || p_type == Variant::INT || p_type == Variant::FLOAT;
}

bool is_string_like(Variant::Type p_type) {
	return p_type == Variant::STRING || p_type == Variant::STRING_NAME || p_type == Variant::NODE_PATH;
}

String real_text(double p_value) {
	String text = String::num(p_value);
	// Adds ".0" to whole finite numbers so a float prints unlike an int: 2.0 prints "2.0" instead
	// of "2"; nan and inf are left alone.
	if (std::isfinite(p_value) && text.find_char('.') < 0 && text.find_char('e') < 0) {
		text += ".0";
	}
	return text;
}

String quoted(const String &p_text) {
	return "\"" + p_text + "\"";
}

// What str() prints, type by type. Strings inside containers are quoted.
String text_of(std::monostate) {
	return "<null>";
}
String text_of(bool p_value) {
	return p_value ? "true" : "false";
}
String text_of(int64_t p_value) {
	return String::num_int64(p_value);
}
String text_of(double p_value) {
	return real_text(p_value);
}
String text_of(const String &p_value) {
	return p_value;
}
String text_of(const StringName &p_value) {
	return String(p_value);
}
String text_of(const NodePath &p_value) {
	return String(p_value);
}
String text_of(const Vector2 &p_v) {
	return "(" + real_text(p_v.x) + ", " + real_text(p_v.y) + ")";
}
String text_of(const Vector2i &p_v) {
	return "(" + String::num_int64(p_v.x) + ", " + String::num_int64(p_v.y) + ")";
}
String text_of(const Rect2 &p_r) {
	return "[P: " + text_of(p_r.position) + ", S: " + text_of(p_r.size) + "]";
}
String text_of(const Vector3 &p_v) {
	return "(" + real_text(p_v.x) + ", " + real_text(p_v.y) + ", " + real_text(p_v.z) + ")";
}
String text_of(const Vector3i &p_v) {
	return "(" + String::num_int64(p_v.x) + ", " + String::num_int64(p_v.y) + ", " + String::num_int64(p_v.z) + ")";
}
// Unlike the vectors, without a forced fraction: "(0, 0, 0, 1)".
String text_of(const Quaternion &p_q) {
	return "(" + String::num(p_q.x) + ", " + String::num(p_q.y) + ", " + String::num(p_q.z) + ", " + String::num(p_q.w) + ")";
}
String text_of(const AABB &p_box) {
	return "[P: " + text_of(p_box.position) + ", S: " + text_of(p_box.size) + "]";
}
// By axes (columns), as the engine prints it.
String text_of(const Basis &p_basis) {
	return "[X: " + text_of(p_basis.get_column(0)) + ", Y: " + text_of(p_basis.get_column(1)) + ", Z: " + text_of(p_basis.get_column(2)) + "]";
}
String text_of(const Transform3D &p_transform) {
	const Basis &basis = p_transform.basis;
	return "[X: " + text_of(basis.get_column(0)) + ", Y: " + text_of(basis.get_column(1)) + ", Z: " + text_of(basis.get_column(2)) +
			", O: " + text_of(p_transform.origin) + "]";
}
String text_of(const Color &p_c) {
	return "(" + real_text(p_c.r) + ", " + real_text(p_c.g) + ", " + real_text(p_c.b) + ", " + real_text(p_c.a) + ")";
}
String text_of(const standin::VariantObjectSlot &p_slot) {
	// A null id means the slot never held an object. A nonnull id with no live object means the
	// object was freed.
	if (p_slot.get_id().is_null()) {
		return "<null>";
	}
	Object *object = p_slot.get_live_object();
	if (object == nullptr) {
		return "<Freed Object>";
	}
	// Prints the class and id, e.g. "<Node#123>".
	return "<" + object->get_class() + "#" + String::num_uint64(object->get_instance_id()) + ">";
}
String text_of(const Callable &p_callable) {
	return p_callable.to_string();
}
String item_text(const Variant &p_item) {
	// Only STRING items are quoted, so StringName and NodePath items print bare.
	return p_item.get_type() == Variant::STRING ? quoted(p_item.stringify()) : p_item.stringify();
}
String text_of(const Array &p_array) {
	String text = "[";
	for (int64_t i = 0; i < p_array.size(); ++i) {
		text += (i > 0 ? ", " : "") + item_text(p_array[i]);
	}
	return text + "]";
}
String text_of(const Dictionary &p_dictionary) {
	// Entries are printed in keys() order.
	const Array keys = p_dictionary.keys();
	String text = "{ ";
	for (int64_t i = 0; i < keys.size(); ++i) {
		text += (i > 0 ? ", " : "") + item_text(keys[i]) + ": " + item_text(p_dictionary[keys[i]]);
	}
	return text + " }";
}
template <PackedArray T>
String text_of(const T &p_array) {
	String text = "[";
	bool first = true;
	for (const auto &item : p_array) {
		text += first ? "" : ", ";
		// Packed strings are quoted like Array items, integral items (bytes included) print as
		// integers, and the rest go through their own text_of.
		if constexpr (std::is_same_v<typename T::value_type, String>) {
			text += quoted(item);
		} else if constexpr (std::is_integral_v<typename T::value_type>) {
			text += String::num_int64(item);
		} else {
			text += text_of(item);
		}
		first = false;
	}
	return text + "]";
}

// What a condition on the value tests: not nil, not zero, not empty, not the default value.
template <typename T>
bool truth_of(const T &p_value) {
	if constexpr (std::is_same_v<T, std::monostate>) {
		return false;
	} else if constexpr (std::is_same_v<T, bool>) {
		return p_value;
	} else if constexpr (std::is_arithmetic_v<T>) {
		return p_value != 0;
	} else if constexpr (std::is_same_v<T, standin::VariantObjectSlot>) {
		return p_value.get_live_object() != nullptr;
	} else if constexpr (std::is_same_v<T, Callable>) {
		return !p_value.is_null();
	} else if constexpr (requires { p_value.is_empty(); }) {
		return !p_value.is_empty();
	} else {
		return !(p_value == T());
	}
}

template <typename T>
bool values_equal(const T &p_a, const T &p_b) {
	if constexpr (std::is_same_v<T, standin::VariantObjectSlot>) {
		// Object slots compare by instance id, so two Variants of one object stay equal after it
		// is freed.
		return p_a.get_id() == p_b.get_id();
	} else {
		return p_a == p_b;
	}
}

} // namespace

Variant::Variant(const Object *p_object) :
		data(standin::VariantObjectSlot(p_object)) {}

Variant::Type Variant::get_type() const {
	// Storage needs exactly one alternative per table entry, or index() could run past the table.
	static_assert(std::size(storage_types) == std::variant_size_v<Storage>);
	return storage_types[data.index()];
}

String Variant::get_type_name(Type p_type) {
	static const char *const names[] = {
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
	static_assert(std::size(names) == VARIANT_MAX, "a name for every Variant::Type");
	// An out-of-range type gives an empty name.
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return "";
	}
	return names[p_type];
}

bool Variant::can_convert_strict(Type p_from, Type p_to) {
	// Allowed: the same type, any type to Nil, among bool, int and float, among String, StringName
	// and NodePath, and Nil to Object. Everything else is refused.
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
			// Strings go through String::to_int, so "12.7" gives 12. Other types give 0.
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

template <typename T>
T Variant::converted() const {
	// An exact type match is returned as stored; the branches below handle mismatches per target
	// type.
	if (const auto *value = std::get_if<T>(&data)) {
		return *value;
	}
	if constexpr (std::is_same_v<T, String>) {
		// Any type converts to String through stringify(), so Vector2(1, 2) gives "(1.0, 2.0)".
		return stringify();
	} else if constexpr (std::is_same_v<T, StringName>) {
		return StringName(stringify());
	} else if constexpr (std::is_same_v<T, NodePath>) {
		// Only String and StringName convert to NodePath; other types give an empty path.
		if (const auto *text = std::get_if<String>(&data)) {
			return NodePath(*text);
		}
		if (const auto *name = std::get_if<StringName>(&data)) {
			return NodePath(String(*name));
		}
		return NodePath();
	} else if constexpr (std::is_same_v<T, Array>) {
		// A packed array's items, one Variant each.
		Array result;
		std::visit(
				[&result](const auto &p_value) {
					if constexpr (PackedArray<std::decay_t<decltype(p_value)>>) {
						for (const auto &item : p_value) {
							result.push_back(item);
						}
					}
				},
				data);
		return result;
	} else if constexpr (PackedArray<T>) {
		// An Array's items, each converted as a Variant would be.
		T result;
		if (const auto *array = std::get_if<Array>(&data)) {
			for (int64_t i = 0; i < array->size(); ++i) {
				// Each item goes through Variant's own conversion operator for the element type.
				result.push_back(static_cast<typename T::value_type>((*array)[i]));
			}
		}
		return result;
	} else {
		// Any other target gets its default value when the stored type differs.
		return T();
	}
}

#define GODOT_STANDIN_VARIANT_CONVERSION_DEFINITION(m_type, m_enum) \
	Variant::operator m_type() const {                              \
		return converted<m_type>();                                 \
	}
// Each generated operator forwards to converted<T>().
GODOT_STANDIN_VARIANT_TYPES(GODOT_STANDIN_VARIANT_IGNORE_ROW, GODOT_STANDIN_VARIANT_CONVERSION_DEFINITION)
#undef GODOT_STANDIN_VARIANT_CONVERSION_DEFINITION

Variant::operator Object *() const {
	const auto *slot = std::get_if<standin::VariantObjectSlot>(&data);
	// Goes through get_live_object, so a freed object that is not RefCounted yields null.
	return slot != nullptr ? slot->get_live_object() : nullptr;
}

ObjectID Variant::get_object_id() const {
	const auto *slot = std::get_if<standin::VariantObjectSlot>(&data);
	return slot != nullptr ? slot->get_id() : ObjectID();
}

String Variant::stringify() const {
	return std::visit([](const auto &p_value) { return text_of(p_value); }, data);
}

bool Variant::booleanize() const {
	return std::visit([](const auto &p_value) { return truth_of(p_value); }, data);
}

bool Variant::operator==(const Variant &p_other) const {
	const Type type = get_type();
	const Type other_type = p_other.get_type();
	// int and float compare by value, so 1 == 1.0. bool is excluded, so true never equals 1. Two
	// ints stay in int64 so values above 2^53 do not lose precision in double.
	if (is_numeric(type) && is_numeric(other_type) && type != BOOL && other_type != BOOL) {
		if (type == INT && other_type == INT) {
			return std::get<int64_t>(data) == std::get<int64_t>(p_other.data);
		}
		return to_double() == p_other.to_double();
	}
	// String and StringName compare by text, and NodePath equals only another NodePath.
	if (is_string_like(type) && is_string_like(other_type) && type != NODE_PATH && other_type != NODE_PATH) {
		return stringify() == p_other.stringify();
	}
	if (type != other_type) {
		return false;
	}
	return std::visit(
			[&p_other](const auto &p_value) {
				using Held = std::decay_t<decltype(p_value)>;
				// Both types match here, so std::get on the other Variant cannot throw.
				return values_equal(p_value, std::get<Held>(p_other.data));
			},
			data);
}

uint32_t Variant::hash() const {
	switch (get_type()) {
		case NIL:
			return 0;
		case OBJECT:
			// Objects hash by instance id only, truncated to 32 bits.
			return static_cast<uint32_t>(std::hash<uint64_t>()(get_object_id()));
		case CALLABLE:
			return std::get<Callable>(data).hash();
		default:
			// Other types hash their printed text XOR the type number, so a Vector2 and a String
			// with the same text hash differently.
			return stringify().hash() ^ static_cast<uint32_t>(get_type());
	}
}

// Array.

Array::Array() :
		items(std::make_shared<std::vector<Variant>>()) {}

// items is a shared_ptr, so Arrays holding the same pointer see each other's changes.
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
	// Shrinking destroys the trailing items; growing appends default-constructed Variants.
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
	// Unchecked, unlike get and set, whose at() throws std::out_of_range.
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
	// Copies the items into the fresh vector, so later changes to one Array do not show in the
	// other. Object slots are copied too, taking new references.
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
	// The same vector is equal at once; otherwise items compare with Variant::operator==, so [1]
	// equals [1.0].
	return items == p_other.items || *items == *p_other.items;
}

} // namespace godot
