#pragma once

#include <godot_cpp/core/defs.hpp>

#include <cmath>

#define Math_SQRT12 0.7071067811865475244008443621048490
#define Math_SQRT2 1.4142135623730950488016887242
#define Math_LN2 0.6931471805599453094172321215
#define Math_PI 3.1415926535897932384626433833
#define Math_TAU 6.2831853071795864769252867666
#define Math_E 2.7182818284590452353602874714
#define Math_INF INFINITY
#define Math_NAN NAN

#define CMP_EPSILON 0.00001
#define CMP_EPSILON2 (CMP_EPSILON * CMP_EPSILON)
#define UNIT_EPSILON 0.001

namespace godot {
namespace Math {

inline double sin(double p_x) {
	return std::sin(p_x);
}
inline float sin(float p_x) {
	return std::sin(p_x);
}
inline double cos(double p_x) {
	return std::cos(p_x);
}
inline float cos(float p_x) {
	return std::cos(p_x);
}
inline double tan(double p_x) {
	return std::tan(p_x);
}
inline float tan(float p_x) {
	return std::tan(p_x);
}
inline double asin(double p_x) {
	return std::asin(p_x);
}
inline float asin(float p_x) {
	return std::asin(p_x);
}
inline double acos(double p_x) {
	return std::acos(p_x);
}
inline float acos(float p_x) {
	return std::acos(p_x);
}
inline double atan(double p_x) {
	return std::atan(p_x);
}
inline float atan(float p_x) {
	return std::atan(p_x);
}
inline double atan2(double p_y, double p_x) {
	return std::atan2(p_y, p_x);
}
inline float atan2(float p_y, float p_x) {
	return std::atan2(p_y, p_x);
}
inline double sqrt(double p_x) {
	return std::sqrt(p_x);
}
inline float sqrt(float p_x) {
	return std::sqrt(p_x);
}
inline double pow(double p_x, double p_y) {
	return std::pow(p_x, p_y);
}
inline float pow(float p_x, float p_y) {
	return std::pow(p_x, p_y);
}
inline double fmod(double p_x, double p_y) {
	return std::fmod(p_x, p_y);
}
inline float fmod(float p_x, float p_y) {
	return std::fmod(p_x, p_y);
}
inline double floor(double p_x) {
	return std::floor(p_x);
}
inline float floor(float p_x) {
	return std::floor(p_x);
}
inline double ceil(double p_x) {
	return std::ceil(p_x);
}
inline float ceil(float p_x) {
	return std::ceil(p_x);
}
inline double round(double p_x) {
	return std::round(p_x);
}
inline float round(float p_x) {
	return std::round(p_x);
}
inline double exp(double p_x) {
	return std::exp(p_x);
}
inline float exp(float p_x) {
	return std::exp(p_x);
}
inline double log(double p_x) {
	return std::log(p_x);
}
inline float log(float p_x) {
	return std::log(p_x);
}
inline bool is_nan(double p_x) {
	return std::isnan(p_x);
}
inline bool is_inf(double p_x) {
	return std::isinf(p_x);
}

template <typename T>
constexpr T abs(T p_value) {
	return p_value < T(0) ? -p_value : p_value;
}

template <typename T, typename T2, typename T3>
constexpr T clamp(T p_value, T2 p_min, T3 p_max) {
	return p_value < p_min ? T(p_min) : (p_value > p_max ? T(p_max) : p_value);
}

template <typename T>
constexpr T sign(T p_value) {
	return p_value > T(0) ? T(1) : (p_value < T(0) ? T(-1) : T(0));
}

template <typename T>
constexpr T lerp(T p_from, T p_to, T p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}

constexpr double deg_to_rad(double p_y) {
	return p_y * (Math_PI / 180.0);
}
constexpr float deg_to_rad(float p_y) {
	return p_y * static_cast<float>(Math_PI / 180.0);
}
constexpr double rad_to_deg(double p_y) {
	return p_y * (180.0 / Math_PI);
}
constexpr float rad_to_deg(float p_y) {
	return p_y * static_cast<float>(180.0 / Math_PI);
}

// The engine's tolerance: relative to the magnitude, but never tighter than CMP_EPSILON.
inline bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = CMP_EPSILON * std::abs(p_a);
	if (tolerance < CMP_EPSILON) {
		tolerance = CMP_EPSILON;
	}
	return std::abs(p_a - p_b) < tolerance;
}

inline bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = static_cast<float>(CMP_EPSILON) * std::abs(p_a);
	if (tolerance < static_cast<float>(CMP_EPSILON)) {
		tolerance = static_cast<float>(CMP_EPSILON);
	}
	return std::abs(p_a - p_b) < tolerance;
}

inline bool is_zero_approx(double p_value) {
	return std::abs(p_value) < CMP_EPSILON;
}
inline bool is_zero_approx(float p_value) {
	return std::abs(p_value) < static_cast<float>(CMP_EPSILON);
}

} // namespace Math
} // namespace godot
