/*
 * Implements the extension side of InitObject. The initializer, terminator and minimum level go
 * into a Callbacks record kept in a process-lifetime store. init() publishes that record as
 * userdata in the engine's GDExtensionInitialization, along with two captureless callbacks that
 * forward each level to the registered functions.
 */
#include <godot_cpp/godot.hpp>

#include <deque>
#include <memory>
#include <mutex>

namespace godot {

struct GDExtensionBinding::InitObject::Callbacks {
	Callback initializer = nullptr;
	Callback terminator = nullptr;
	ModuleInitializationLevel minimum_level = MODULE_INITIALIZATION_LEVEL_CORE;
};

namespace {

// The engine calls an extension's initializer long after its InitObject is gone; the callbacks
// live here for the whole process.
struct CallbackStore {
	std::mutex mutex;
	// A deque of unique_ptr keeps each record at a fixed address however many are added, as the
	// published userdata pointer requires.
	std::deque<std::unique_ptr<GDExtensionBinding::InitObject::Callbacks>> all;
};

CallbackStore &callback_store() {
	static CallbackStore *store = new CallbackStore();
	return *store;
}

} // namespace

GDExtensionBinding::InitObject::InitObject(GDExtensionInterfaceGetProcAddress p_get_proc_address,
		GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization) :
		get_proc_address(p_get_proc_address),
		library(p_library), initialization(r_initialization) {
	CallbackStore &store = callback_store();
	std::lock_guard lock(store.mutex);
	store.all.push_back(std::make_unique<Callbacks>());
	callbacks = store.all.back().get();
}

void GDExtensionBinding::InitObject::register_initializer(Callback p_init) const {
	// Registering after init() still takes effect, since the callbacks read the record only when
	// the engine calls them.
	callbacks->initializer = p_init;
}

void GDExtensionBinding::InitObject::register_terminator(Callback p_terminate) const {
	callbacks->terminator = p_terminate;
}

void GDExtensionBinding::InitObject::set_minimum_library_initialization_level(ModuleInitializationLevel p_level) const {
	// Only init() reads this value, so it must be set before init() to reach the engine.
	callbacks->minimum_level = p_level;
}

bool GDExtensionBinding::InitObject::init() const {
	if (get_proc_address == nullptr || initialization == nullptr) {
		return false;
	}
	// Fails when the host does not answer this name.
	if (get_proc_address("get_godot_version") == nullptr) {
		return false;
	}
	(void)library;
	initialization->minimum_initialization_level = static_cast<GDExtensionInitializationLevel>(callbacks->minimum_level);
	initialization->userdata = callbacks;
	// Captureless lambdas convert to plain function pointers, which the C struct needs. Their only
	// state comes through userdata.
	initialization->initialize = [](void *p_userdata, GDExtensionInitializationLevel p_level) {
		const auto *registered = static_cast<const Callbacks *>(p_userdata);
		if (registered->initializer != nullptr) {
			registered->initializer(static_cast<ModuleInitializationLevel>(p_level));
		}
	};
	initialization->deinitialize = [](void *p_userdata, GDExtensionInitializationLevel p_level) {
		const auto *registered = static_cast<const Callbacks *>(p_userdata);
		if (registered->terminator != nullptr) {
			registered->terminator(static_cast<ModuleInitializationLevel>(p_level));
		}
	};
	return true;
}

} // namespace godot
