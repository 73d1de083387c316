#pragma once

// 3D nodes for the scene tests: a Node3D extension class that records the notifications it
// receives, through the extension's _notification and through the engine-side hook.

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <string>
#include <vector>

namespace scene3d_test {

using namespace godot;

inline int count_of(const std::vector<int> &p_heard, int p_what) {
	int count = 0;
	for (int what : p_heard) {
		count += what == p_what ? 1 : 0;
	}
	return count;
}

class NotificationProbe3D : public Node3D {
	GDCLASS(NotificationProbe3D, Node3D)

public:
	// What _notification saw, and what reached the engine classes' side, in order.
	std::vector<int> heard;
	std::vector<int> engine_side;
	// When set, each _notification also adds "<name> <what>" here, to order several nodes.
	std::vector<std::string> *shared_log = nullptr;

	void _standin_notification(int p_what) override {
		Node3D::_standin_notification(p_what);
		engine_side.push_back(p_what);
	}
	int count_heard(int p_what) const { return count_of(heard, p_what); }

protected:
	static void _bind_methods() {}
	void _notification(int p_what) {
		heard.push_back(p_what);
		if (shared_log != nullptr) {
			shared_log->push_back(std::string(String(get_name()).utf8().get_data()) + " " + std::to_string(p_what));
		}
	}
};

class CameraProbe : public Camera3D {
	GDCLASS(CameraProbe, Camera3D)

public:
	std::vector<int> heard;
	int count_heard(int p_what) const { return count_of(heard, p_what); }

protected:
	static void _bind_methods() {}
	void _notification(int p_what) { heard.push_back(p_what); }
};

inline void register_scene3d_test_classes() {
	if (ClassDB::class_exists("NotificationProbe3D")) {
		return;
	}
	GDREGISTER_CLASS(NotificationProbe3D);
	GDREGISTER_CLASS(CameraProbe);
}

template <typename T>
T *make_named(const char *p_name) {
	T *node = memnew(T);
	node->set_name(p_name);
	return node;
}

class Scene3DTest : public godot::standin::testing::EngineTest {
protected:
	void SetUp() override { register_scene3d_test_classes(); }
};

// Single-precision results of the engine's formulas: compared to hand values within this.
constexpr float TOLERANCE = 1e-5f;

inline void expect_near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = TOLERANCE) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << "x";
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << "y";
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << "z";
}

} // namespace scene3d_test
