# Engine stand-in: stand-in-only headers moved out of godot_cpp/, hidden members reached
# through the accessors of <godot_standin/class_access.hpp>, shared engine internals in
# engine_text/. Apply with: sed -E -i -f scripts/dev/standin-internal-rename.sed FILES
# (sources under standins/godot and tests/; the extension never used any of these).
# A file that gains an accessor call also needs #include <godot_standin/class_access.hpp>.
# Never run it on class_access.hpp itself: the accessors' own bodies make these calls.

# Header paths.
s#<godot_cpp/standin/virtual_callbacks\.hpp>#<godot_cpp/core/virtual_callbacks.hpp>#g
s#<godot_cpp/standin/([a-z0-9_]+\.hpp)>#<godot_standin/\1>#g
s#"(\.\./core/)?variant_text_(reader|writer)\.hpp"#<engine_text/variant_text_\2.hpp>#g
s#"(\.\./project/)?text_file\.hpp"#<engine_text/text_file.hpp>#g

# Calls of hidden members from outside their class: receiver->member(args) becomes
# standin::XAccess::member(receiver, args). Calls inside the class itself (no receiver),
# qualified parent calls (Node::_standin_notification(p_what)) and declarations stay.
# The Engine / OS settings rules only touch calls made through "->" (EngineFixture keeps its
# own engine.set_editor_hint()).
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_class_name\(\)/standin::ObjectAccess::class_name(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_class_name\(/standin::ObjectAccess::class_name(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_is_placeholder\(\)/standin::ObjectAccess::is_placeholder(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_is_placeholder\(/standin::ObjectAccess::is_placeholder(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_placeholder_class\(\)/standin::ObjectAccess::placeholder_class(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_placeholder_class\(/standin::ObjectAccess::placeholder_class(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_make_placeholder\(\)/standin::ObjectAccess::make_placeholder(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_make_placeholder\(/standin::ObjectAccess::make_placeholder(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_notification\(\)/standin::NodeAccess::notification(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_notification\(/standin::NodeAccess::notification(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_tree\(\)/standin::NodeAccess::set_tree(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_tree\(/standin::NodeAccess::set_tree(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_is_quit_requested\(\)/standin::SceneTreeAccess::is_quit_requested(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_is_quit_requested\(/standin::SceneTreeAccess::is_quit_requested(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_get_exit_code\(\)/standin::SceneTreeAccess::get_exit_code(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_get_exit_code\(/standin::SceneTreeAccess::get_exit_code(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_queue_delete\(\)/standin::SceneTreeAccess::queue_delete(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_queue_delete\(/standin::SceneTreeAccess::queue_delete(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_flush_delete_queue\(\)/standin::SceneTreeAccess::flush_delete_queue(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_flush_delete_queue\(/standin::SceneTreeAccess::flush_delete_queue(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_delete_queue_size\(\)/standin::SceneTreeAccess::delete_queue_size(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_delete_queue_size\(/standin::SceneTreeAccess::delete_queue_size(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_finalize\(\)/standin::SceneTreeAccess::finalize(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_finalize\(/standin::SceneTreeAccess::finalize(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_node_removed\(\)/standin::SceneTreeAccess::node_removed(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_node_removed\(/standin::SceneTreeAccess::node_removed(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_process_delta\(\)/standin::SceneTreeAccess::set_process_delta(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_process_delta\(/standin::SceneTreeAccess::set_process_delta(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_physics_delta\(\)/standin::SceneTreeAccess::set_physics_delta(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_physics_delta\(/standin::SceneTreeAccess::set_physics_delta(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_get_process_delta\(\)/standin::SceneTreeAccess::get_process_delta(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_get_process_delta\(/standin::SceneTreeAccess::get_process_delta(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_get_physics_delta\(\)/standin::SceneTreeAccess::get_physics_delta(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_get_physics_delta\(/standin::SceneTreeAccess::get_physics_delta(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_main_loop\(\)/standin::EngineAccess::set_main_loop(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_main_loop\(/standin::EngineAccess::set_main_loop(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_in_physics_frame\(\)/standin::EngineAccess::set_in_physics_frame(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_in_physics_frame\(/standin::EngineAccess::set_in_physics_frame(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_count_process_frame\(\)/standin::EngineAccess::count_process_frame(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_count_process_frame\(/standin::EngineAccess::count_process_frame(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_count_physics_frame\(\)/standin::EngineAccess::count_physics_frame(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_count_physics_frame\(/standin::EngineAccess::count_physics_frame(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_editor_hint\(\)/standin::EngineAccess::set_editor_hint(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_editor_hint\(/standin::EngineAccess::set_editor_hint(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_frames_per_second\(\)/standin::EngineAccess::set_frames_per_second(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_frames_per_second\(/standin::EngineAccess::set_frames_per_second(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_feature\(\)/standin::OSAccess::set_feature(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_feature\(/standin::OSAccess::set_feature(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_permission_answer\(\)/standin::OSAccess::set_permission_answer(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_permission_answer\(/standin::OSAccess::set_permission_answer(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_cmdline_args\(\)/standin::OSAccess::set_cmdline_args(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->set_cmdline_args\(/standin::OSAccess::set_cmdline_args(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_builder\(\)/standin::PackedSceneAccess::set_builder(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_builder\(/standin::PackedSceneAccess::set_builder(\1, /g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_camera_3d\(\)/standin::ViewportAccess::set_camera_3d(\1)/g
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_set_camera_3d\(/standin::ViewportAccess::set_camera_3d(\1, /g
# Engine::_standin_reset and OS::_standin_reset: one overloaded accessor for both singletons.
s/([A-Za-z_][A-Za-z0-9_]*(\(\))?((::|->|\.)[A-Za-z_][A-Za-z0-9_]*(\(\))?)*)->_standin_reset\(\)/standin::SingletonAccess::reset(\1)/g
