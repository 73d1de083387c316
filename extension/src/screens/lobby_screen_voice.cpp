// The lobby's start of the voice devices and the rows' speaking indicators.
#include "screens/lobby_screen.h"

void LobbyScreen::initialise_voice_chat() {}

void LobbyScreen::start_mic_capture() {}

void LobbyScreen::start_playback_device() {}

void LobbyScreen::update_player_mic_statuses() {}
