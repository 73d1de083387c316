#pragma once

#include <godot_cpp/classes/node.hpp>

// Declares the game-wide signals, so that objects that do not know each other can announce
// events through one well-known node ("/root/SignalCarrier").
class GlobalSignalCarrier : public godot::Node {
    GDCLASS(GlobalSignalCarrier, godot::Node)

public:
    static constexpr const char *NODE_PATH = "/root/SignalCarrier";
    // Emitted with (enemy id, death position); declared without arguments.
    static constexpr const char *SIGNAL_ENEMY_DIED = "signal_enemy_died";
    // Emitted with (gold id); declared without arguments.
    static constexpr const char *SIGNAL_GOLD_COLLECTED = "signal_gold_collected";
    // Emitted with (player id).
    static constexpr const char *SIGNAL_PLAYER_DISCONNECTED = "signal_player_disconnected";

    void _ready() override;
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

protected:
    static void _bind_methods();
};
