#pragma once

#include <cstdint>

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <spdlog/spdlog.h>

#include "util/enum_util.h"
#include "util/gd_string_util.h"

// Signal emission and connection with the engine's error logged by name instead of lost.
class GDUtil {
public:
    template <typename... Args>
    static bool emit_signal(godot::Object *object, const char *signal, const Args &...args) {
        const godot::Error error = object->emit_signal(godot::StringName(signal), args...);
        if (error != godot::OK) {
            SPDLOG_ERROR("Object {} failed to emit signal {}. Reason: {}", GDStringUtil::to_string(object->get_class()),
                         signal, EnumUtil::to_string(error));
            return false;
        }
        return true;
    }

    // The node at `path` from `from` when it is a T; otherwise null, logged once here, and the
    // caller skips the step that needs it.
    template <typename T> static T *find_node(godot::Node *from, const char *path) {
        T *found = godot::Object::cast_to<T>(from->get_node_or_null(godot::NodePath(path)));
        if (found == nullptr) {
            SPDLOG_ERROR("{} found no {} at {}", GDStringUtil::to_string(from->get_name()),
                         godot::String(T::get_class_static()).utf8().get_data(), path);
        }
        return found;
    }

    static bool connect(godot::Object *source, const char *signal, const godot::Callable &target, std::uint32_t flags);

    static bool is_editor_mode();
};
