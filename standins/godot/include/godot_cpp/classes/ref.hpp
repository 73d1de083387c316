/*
 * Ref is an owning handle to a RefCounted object. Each constructor and assignment takes one
 * reference through assign. release drops one and frees the object with memdelete when unreference
 * reports it held the last. Conversions from Object, Variant or a Ref of another type go through a
 * checked cast, so an object of a mismatched class yields a null Ref.
 */
#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <type_traits>

namespace godot {

template <typename T>
class Ref {
public:
	Ref() = default;
	Ref(const Ref &p_other) { assign(p_other.reference); }
	Ref(Ref &&p_other) noexcept :
			reference(p_other.reference) { p_other.reference = nullptr; }
	template <typename U>
	Ref(const Ref<U> &p_other) {
		assign(Object::cast_to<T>(p_other.ptr()));
	}
	// A checked cast: an object of another class gives a null reference.
	Ref(Object *p_object) { assign(Object::cast_to<T>(p_object)); }
	Ref(T *p_object) requires(!std::is_same_v<T, Object>) {
		assign(p_object);
	}
	Ref(const Variant &p_variant) { assign(Object::cast_to<T>(static_cast<Object *>(p_variant))); }
	~Ref() { unref(); }

	// Takes the new reference before releasing the old one, so two Refs holding the same object
	// never drop its count to zero in between.
	Ref &operator=(const Ref &p_other) {
		if (this != &p_other) {
			T *previous = reference;
			reference = nullptr;
			assign(p_other.reference);
			release(previous);
		}
		return *this;
	}
	// Moves the pointer without changing any count; only the object held before loses a reference.
	Ref &operator=(Ref &&p_other) noexcept {
		if (this != &p_other) {
			T *previous = reference;
			reference = p_other.reference;
			p_other.reference = nullptr;
			release(previous);
		}
		return *this;
	}
	template <typename U>
	Ref &operator=(const Ref<U> &p_other) {
		return *this = Ref(p_other);
	}

	bool is_valid() const { return reference != nullptr; }
	bool is_null() const { return reference == nullptr; }
	T *ptr() const { return reference; }
	T *operator->() const { return reference; }
	T &operator*() const { return *reference; }

	// The new Ref takes the first reference, and the move assignment releases whatever was held
	// before.
	void instantiate() { *this = Ref(memnew(T)); }
	void unref() {
		T *previous = reference;
		reference = nullptr;
		release(previous);
	}

	operator Variant() const { return Variant(static_cast<const Object *>(reference)); }

	bool operator==(const Ref &p_other) const { return reference == p_other.reference; }
	bool operator==(const T *p_other) const { return reference == p_other; }

private:
	// A null pointer leaves reference null; reference() always returns true, so any non-null
	// object is kept.
	void assign(T *p_object) {
		if (p_object != nullptr && static_cast<RefCounted *>(p_object)->reference()) {
			reference = p_object;
		}
	}
	static void release(T *p_object) {
		if (p_object != nullptr && static_cast<RefCounted *>(p_object)->unreference()) {
			memdelete(static_cast<RefCounted *>(p_object));
		}
	}

	T *reference = nullptr;
};

} // namespace godot
