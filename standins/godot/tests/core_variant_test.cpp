/*
 * Checks the standin Variant against the engine. It covers the type tag each held C++ value gets,
 * conversions between types, the strict rule for converting call arguments, and what happens to
 * held Object and RefCounted pointers when they are freed or released. It also checks that copies
 * of Array and Dictionary share their storage. Tables drive the type and conversion-rule checks,
 * and failure messages name the types involved. The Dictionary tests check insertion order, key
 * matching and equality that ignores order. A last test covers Vector3 math.
 */
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace godot;

namespace {

// Every signed or unsigned integer width and the Error enum hold as INT, and float and double both
// hold as FLOAT.
TEST(CoreVariant, TypesOfHeldValues) {
	struct Row {
		Variant value;
		Variant::Type type;
	};
	const Row rows[] = {
		{ Variant(), Variant::NIL },
		{ true, Variant::BOOL },
		{ int32_t(3), Variant::INT },
		{ uint32_t(3), Variant::INT },
		{ int64_t(3), Variant::INT },
		{ 2.5f, Variant::FLOAT },
		{ 2.5, Variant::FLOAT },
		{ "text", Variant::STRING },
		{ StringName("n"), Variant::STRING_NAME },
		{ NodePath("a/b"), Variant::NODE_PATH },
		{ Vector2(1, 2), Variant::VECTOR2 },
		{ Vector3(1, 2, 3), Variant::VECTOR3 },
		{ Rect2(0, 0, 1, 1), Variant::RECT2 },
		{ Color(255, 0, 0), Variant::COLOR },
		{ Array(), Variant::ARRAY },
		{ PackedByteArray{ 1, 2 }, Variant::PACKED_BYTE_ARRAY },
		{ PackedStringArray{ "a" }, Variant::PACKED_STRING_ARRAY },
		{ ERR_BUSY, Variant::INT },
		{ Vector2i(1, 2), Variant::VECTOR2I },
		{ Vector3i(1, 2, 3), Variant::VECTOR3I },
		{ Quaternion(), Variant::QUATERNION },
		{ AABB(), Variant::AABB },
		{ Basis(), Variant::BASIS },
		{ Transform3D(), Variant::TRANSFORM3D },
		{ Dictionary(), Variant::DICTIONARY },
		{ PackedInt32Array{ 1 }, Variant::PACKED_INT32_ARRAY },
		{ PackedInt64Array{ 1 }, Variant::PACKED_INT64_ARRAY },
		{ PackedFloat32Array{ 1 }, Variant::PACKED_FLOAT32_ARRAY },
		{ PackedFloat64Array{ 1 }, Variant::PACKED_FLOAT64_ARRAY },
		{ PackedVector2Array{ Vector2() }, Variant::PACKED_VECTOR2_ARRAY },
		{ PackedVector3Array{ Vector3() }, Variant::PACKED_VECTOR3_ARRAY },
		{ PackedColorArray{ Color() }, Variant::PACKED_COLOR_ARRAY },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(row.value.get_type(), row.type) << Variant::get_type_name(row.type).utf8().get_data();
	}
	// Spot checks that the enum positions match the engine's numbering.
	EXPECT_EQ(Variant::PACKED_BYTE_ARRAY, 29);
	EXPECT_EQ(Variant::PACKED_STRING_ARRAY, 34);
	EXPECT_EQ(Variant::OBJECT, 24);
}

// Casting a float to an integer truncates toward zero (1.9 and -1.9 give 1 and -1). Numeric text
// parses to an integer. Empty text and zero are false.
TEST(CoreVariant, ConversionsFollowTheEngine) {
	EXPECT_EQ(static_cast<int64_t>(Variant(1.9)), 1);
	EXPECT_EQ(static_cast<int64_t>(Variant(-1.9)), -1);
	EXPECT_EQ(static_cast<int32_t>(Variant(true)), 1);
	EXPECT_EQ(static_cast<int64_t>(Variant("12")), 12);
	EXPECT_EQ(static_cast<uint32_t>(Variant(7)), 7u);
	EXPECT_DOUBLE_EQ(static_cast<double>(Variant(3)), 3.0);
	EXPECT_FLOAT_EQ(static_cast<float>(Variant(0.5)), 0.5f);
	EXPECT_FALSE(static_cast<bool>(Variant(0)));
	EXPECT_TRUE(static_cast<bool>(Variant(0.1)));
	EXPECT_FALSE(static_cast<bool>(Variant("")));
	EXPECT_EQ(static_cast<String>(Variant(40)), "40");
	EXPECT_EQ(static_cast<String>(Variant(2.5)), "2.5");
	EXPECT_EQ(static_cast<String>(Variant(StringName("n"))), "n");
	EXPECT_EQ(static_cast<StringName>(Variant("n")), StringName("n"));
	EXPECT_EQ(static_cast<NodePath>(Variant("/root/X")), NodePath("/root/X"));
	EXPECT_EQ(static_cast<Vector3>(Variant(Vector3(1, 2, 3))), Vector3(1, 2, 3));
	EXPECT_EQ(static_cast<Color>(Variant(Color(255, 255, 255))).r, 255.0f);
	EXPECT_EQ(static_cast<PackedByteArray>(Variant(PackedByteArray{ 4, 5 })).size(), 2);
	EXPECT_EQ(static_cast<Error>(Variant(ERR_BUSY)), ERR_BUSY);
	// Equality crosses INT and FLOAT, and crosses String and StringName, but never text and
	// number.
	EXPECT_EQ(Variant(1), Variant(1.0));
	EXPECT_EQ(Variant("a"), Variant(StringName("a")));
	EXPECT_FALSE(Variant(1) == Variant("1"));
}

// Rows from can_convert_strict. Numbers and bool convert into each other. String, StringName and
// NodePath form one family. NIL may pass as an OBJECT but not as an INT, and an INT never becomes
// an OBJECT. An Array does not pass as a packed array under this rule.
TEST(CoreVariant, CallArgumentRule) {
	struct Row {
		Variant::Type from;
		Variant::Type to;
		bool allowed;
	};
	const Row rows[] = {
		{ Variant::INT, Variant::FLOAT, true },
		{ Variant::FLOAT, Variant::INT, true },
		{ Variant::BOOL, Variant::INT, true },
		{ Variant::INT, Variant::BOOL, true },
		{ Variant::STRING, Variant::STRING_NAME, true },
		{ Variant::NODE_PATH, Variant::STRING, true },
		{ Variant::NIL, Variant::OBJECT, true },
		{ Variant::OBJECT, Variant::OBJECT, true },
		{ Variant::VECTOR3, Variant::VECTOR3, true },
		{ Variant::STRING, Variant::INT, false },
		{ Variant::INT, Variant::STRING, false },
		{ Variant::NIL, Variant::INT, false },
		{ Variant::VECTOR2, Variant::VECTOR3, false },
		{ Variant::INT, Variant::OBJECT, false },
		{ Variant::ARRAY, Variant::PACKED_BYTE_ARRAY, false },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(Variant::can_convert_strict(row.from, row.to), row.allowed)
				<< Variant::get_type_name(row.from).utf8().get_data() << " -> " << Variant::get_type_name(row.to).utf8().get_data();
	}
}

// A Variant holding a plain Object does not keep it alive. After memdelete it reads back as null,
// and ObjectDB no longer finds the id. The type stays OBJECT, but it tests false.
TEST(CoreVariant, ObjectIsNullOnceFreed) {
	Object *object = memnew(Object);
	const Variant held(object);
	EXPECT_EQ(static_cast<Object *>(held), object);
	EXPECT_EQ(ObjectDB::get_instance(object->get_instance_id()), object);
	const uint64_t id = object->get_instance_id();
	memdelete(object);
	EXPECT_EQ(static_cast<Object *>(held), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(held.get_type(), Variant::OBJECT);
	EXPECT_FALSE(held.booleanize());
}

// The Variant keeps a reference of its own. After unref the object still exists, and back sees a
// count of 2: held plus back. It is freed only once both let go.
TEST(CoreVariant, HoldsRefCountedAlive) {
	Ref<RefCounted> counted;
	counted.instantiate();
	const uint64_t id = counted->get_instance_id();
	Variant held = counted;
	counted.unref();
	ASSERT_NE(ObjectDB::get_instance(id), nullptr);
	Ref<RefCounted> back = held;
	EXPECT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_reference_count(), 2);
	held = Variant();
	back.unref();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

// Copies of an Array share storage. The push through second shows in first, and the resize through
// first shows in second as a NIL third item. duplicate makes storage of its own, so clearing the
// copy leaves first untouched.
TEST(CoreVariant, ArrayCopiesShareStorage) {
	Array first;
	first.push_back(1);
	Array second = first;
	second.push_back("two");
	EXPECT_EQ(first.size(), 2);
	first.resize(3);
	EXPECT_EQ(second[2].get_type(), Variant::NIL);
	Array copy = first.duplicate();
	copy.clear();
	EXPECT_EQ(first.size(), 3);
}

// A value of each type converts back to itself; another type gives the default value, and a
// condition on it is false for the default (identity for Basis, Transform3D and Quaternion).
TEST(CoreVariant, NewValueTypesConvertAndTestLikeTheEngine) {
	const Transform3D placed(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));
	EXPECT_EQ(static_cast<Transform3D>(Variant(placed)), placed);
	// Casting an INT to Transform3D gives the default, the identity transform.
	EXPECT_EQ(static_cast<Transform3D>(Variant(7)), Transform3D());
	EXPECT_FALSE(Variant(Transform3D()).booleanize());
	EXPECT_TRUE(Variant(placed).booleanize());
	EXPECT_FALSE(Variant(Basis()).booleanize());
	EXPECT_FALSE(Variant(Quaternion()).booleanize());
	EXPECT_FALSE(Variant(PackedVector3Array()).booleanize());
	// Any non-zero component is enough to make the value test true.
	EXPECT_TRUE(Variant(Vector3i(0, 0, 1)).booleanize());
	EXPECT_EQ(Variant(Basis()).stringify(), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
	EXPECT_EQ(Variant(Quaternion()).stringify(), "(0, 0, 0, 1)");
	EXPECT_EQ(Variant(PackedInt32Array{ 1, 2 }).stringify(), "[1, 2]");
}

// Each item converts on its own, so an Array holding an INT and a FLOAT becomes two floats.
TEST(CoreVariant, PackedArraysAndArraysConvertItemByItem) {
	const Array items{ Vector3(1, 2, 3), Vector3(4, 5, 6) };
	EXPECT_EQ(static_cast<PackedVector3Array>(Variant(items)), (PackedVector3Array{ Vector3(1, 2, 3), Vector3(4, 5, 6) }));
	EXPECT_EQ(static_cast<Array>(Variant(PackedInt32Array{ 7, 8 })), (Array{ 7, 8 }));
	EXPECT_EQ(static_cast<PackedFloat32Array>(Variant(Array{ 1, 0.5 })), (PackedFloat32Array{ 1, 0.5f }));
}

// Assigning to a key that already exists keeps its place. erase reports true only the first time.
// A copy shares its entries, so an erase through shared shows in first. A key added after an erase
// goes at the end.
TEST(CoreDictionary, KeepsInsertionOrderAndSharesItsEntries) {
	Dictionary first;
	first["b"] = 1;
	first[2] = "two";
	first["a"] = Vector3(1, 2, 3);
	first["b"] = 10; // already there: keeps its place
	EXPECT_EQ(first.keys(), (Array{ "b", 2, "a" }));
	EXPECT_EQ(first.values(), (Array{ 10, "two", Vector3(1, 2, 3) }));
	EXPECT_EQ(first.size(), 3);

	Dictionary shared = first;
	EXPECT_TRUE(shared.erase(2));
	EXPECT_FALSE(shared.erase(2));
	EXPECT_EQ(first.keys(), (Array{ "b", "a" }));
	first["c"] = 3;
	EXPECT_EQ(first.keys(), (Array{ "b", "a", "c" })) << "positions after an erase stay right";
	EXPECT_EQ(first.get("c"), Variant(3));

	// duplicate gives separate entries, so clearing the copy leaves first with its 3 keys.
	Dictionary copy = first.duplicate();
	copy.clear();
	EXPECT_EQ(first.size(), 3);
}

// has matches a String key with a StringName, but not an int key with 1.0, even though Variant(1)
// equals Variant(1.0). get returns the given default for a missing key, and a const look-up
// returns nil without inserting the key.
TEST(CoreDictionary, KeysMatchAsTheEngineMatchesThem) {
	Dictionary dictionary;
	dictionary["name"] = 1;
	dictionary[1] = "int";
	EXPECT_TRUE(dictionary.has(StringName("name"))) << "String and StringName are one key";
	EXPECT_FALSE(dictionary.has(1.0)) << "1 and 1.0 are not";
	EXPECT_FALSE(dictionary.has("1"));
	EXPECT_EQ(dictionary.get("missing", 5), Variant(5));
	const Dictionary &read_only = dictionary;
	EXPECT_EQ(read_only["missing"], Variant());
	EXPECT_EQ(dictionary.size(), 2) << "a const look-up adds nothing";

	Dictionary same_entries;
	same_entries[1] = "int";
	same_entries["name"] = 1;
	// Equality ignores insertion order but compares every value, so changing one value breaks it.
	EXPECT_EQ(Variant(dictionary), Variant(same_entries)) << "order does not matter for equality";
	same_entries[1] = "other";
	EXPECT_FALSE(Variant(dictionary) == Variant(same_entries));
}

// The Vector3 operations the game relies on, plus Rect2.has_point, which excludes the far edge at
// x = 10 but includes the corner at the origin.
TEST(CoreVector3, MathUsedByTheGame) {
	const Vector3 a(1, 0, 0);
	const Vector3 b(0, 1, 0);
	EXPECT_EQ(a.cross(b), Vector3(0, 0, 1));
	EXPECT_FLOAT_EQ(a.dot(b), 0.0f);
	EXPECT_FLOAT_EQ(Vector3(3, 4, 0).length(), 5.0f);
	EXPECT_FLOAT_EQ(a.distance_to(b), std::sqrt(2.0f));
	EXPECT_TRUE(a.rotated(Vector3(0, 0, 1), static_cast<real_t>(Math_PI / 2)).is_equal_approx(b));
	EXPECT_TRUE(a.slerp(b, 0.5f).is_equal_approx(Vector3(std::sqrt(0.5f), std::sqrt(0.5f), 0)));
	EXPECT_TRUE(Vector3(2, 0, 0).normalized().is_equal_approx(a));
	EXPECT_TRUE(Rect2(0, 0, 10, 10).has_point(Vector2(0, 0)));
	EXPECT_FALSE(Rect2(0, 0, 10, 10).has_point(Vector2(10, 5)));
	EXPECT_DOUBLE_EQ(Math::deg_to_rad(180.0), Math_PI);
}

} // namespace
