// A tiny extension for the runner's end-to-end test: it reports its initialization levels and
// the life of its one node class on stdout, and can end the game with a chosen exit code.

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/godot.hpp>

#include <cstdio>
#include <string>

using namespace godot;

namespace {

void report(const std::string &p_line) {
	std::printf("probe: %s\n", p_line.c_str());
	std::fflush(stdout);
}

class RunnerProbe : public Node {
	GDCLASS(RunnerProbe, Node)

public:
	void set_quit_code(int64_t p_code) { quit_code = p_code; }
	int64_t get_quit_code() const { return quit_code; }

	void _ready() override { report(std::string("ready ") + String(get_path()).utf8().get_data()); }
	void _exit_tree() override { report(std::string("exit ") + String(get_name()).utf8().get_data()); }
	void _process(double) override {
		// The game ends itself on its second frame when the scene asks for it.
		if (quit_code >= 0 && ++frames == 2) {
			get_tree()->quit(static_cast<int>(quit_code));
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_quit_code", "code"), &RunnerProbe::set_quit_code);
		ClassDB::bind_method(D_METHOD("get_quit_code"), &RunnerProbe::get_quit_code);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "quit_code"), "set_quit_code", "get_quit_code");
	}

private:
	int64_t quit_code = -1;
	int frames = 0;
};

void initialize_probe(ModuleInitializationLevel p_level) {
	report("init level " + std::to_string(p_level));
	if (p_level == MODULE_INITIALIZATION_LEVEL_SCENE) {
		GDREGISTER_CLASS(RunnerProbe);
	}
}

void terminate_probe(ModuleInitializationLevel p_level) {
	report("deinit level " + std::to_string(p_level));
}

} // namespace

extern "C" GDExtensionBool GDE_EXPORT runner_probe_init(GDExtensionInterfaceGetProcAddress p_get_proc_address,
		GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization) {
	const GDExtensionBinding::InitObject init_object(p_get_proc_address, p_library, r_initialization);
	init_object.register_initializer(initialize_probe);
	init_object.register_terminator(terminate_probe);
	init_object.set_minimum_library_initialization_level(MODULE_INITIALIZATION_LEVEL_SCENE);
	return init_object.init();
}
