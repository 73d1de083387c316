#pragma once

#include <godot_cpp/variant/color.hpp>

// Text colours of the screens, on a 0 to 255 scale for the colour components.
struct GDColours {
    static const godot::Color RED;
    static const godot::Color WHITE;
    static const godot::Color GREEN;
    static const godot::Color BLUE;
};
