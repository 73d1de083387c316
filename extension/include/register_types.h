#pragma once

#include <godot_cpp/godot.hpp>

// Called by the engine once per initialization level; only the scene level registers classes.
void initialize_quillmoor_module(godot::ModuleInitializationLevel level);
void uninitialize_quillmoor_module(godot::ModuleInitializationLevel level);
