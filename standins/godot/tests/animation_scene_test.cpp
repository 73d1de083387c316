#include "temp_project.hpp"

#include <godot_cpp/classes/animation_library.hpp>
#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// As the editor writes an enemy: a model with an animation player, two libraries of
// sub-resource animations with their tracks, and an animation that plays on its own.
constexpr const char *ENEMY_SCENE = R"([gd_scene load_steps=6 format=3 uid="uid://enemy"]

[sub_resource type="Animation" id="Animation_move"]
resource_name = "Move"
length = 0.5
loop_mode = 1
step = 0.1
tracks/0/type = "position_3d"
tracks/0/imported = false
tracks/0/enabled = true
tracks/0/path = NodePath("Model")
tracks/0/interp = 1
tracks/0/loop_wrap = true
tracks/0/keys = PackedFloat32Array(0, 1, 0, 0, 0, 0.5, 1, 0, 1, 0)

[sub_resource type="Animation" id="Animation_death"]
resource_name = "Death"
length = 0.75
tracks/0/type = "value"
tracks/0/imported = false
tracks/0/enabled = true
tracks/0/path = NodePath("Model:visible")
tracks/0/interp = 1
tracks/0/loop_wrap = true
tracks/0/keys = {
"times": PackedFloat32Array(0, 0.75),
"transitions": PackedFloat32Array(1, 1),
"update": 1,
"values": [true, false]
}

[sub_resource type="Animation" id="Animation_taunt"]
length = 0.25

[sub_resource type="AnimationLibrary" id="AnimationLibrary_main"]
_data = {
&"Death": SubResource("Animation_death"),
&"Move": SubResource("Animation_move")
}

[sub_resource type="AnimationLibrary" id="AnimationLibrary_extra"]
_data = {
&"Taunt": SubResource("Animation_taunt")
}

[node name="Enemy" type="Node"]

[node name="Model" type="Node" parent="."]

[node name="AnimationPlayer" type="AnimationPlayer" parent="Model"]
root_node = NodePath("..")
libraries = {
&"": SubResource("AnimationLibrary_main"),
&"extra": SubResource("AnimationLibrary_extra")
}
autoplay = "Move"
speed_scale = 2.0
)";

class AnimationSceneTest : public standin::testing::EngineTest {
protected:
	void SetUp() override {
		standin::ProjectFolder::set_current(project.path());
		project.write("enemy.tscn", ENEMY_SCENE);
	}
	void TearDown() override { standin::ProjectFolder::clear(); }

	resources_test::TempProject project;
};

TEST_F(AnimationSceneTest, ThePlayerOfALoadedSceneHasItsLibrariesAndPlays) {
	const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://enemy.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *enemy = engine.add_to_root(scene->instantiate());
	auto *player = Object::cast_to<AnimationPlayer>(enemy->get_node_or_null("Model/AnimationPlayer"));
	ASSERT_NE(player, nullptr);
	EXPECT_EQ(engine.engine_errors(), std::vector<std::string>{});

	EXPECT_EQ(player->get_root_node(), NodePath(".."));
	// The default library's names come bare and sorted, Death before Move, while names from the
	// extra library are prefixed.
	EXPECT_EQ(player->get_animation_list(), (PackedStringArray{ "Death", "Move", "extra/Taunt" }));
	EXPECT_EQ(player->get_animation("Death")->get_length(), 0.75);
	EXPECT_EQ(player->get_animation("Move")->get_loop_mode(), Animation::LOOP_LINEAR);
	EXPECT_EQ(utf8(player->get_animation("Move")->get_name()), "Move");

	// Autoplayed at ready: "Move" loops at twice the speed, 0.25 s a frame.
	EXPECT_EQ(utf8(player->get_current_animation()), "Move");
	// Autoplay's first frame already advances, so the positions are 0.25, then 0.5 wrapped by the
	// 0.5 s loop to 0, then 0.25.
	engine.process_frames(3, 0.125);
	EXPECT_EQ(player->get_current_animation_position(), 0.25);

	int finished = 0;
	player->connect("animation_finished", standin::make_function_callable([&finished](const Variant **, int) {
		++finished;
		return Variant();
	},
												  player));
	// The start frame, then 0.25 s a frame up to 0.75 s.
	player->play("Death");
	engine.process_frames(3, 0.125);
	EXPECT_TRUE(player->is_playing());
	engine.process_frames(1, 0.125);
	EXPECT_FALSE(player->is_playing());
	EXPECT_EQ(finished, 1);
	// After finishing, the position stays clamped at Death's length instead of being reset.
	EXPECT_EQ(player->get_current_animation_position(), 0.75);
	EXPECT_EQ(engine.engine_errors(), std::vector<std::string>{});
}

