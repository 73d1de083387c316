/*
 * Wraps Godot engine calls: signal connection with a logged, boolean outcome, and a check for
 * running inside the editor.
 */
#include "util/gd_util.h"

#include <godot_cpp/classes/engine.hpp>

using namespace godot;

bool GDUtil::connect(Object *source, const char *signal, const Callable &target, std::uint32_t flags) {
    const Error error = source->connect(StringName(signal), target, flags);
    if (error != OK) {
        const Object *target_object = target.get_object();
        // The log names the signal, the source class, the target's class or null when the callable
        // has no object, its method and the error.
        SPDLOG_ERROR("Failed to connect signal {} to object {} ({}::{}). Reason: {}", signal,
                     GDStringUtil::to_string(source->get_class()),
                     target_object != nullptr ? GDStringUtil::to_string(target_object->get_class()) : "null",
                     GDStringUtil::to_string(target.get_method()), EnumUtil::to_string(error));
        return false;
    }
    return true;
}

bool GDUtil::is_editor_mode() {
    return Engine::get_singleton()->is_editor_hint();
}
