/*
 * Opens a GDExtension shared library, finds its entry symbol and drives its initialization levels
 * up and down. The entry receives host_get_proc_address, which returns a do-nothing function for
 * each listed interface name and null for any other name. Each level's initialize call is
 * bracketed by class_db_begin_extension_level and class_db_end_extension_level. deinitialize_all
 * runs the levels back down from highest to lowest, removing each level's classes.
 */
#include "core_internal.hpp"

#include <godot_standin/extension_loader.hpp>

#include <cstring>
#include <dlfcn.h>

namespace godot::standin {

namespace {

void interface_function_stub() {}

// Names of the interface the binding looks up at start-up; the stand-in binding calls none of
// them through the pointer, it only needs the engine to answer.
constexpr const char *known_interface_functions[] = {
	"get_godot_version",
	"get_godot_version2",
	"mem_alloc",
	"mem_free",
	"print_error",
	"print_warning",
	"classdb_register_extension_class",
	"classdb_register_extension_class_method",
	"classdb_register_extension_class_signal",
	"classdb_register_extension_class_property",
	"object_method_bind_call",
	"variant_new_copy",
};

} // namespace

GDExtensionInterfaceFunctionPtr host_get_proc_address(const char *p_name) {
	if (p_name == nullptr) {
		return nullptr;
	}
	for (const char *known : known_interface_functions) {
		if (std::strcmp(known, p_name) == 0) {
			return &interface_function_stub;
		}
	}
	return nullptr;
}

ExtensionLibrary::ExtensionLibrary(void *p_handle, GDExtensionInitializationFunction p_entry) :
		handle(p_handle), entry(p_entry) {}

std::unique_ptr<ExtensionLibrary> ExtensionLibrary::open(const std::string &p_path, const std::string &p_entry_symbol,
		std::string *r_error) {
	// RTLD_NOW resolves every symbol at once, so a missing dependency fails here rather than at a
	// later call. RTLD_LOCAL keeps the library's symbols out of symbol lookups by libraries loaded
	// later.
	void *handle = dlopen(p_path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		if (r_error != nullptr) {
			const char *reason = dlerror();
			*r_error = "Can't open dynamic library: " + p_path + ". Error: " + (reason != nullptr ? reason : "unknown");
		}
		return nullptr;
	}
	void *symbol = dlsym(handle, p_entry_symbol.c_str());
	if (symbol == nullptr) {
		if (r_error != nullptr) {
			*r_error = "GDExtension entry point '" + p_entry_symbol + "' not found in library " + p_path + ".";
		}
		dlclose(handle);
		return nullptr;
	}
	GDExtensionInitializationFunction entry_point = nullptr;
	static_assert(sizeof(entry_point) == sizeof(symbol));
	// ISO C++ has no direct cast from an object pointer to a function pointer, so the bits are
	// copied once the sizes are checked to match.
	std::memcpy(&entry_point, &symbol, sizeof(symbol));
	return std::unique_ptr<ExtensionLibrary>(new ExtensionLibrary(handle, entry_point));
}

// Wraps an entry function already linked into the process, with a null library handle.
std::unique_ptr<ExtensionLibrary> ExtensionLibrary::from_entry(GDExtensionInitializationFunction p_entry) {
	return std::unique_ptr<ExtensionLibrary>(new ExtensionLibrary(nullptr, p_entry));
}

ExtensionLibrary::~ExtensionLibrary() {
	deinitialize_all();
	// The library stays mapped: objects and callbacks of it may outlive this handle.
}

bool ExtensionLibrary::load() {
	// A second load returns the first result without calling the entry again. A failed load leaves
	// loaded false, so it can be retried.
	if (loaded) {
		return true;
	}
	if (entry == nullptr) {
		return false;
	}
	initialization = {};
	const GDExtensionBool accepted = entry(&host_get_proc_address, this, &initialization);
	// An entry that accepts but sets no initialize callback counts as a failure, since
	// initialize_up_to would have nothing to call.
	loaded = accepted != 0 && initialization.initialize != nullptr;
	return loaded;
}

void ExtensionLibrary::initialize_up_to(GDExtensionInitializationLevel p_level) {
	if (!loaded) {
		return;
	}
	// Starts one past the highest level reached, so repeated calls never re-run a level and a
	// target lower than that does nothing. A level below 0 means none has run, as deinitialize_all
	// also treats it.
	for (int level = initialized_level + 1; level <= static_cast<int>(p_level); ++level) {
		class_db_begin_extension_level(this, level);
		initialization.initialize(initialization.userdata, static_cast<GDExtensionInitializationLevel>(level));
		class_db_end_extension_level();
		initialized_level = level;
	}
}

void ExtensionLibrary::deinitialize_all() {
	while (initialized_level >= 0) {
		const int level = initialized_level;
		// Deinitialize runs while that level's classes are still registered. They are removed only
		// afterwards.
		if (initialization.deinitialize != nullptr) {
			initialization.deinitialize(initialization.userdata, static_cast<GDExtensionInitializationLevel>(level));
		}
		class_db_remove_extension_classes(this, level);
		initialized_level = level - 1;
	}
}

} // namespace godot::standin
