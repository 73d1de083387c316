#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/godot.hpp>
#include <godot_standin/class_db_introspection.hpp>
#include <godot_standin/extension_loader.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

class LoadedClass : public Object {
	GDCLASS(LoadedClass, Object)

protected:
	static void _bind_methods() {}
};

// Shared by the callbacks and the tests; each test clears it before checking a sequence.
std::vector<std::string> events;

void initialize_module(ModuleInitializationLevel p_level) {
	// The suffix records whether ClassDB already knows LoadedClass when the level's callback runs.
	events.push_back("init " + std::to_string(p_level) + (ClassDB::class_exists("LoadedClass") ? " with class" : ""));
	if (p_level == MODULE_INITIALIZATION_LEVEL_SCENE) {
		GDREGISTER_CLASS(LoadedClass);
	}
}

void terminate_module(ModuleInitializationLevel p_level) {
	events.push_back("term " + std::to_string(p_level));
}

extern "C" GDExtensionBool test_extension_entry(GDExtensionInterfaceGetProcAddress p_get_proc_address,
		GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization) {
	const GDExtensionBinding::InitObject init_object(p_get_proc_address, p_library, r_initialization);
	init_object.register_initializer(initialize_module);
	init_object.register_terminator(terminate_module);
	// The level set here is what get_minimum_level later reports, as
	// GDEXTENSION_INITIALIZATION_SCENE.
	init_object.set_minimum_library_initialization_level(MODULE_INITIALIZATION_LEVEL_SCENE);
	return init_object.init();
}

// A getter that never supplies a function, so init cannot bind the interface.
GDExtensionInterfaceFunctionPtr silent_engine(const char *) {
	return nullptr;
}

TEST(CoreExtensionLoading, ClimbsTheLevelsAndComesBackDown) {
	events.clear();
	auto library = standin::ExtensionLibrary::from_entry(test_extension_entry);
	ASSERT_TRUE(library->load());
	EXPECT_EQ(library->get_minimum_level(), GDEXTENSION_INITIALIZATION_SCENE);
	library->initialize_up_to();
	// Levels 0 to 3 run in ascending order, and the class is registered by the scene level.
	EXPECT_EQ(events, (std::vector<std::string>{ "init 0", "init 1", "init 2", "init 3 with class" }));
	EXPECT_TRUE(standin::ClassDBIntrospection::is_extension_class("LoadedClass"));

	events.clear();
	library->deinitialize_all();
	// Termination runs the same levels in descending order, and the class is gone afterwards.
	EXPECT_EQ(events, (std::vector<std::string>{ "term 3", "term 2", "term 1", "term 0" }));
	EXPECT_FALSE(ClassDB::class_exists("LoadedClass"));
}

TEST(CoreExtensionLoading, InitFailsWithoutAnAnsweringEngine) {
	GDExtensionInitialization initialization{};
	// Both a missing getter and one that returns null make init return false and leave initialize
	// unset.
	EXPECT_FALSE(GDExtensionBinding::InitObject(nullptr, nullptr, &initialization).init());
	EXPECT_FALSE(GDExtensionBinding::InitObject(silent_engine, nullptr, &initialization).init());
	EXPECT_EQ(initialization.initialize, nullptr);
	// The host getter answers, so init succeeds and fills in the initialize callback.
	EXPECT_TRUE(GDExtensionBinding::InitObject(standin::host_get_proc_address, nullptr, &initialization).init());
	EXPECT_NE(initialization.initialize, nullptr);
}

TEST(CoreExtensionLoading, MissingLibraryReportsTheError) {
	std::string error;
	// A failed open returns null and writes an error that includes the path.
	EXPECT_EQ(standin::ExtensionLibrary::open("/nonexistent/libNothing.so", "entry", &error), nullptr);
	EXPECT_NE(error.find("/nonexistent/libNothing.so"), std::string::npos);
}

} // namespace