// Every instance has its own player over the scene's one set of animations.
TEST_F(AnimationSceneTest, InstancesShareTheScenesAnimations) {
	const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://enemy.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *first = engine.add_to_root(scene->instantiate());
	Node *second = engine.add_to_root(scene->instantiate());
	auto *first_player = Object::cast_to<AnimationPlayer>(first->get_node_or_null("Model/AnimationPlayer"));
	auto *second_player = Object::cast_to<AnimationPlayer>(second->get_node_or_null("Model/AnimationPlayer"));
	ASSERT_NE(first_player, nullptr);
	ASSERT_NE(second_player, nullptr);
	// Both players return the same Animation object, so each instance shares the scene's
	// sub-resources.
	EXPECT_EQ(first_player->get_animation("Death").ptr(), second_player->get_animation("Death").ptr());

	// Taunt lasts 0.25 s: the start frame plus one 0.25 s frame finish it, while the first
	// instance's autoplayed Move keeps playing.
	second_player->play("extra/Taunt");
	engine.process_frames(2, 0.125);
	EXPECT_FALSE(second_player->is_playing());
	EXPECT_EQ(utf8(first_player->get_current_animation()), "Move");
}

TEST_F(AnimationSceneTest, TrackLinesLoadAsTracks) {
	const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://enemy.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *enemy = engine.add_to_root(scene->instantiate());
	auto *player = Object::cast_to<AnimationPlayer>(enemy->get_node_or_null("Model/AnimationPlayer"));
	ASSERT_NE(player, nullptr);

	const Ref<Animation> death = player->get_animation("Death");
	ASSERT_EQ(death->get_track_count(), 1);
	// The text's "update": 1 loads as the discrete update mode, and both keys come through with
	// their times and values.
	EXPECT_EQ(death->track_get_type(0), Animation::TYPE_VALUE);
	EXPECT_EQ(death->track_get_path(0), NodePath("Model:visible"));
	EXPECT_EQ(death->value_track_get_update_mode(0), Animation::UPDATE_DISCRETE);
	ASSERT_EQ(death->track_get_key_count(0), 2);
	EXPECT_EQ(death->track_get_key_time(0, 1), 0.75);
	EXPECT_EQ(death->track_get_key_value(0, 1), Variant(false));
	// Other track types are kept, without keys.
	const Ref<Animation> move = player->get_animation("Move");
	ASSERT_EQ(move->get_track_count(), 1);
	EXPECT_EQ(move->track_get_type(0), Animation::TYPE_POSITION_3D);
	EXPECT_EQ(move->track_get_key_count(0), 0);
	EXPECT_EQ(engine.engine_errors(), std::vector<std::string>{});
}

// A player under a root with one 3D child, "Target", and one animation of one value track.
class AnimationValueTrackTest : public standin::testing::EngineTest {
protected:
	void SetUp() override {
		Node *root = engine.add_to_root(memnew(Node));
		target = memnew(Node3D);
		target->set_name("Target");
		root->add_child(target);
		animation.instantiate();
		// add_track returns the new track's index, which the tests use to fill the track.
		track = animation->add_track(Animation::TYPE_VALUE);
		Ref<AnimationLibrary> library;
		library.instantiate();
		library->add_animation("clip", animation);
		player = memnew(AnimationPlayer);
		// The player and Target are siblings under root, and the tracks' "Target:..." paths are
		// resolved from that root.
		root->add_child(player);
		player->add_animation_library("", library);
	}

	Node3D *target = nullptr;
	Ref<Animation> animation;
	int32_t track = -1;
	AnimationPlayer *player = nullptr;
};

TEST_F(AnimationValueTrackTest, DiscreteTrackSetsEachKeyAsThePlaybackPassesIt) {
	animation->set_length(1.0);
	animation->track_set_path(track, NodePath("Target:visible"));
	animation->value_track_set_update_mode(track, Animation::UPDATE_DISCRETE);
	animation->track_insert_key(track, 0.0, true);
	animation->track_insert_key(track, 0.75, false);
	// Target starts hidden, so the key at 0 has a visible effect on the first frame.
	target->set_visible(false);

	player->play("clip");
	engine.process_frames(1, 0.25); // the start sets the key at 0
	EXPECT_TRUE(target->is_visible());
	target->set_visible(false); // a discrete track sets a key once
	// These frames reach 0.25 and 0.5 and pass no key, so the hidden state set by hand stays.
	engine.process_frames(2, 0.25);
	EXPECT_FALSE(target->is_visible());
	target->set_visible(true);
	engine.process_frames(1, 0.25); // passes 0.75
	EXPECT_FALSE(target->is_visible());
}

// A looping continuous track holds each key until the next one, wrapping at the end.
TEST_F(AnimationValueTrackTest, ContinuousTrackHoldsTheKeyAtOrBeforeThePosition) {
	animation->set_length(1.0);
	animation->set_loop_mode(Animation::LOOP_LINEAR);
	animation->track_set_path(track, NodePath("Target:position"));
	// The keys are inserted out of order, and the track sorts them by time, so index 0 ends up as
	// the key at 0.0, as the last check confirms.
	animation->track_insert_key(track, 0.5, Vector3(2, 0, 0));
	animation->track_insert_key(track, 0.0, Vector3(1, 0, 0));

	player->play("clip");
	std::vector<float> seen;
	for (int frame = 0; frame < 6; ++frame) {
		engine.process_frames(1, 0.25);
		seen.push_back(target->get_position().x);
	}

	// Positions 0, 0.25, 0.5, 0.75, 0 (wrapped), 0.25.
	EXPECT_EQ(seen, (std::vector<float>{ 1, 1, 2, 2, 1, 1 }));
	EXPECT_EQ(animation->track_get_key_time(track, 0), 0.0);
}

} // namespace
