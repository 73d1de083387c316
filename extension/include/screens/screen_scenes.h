#pragma once

// The project's screen scenes, by resource path; the loading screen's own is
// LoadingScreen::SCENE_PATH.
namespace screen_scenes {

constexpr const char *HOME = "res://screens/HomeScreen.tscn";
constexpr const char *LOBBY = "res://screens/LobbyScreen.tscn";
constexpr const char *SETTINGS = "res://screens/settings_screen.tscn";
constexpr const char *GAME = "res://screens/GameScreen.tscn";
constexpr const char *GAME_OVER = "res://screens/GameOverScreen.tscn";

} // namespace screen_scenes
