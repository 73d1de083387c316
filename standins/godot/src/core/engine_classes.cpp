#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/standin/engine_classes.hpp>

#include <vector>

namespace godot::standin {

namespace {

struct Registrars {
	std::vector<EngineClassRegistrar> functions;
	bool ran = false;
};

Registrars &registrars() {
	static Registrars *all = new Registrars();
	return *all;
}

void register_core_classes() {
	ClassDB::register_engine_class<Object>();
	ClassDB::register_engine_class<RefCounted>();
}

} // namespace

bool add_engine_class_registrar(EngineClassRegistrar p_registrar) {
	Registrars &all = registrars();
	all.functions.push_back(p_registrar);
	if (all.ran) {
		p_registrar(); // a library loaded after start-up
	}
	return true;
}

void ensure_engine_classes_registered() {
	Registrars &all = registrars();
	if (all.ran) {
		return;
	}
	all.ran = true;
	// Index loop: a registrar may add another one.
	for (size_t i = 0; i < all.functions.size(); ++i) {
		all.functions[i]();
	}
}

GODOT_STANDIN_ENGINE_CLASSES(register_core_classes);

} // namespace godot::standin
