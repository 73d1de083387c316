/*
 * Defines shared Godot colour constants, each given as red, green, blue and alpha components.
 */
#include "util/gd_colours.h"

using godot::Color;

const Color GDColours::RED{255.0f, 0.0f, 0.0f, 1.0f};
const Color GDColours::WHITE{255.0f, 255.0f, 255.0f, 1.0f};
const Color GDColours::GREEN{0.0f, 255.0f, 0.0f, 1.0f};
const Color GDColours::BLUE{0.0f, 0.0f, 255.0f, 1.0f};
