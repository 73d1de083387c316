/*
 * Fixture for project scenes. SetUp registers the control classes and points the engine at the
 * game project folder, and TearDown clears that folder again. instance loads a packed scene,
 * checks its root type and adds it under the root. Two helpers build touch events and counting
 * callables.
 */
#pragma once

#include "class_registration.hpp"

#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include "control/damage_indicator.h"
#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "control/touch_screen_interface.h"

// A scene of the game project, instanced under the root of a fresh engine.
class ProjectSceneTest : public godot::standin::testing::EngineTest {
protected:
    // The classes are registered before any scene loads, so the scene roots come out as these
    // types.
    void SetUp() override {
        test_support::register_classes<DamageIndicator, TouchEventListener, TouchScreenInterface,
                                       PrimaryCombatButton>();
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
    }

    void TearDown() override { godot::standin::ProjectFolder::clear(); }

    // A finger going down or up, as the platform reports it.
    static godot::Ref<godot::InputEventScreenTouch> screen_touch(bool pressed, const godot::Vector2 &position = {},
                                                                 int32_t index = 0) {
        godot::Ref<godot::InputEventScreenTouch> touch;
        touch.instantiate();
        touch->set_index(index);
        touch->set_position(position);
        touch->set_pressed(pressed);
        return touch;
    }

    // A callable owned by `owner` that counts its calls.
    static godot::Callable counter(godot::Object *owner, int &calls) {
        // The lambda keeps a reference to calls, so the counted int must outlive every connection
        // made with this callable.
        return godot::standin::make_function_callable(
            [&calls](const godot::Variant **, int) {
                ++calls;
                return godot::Variant();
            },
            owner);
    }

    template <typename T> T *instance(const char *path) {
        const godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load(path);
        // Failures here are non-fatal and return null, so callers follow with ASSERT_NE.
        if (scene.is_null()) {
            ADD_FAILURE() << "no scene at " << path;
            return nullptr;
        }
        // cast_to yields null when the scene root is of another class.
        T *node = godot::Object::cast_to<T>(scene->instantiate());
        if (node == nullptr) {
            ADD_FAILURE() << "the root of " << path << " is no "
                          << godot::String(T::get_class_static()).utf8().get_data();
            return nullptr;
        }
        return engine.add_to_root(node);
    }
};
