#pragma once

#include <godot_cpp/classes/node.hpp>

// An empty global node: it holds nothing and binds nothing.
class GameLifeCycleManager : public godot::Node {
    GDCLASS(GameLifeCycleManager, godot::Node)

public:
    void _ready() override;
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

protected:
    static void _bind_methods();
};
