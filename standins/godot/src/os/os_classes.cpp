/*
 * Registers the OS, FileAccess and ConfigFile engine classes by handing register_os_classes to the
 * GODOT_STANDIN_ENGINE_CLASSES hook.
 */
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_classes.hpp>

namespace godot {

namespace {

void register_os_classes() {
	ClassDB::register_engine_class<OS>();
	ClassDB::register_engine_class<FileAccess>();
	ClassDB::register_engine_class<ConfigFile>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_os_classes);

} // namespace

} // namespace godot
