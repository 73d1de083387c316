/*
 * Scalar math helpers in godot::Math, mostly float and double overloads that forward to <cmath>,
 * plus clamped inverse trig, sign-correcting modulo, angle interpolation, tolerance comparisons
 * and range wrapping. Each function stands alone as inline or constexpr. The comparison helpers
 * share CMP_EPSILON, and wrapf builds on is_zero_approx and is_equal_approx. Having separate float
 * and double overloads keeps a float argument in float arithmetic instead of promoting it to
 * double.
 */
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

// This is the absolute floor for the scaled is_equal_approx and the whole threshold of
// is_zero_approx; CMP_EPSILON2 is its square, 1e-10.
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
// Clamped like the engine's: outside [-1, 1] gives the nearest end's angle, never NaN.
inline double asin(double p_x) {
	return p_x < -1 ? (-Math_PI / 2) : (p_x > 1 ? (Math_PI / 2) : std::asin(p_x));
}
inline float asin(float p_x) {
	return p_x < -1 ? static_cast<float>(-Math_PI / 2) : (p_x > 1 ? static_cast<float>(Math_PI / 2) : std::asin(p_x));
}
inline double acos(double p_x) {
	// acos is clamped the same way: below -1 gives PI and above 1 gives 0.
	return p_x < -1 ? Math_PI : (p_x > 1 ? 0 : std::acos(p_x));
}
inline float acos(float p_x) {
	return p_x < -1 ? static_cast<float>(Math_PI) : (p_x > 1 ? 0.0f : std::acos(p_x));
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
inline bool is_nan(float p_x) {
	return std::isnan(p_x);
}
inline bool is_inf(double p_x) {
	return std::isinf(p_x);
}
inline bool is_inf(float p_x) {
	return std::isinf(p_x);
}
inline bool is_finite(double p_x) {
	return std::isfinite(p_x);
}
inline bool is_finite(float p_x) {
	return std::isfinite(p_x);
}

template <typename T>
constexpr T abs(T p_value) {
	// A comparison is used instead of std::fabs so the function stays constexpr and works for
	// integer types; -0.0 is not below 0 and comes back unchanged.
	return p_value < T(0) ? -p_value : p_value;
}
inline float absf(float p_value) {
	return std::fabs(p_value);
}
inline double absd(double p_value) {
	return std::fabs(p_value);
}

template <typename T, typename T2, typename T3>
constexpr T clamp(T p_value, T2 p_min, T3 p_max) {
	// The bounds may have other types and are converted to T only when chosen. Nothing orders
	// them, so clamp(5, 10, 0) returns 10 because 5 < 10 is tested first.
	return p_value < p_min ? T(p_min) : (p_value > p_max ? T(p_max) : p_value);
}

template <typename T>
constexpr T sign(T p_value) {
	// Zero gives 0, and for NaN both comparisons fail, so NaN also gives 0.
	return p_value > T(0) ? T(1) : (p_value < T(0) ? T(-1) : T(0));
}

// float and double only, like the engine: mixed arguments do not compile.
constexpr double lerp(double p_from, double p_to, double p_weight) {
	// The weight is not clamped: 0 gives p_from, 1 gives p_to, and lerp(10, 20, 1.5) extrapolates
	// to 25.
	return p_from + (p_to - p_from) * p_weight;
}
constexpr float lerp(float p_from, float p_to, float p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}
constexpr double inverse_lerp(double p_from, double p_to, double p_value) {
	// This inverts lerp, so inverse_lerp(10, 20, 15) = 0.5; equal p_from and p_to divide by zero,
	// giving inf or NaN.
	return (p_value - p_from) / (p_to - p_from);
}
constexpr float inverse_lerp(float p_from, float p_to, float p_value) {
	return (p_value - p_from) / (p_to - p_from);
}

// Always in [0, p_y) for a positive p_y (fmod keeps the dividend's sign); never -0.
inline double fposmod(double p_x, double p_y) {
	// For example, fmod(-1, 3) is -1, and adding 3 gives 2.
	double value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	// Adding +0.0 turns a -0.0 result, such as fmod(-3, 3), into +0.0.
	value += 0.0;
	return value;
}
inline float fposmod(float p_x, float p_y) {
	float value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	value += 0.0f;
	return value;
}
inline int64_t posmod(int64_t p_x, int64_t p_y) {
	// % truncates toward zero like fmod, so the same correction applies: -7 % 3 is -1, which
	// becomes 2. p_y must not be 0.
	int64_t value = p_x % p_y;
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

// The shortest signed turn from p_from to p_to, in (-PI, PI].
inline double angle_difference(double p_from, double p_to) {
	// difference lies in (-TAU, TAU), and fmod(2d, TAU) - d folds it onto the short way round.
	// From 0 to 3PI/2: d = 3PI/2, fmod(3PI, TAU) = PI, and PI - 3PI/2 = -PI/2, a quarter turn
	// backwards.
	const double difference = std::fmod(p_to - p_from, Math_TAU);
	return std::fmod(2.0 * difference, Math_TAU) - difference;
}
inline float angle_difference(float p_from, float p_to) {
	const float difference = std::fmod(p_to - p_from, static_cast<float>(Math_TAU));
	return std::fmod(2.0f * difference, static_cast<float>(Math_TAU)) - difference;
}
inline double lerp_angle(double p_from, double p_to, double p_weight) {
	// The result is not wrapped, so from 0 to 3PI/2 at weight 1 the result is -PI/2, not 3PI/2.
	return p_from + angle_difference(p_from, p_to) * p_weight;
}
inline float lerp_angle(float p_from, float p_to, float p_weight) {
	return p_from + angle_difference(p_from, p_to) * p_weight;
}

constexpr double deg_to_rad(double p_y) {
	return p_y * (Math_PI / 180.0);
}
constexpr float deg_to_rad(float p_y) {
	// The factor is computed in double and cast once, so the multiply itself stays in float.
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
	// The exact test lets equal infinities match, since their difference would be NaN and fail the
	// < check.
	if (p_a == p_b) {
		return true;
	}
	// The tolerance scales with p_a alone, so swapping the arguments can change the answer. For
	// p_a = 1000 the tolerance is 0.01, so 1000.005 matches; for p_a = 0.5 it is 5e-6, which is
	// raised to 1e-5.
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

// The tolerance is absolute and not scaled, and the equality test still lets equal infinities
// match.
inline bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	return p_a == p_b || std::abs(p_a - p_b) < p_tolerance;
}
inline bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	return p_a == p_b || std::abs(p_a - p_b) < p_tolerance;
}

inline bool is_zero_approx(double p_value) {
	// The test is strict, so a magnitude of exactly CMP_EPSILON does not count as zero.
	return std::abs(p_value) < CMP_EPSILON;
}
inline bool is_zero_approx(float p_value) {
	return std::abs(p_value) < static_cast<float>(CMP_EPSILON);
}

// Steps by p_delta and lands exactly on p_to instead of passing it.
inline double move_toward(double p_from, double p_to, double p_delta) {
	// p_delta is expected to be non-negative. From 0 toward 10 by 4 gives 4; from 8 toward 10 by 4
	// gives 10.
	return std::abs(p_to - p_from) <= p_delta ? p_to : p_from + sign(p_to - p_from) * p_delta;
}
inline float move_toward(float p_from, float p_to, float p_delta) {
	return std::abs(p_to - p_from) <= p_delta ? p_to : p_from + sign(p_to - p_from) * p_delta;
}

// Wraps into [p_min, p_max); a result that is approximately p_max becomes p_min.
inline double wrapf(double p_value, double p_min, double p_max) {
	const double range = p_max - p_min;
	// A near-empty range returns p_min instead of dividing by almost zero.
	if (is_zero_approx(range)) {
		return p_min;
	}
	// floor counts the whole ranges to subtract. wrapf(370, 0, 360) subtracts 360 once to give 10;
	// for wrapf(-10, 0, 360), floor(-10/360) = -1, giving 350.
	const double result = p_value - (range * std::floor((p_value - p_min) / range));
	return is_equal_approx(result, p_max) ? p_min : result;
}
inline float wrapf(float p_value, float p_min, float p_max) {
	const float range = p_max - p_min;
	if (is_zero_approx(range)) {
		return p_min;
	}
	const float result = p_value - (range * std::floor((p_value - p_min) / range));
	return is_equal_approx(result, p_max) ? p_min : result;
}
inline int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
	const int64_t range = p_max - p_min;
	// A range of 0 returns p_min to avoid % by zero. Otherwise % may be negative, so range is
	// added and % applied again: wrapi(-1, 0, 5) gives -1 % 5 = -1, then (-1 + 5) % 5 = 4.
	return range == 0 ? p_min : p_min + ((((p_value - p_min) % range) + range) % range);
}

} // namespace Math
} // namespace godot
