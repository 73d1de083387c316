#pragma once

// QuadMesh is declared with PlaneMesh, its base.
#include <godot_cpp/classes/plane_mesh.hpp>
