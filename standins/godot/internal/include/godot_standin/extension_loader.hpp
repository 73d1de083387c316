#pragma once

#include <gdextension_interface.h>
#include <godot_cpp/godot.hpp>

#include <memory>
#include <string>

namespace godot::standin {

// The host's lookup handed to an extension's entry point: answers the interface functions it
// knows (for example "get_godot_version"), nullptr for others.
GDExtensionInterfaceFunctionPtr host_get_proc_address(const char *p_name);

// One loaded extension, as the engine drives it: call the entry point with the host's lookup,
// then the initializer for the levels core, servers, scene and editor in that order; at unload
// the deinitializer in reverse order. Classes the extension registered at a level are removed
// again when that level is deinitialized.
class ExtensionLibrary {
public:
	// dlopen()s the library and finds the entry symbol; nullptr with p_error filled on failure.
	static std::unique_ptr<ExtensionLibrary> open(const std::string &p_path, const std::string &p_entry_symbol,
			std::string *r_error = nullptr);
	// An entry point linked into this process (tests).
	static std::unique_ptr<ExtensionLibrary> from_entry(GDExtensionInitializationFunction p_entry);

	~ExtensionLibrary();
	ExtensionLibrary(const ExtensionLibrary &) = delete;
	ExtensionLibrary &operator=(const ExtensionLibrary &) = delete;

	// Calls the entry point; false (and nothing initialized) when it refuses.
	bool load();
	// Climbs every level not yet initialized up to p_level (inclusive).
	void initialize_up_to(GDExtensionInitializationLevel p_level = GDEXTENSION_INITIALIZATION_EDITOR);
	// Goes back down through every initialized level, highest first.
	void deinitialize_all();

	bool is_loaded() const { return loaded; }
	GDExtensionInitializationLevel get_minimum_level() const { return initialization.minimum_initialization_level; }
	// -1 before the first level.
	int get_initialized_level() const { return initialized_level; }

private:
	ExtensionLibrary(void *p_handle, GDExtensionInitializationFunction p_entry);

	void *handle = nullptr;
	GDExtensionInitializationFunction entry = nullptr;
	GDExtensionInitialization initialization{};
	bool loaded = false;
	int initialized_level = -1;
};

} // namespace godot::standin
