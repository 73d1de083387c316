#pragma once

#include "bounded_wait.hpp"
#include "class_registration.hpp"

#include "autoload/settings.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"

#include <fmt/format.h>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace lobby_test {

// Loads run on the engine's loader threads; a generous bound, never a wait on its own.
constexpr auto LOAD_LIMIT = std::chrono::seconds(10);

// What the rows and the list emit, one line per emission: "kick_button_pressed(4)",
// "mic_volume_changed(4, 2)", so a failure shows the whole sequence.
class SignalLog {
public:
    void listen(godot::Object *source, const char *signal) {
        source->connect(signal, godot::standin::make_function_callable(
                                    [this, name = std::string(signal)](const godot::Variant **args, int count) {
                                        std::string line = name + "(";
                                        for (int i = 0; i < count; ++i) {
                                            line += (i > 0 ? ", " : "") + describe(*args[i]);
                                        }
                                        lines.push_back(line + ")");
                                        return godot::Variant();
                                    },
                                    source));
    }

    // The five signals a row and the list share.
    void listen_to_row_signals(godot::Object *source) {
        for (const char *signal : {LobbyPlayer::SIGNAL_KICK_BUTTON_PRESSED, LobbyPlayer::SIGNAL_READY_BUTTON_PRESSED,
                                   LobbyPlayer::SIGNAL_OWNER_BUTTON_PRESSED, LobbyPlayer::SIGNAL_CHARACTER_CHANGED,
                                   LobbyPlayer::SIGNAL_MIC_VOLUME_CHANGED}) {
            listen(source, signal);
        }
    }

    std::vector<std::string> lines;

private:
    static std::string describe(const godot::Variant &value) {
        switch (value.get_type()) {
            case godot::Variant::INT:
                return std::to_string(static_cast<int64_t>(value));
            case godot::Variant::FLOAT:
                return fmt::format("{}", static_cast<double>(value));
            default:
                return "<type " + std::to_string(static_cast<int>(value.get_type())) + ">";
        }
    }
};

template <typename Row> std::string row_name(const ::testing::TestParamInfo<Row> &row) {
    return row.param.name;
}

// The engine with the game's project folder, the row classes and, when a test asks for it, the
// user settings node at "/root/Settings".
class LobbyRowsTest : public godot::standin::testing::EngineTest {
protected:
    void SetUp() override {
        test_support::register_classes<LobbyPlayer, LobbyPlayersList>();
        test_support::register_runtime_classes<Settings>();
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
    }

    // The loads a test left running finish inside the project folder before it goes.
    void TearDown() override {
        engine.shutdown();
        godot::standin::ProjectFolder::clear();
    }

    // Boots the tree with the settings node; its values are in memory only.
    Settings *boot_with_settings(bool voice_chat_enabled, double microphone_boost) {
        auto *settings = memnew(Settings);
        settings->set_name("Settings");
        settings->set_voice_chat_enabled(voice_chat_enabled)->set_microphone_boost(microphone_boost);
        engine.boot({settings});
        return settings;
    }

    // A row from the project's row scene, not yet in the tree.
    static LobbyPlayer *instantiate_row() {
        const godot::Ref<godot::PackedScene> scene =
            godot::ResourceLoader::get_singleton()->load(LobbyPlayer::SCENE_PATH);
        if (scene.is_null()) {
            ADD_FAILURE() << "no scene at " << LobbyPlayer::SCENE_PATH;
            return nullptr;
        }
        auto *row = godot::Object::cast_to<LobbyPlayer>(scene->instantiate());
        if (row == nullptr) {
            ADD_FAILURE() << "the root of " << LobbyPlayer::SCENE_PATH << " is no LobbyPlayer";
        }
        return row;
    }

    // Runs the engine a frame at a time until `done` holds.
    template <typename Predicate> bool run_until(Predicate done) {
        return test_support::wait_until(
            [this, &done] {
                engine.iterations(1);
                return done();
            },
            LOAD_LIMIT);
    }

    // The resource path of the picture a rect shows, empty for none.
    static std::string shown_path(const godot::TextureRect *rect) {
        const godot::Ref<godot::Texture2D> texture = rect->get_texture();
        return texture.is_null() ? std::string() : std::string(texture->get_path().utf8().get_data());
    }

    godot::standin::testing::UserInput user;
    SignalLog signals;
};

} // namespace lobby_test
