#pragma once

// Stand-in internals shared by the core sources; not part of the binding's surface.

#include <gdextension_interface.h>
#include <godot_cpp/classes/object.hpp>

#include <string>

namespace godot::standin {

// ObjectDB bookkeeping, called by Object's constructor and destructor.
uint64_t object_db_add(Object *p_object);
void object_db_remove(uint64_t p_id);

// The engine's description of a failed call, e.g. "'Foo::bar': Method expected 1 argument(s), but called with 2".
String call_error_text(const String &p_target, const GDExtensionCallError &p_error, const Variant **p_args, int p_argc);
std::string to_utf8(const String &p_text);

// Classes registered while an extension initializes a level belong to that extension and level.
void class_db_begin_extension_level(const void *p_extension, int p_level);
void class_db_end_extension_level();
void class_db_remove_extension_classes(const void *p_extension, int p_level);

// The class an object's ClassDB look-ups start from (a placeholder's extension class included).
StringName class_name_of(const Object *p_object);
bool class_is_extension(const StringName &p_class);

// The setter and getter bound for a property along the class chain (empty names when none).
struct ClassPropertyAccess {
	StringName setter;
	StringName getter;
};
ClassPropertyAccess find_property_access(const StringName &p_class, const StringName &p_property);

} // namespace godot::standin
