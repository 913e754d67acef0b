// The simulated temperature controller: its fan and sensor tables, the built-in
// configuration, the duty computation and the PWM step. It is written as the
// controller's firmware is: plain records in fixed program-wide tables and free
// functions over them, with no allocation, no validation and no user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

inline constexpr int FAN_COUNT = 8;
inline constexpr int SENSOR_COUNT = 8;

// Counter values 0 to 255 make up one PWM period.
inline constexpr int PWM_PERIOD = 256;

// The double nearest to 2.55 (bit pattern 0x4004666666666666), slightly below
// 2.55: it turns a weight in percent into a duty, which is why a weight of 100
// gives 254 rather than 255 at a sensor's upper threshold.
inline constexpr double DUTY_SCALE = 2.55;

// Bit 0 of a record's flags: the fan or sensor is part of the configuration.
inline constexpr std::uint16_t ENABLED = 1;

struct FanRecord {
    std::uint16_t flags;
    std::uint16_t duty;  // on in a step while duty > step_counter; 256 and more is always on
};

struct SensorRecord {
    std::uint16_t flags;
    std::uint16_t temp;               // the slider scale, 1 to 100
    std::uint16_t low;                // at or below it the sensor demands nothing
    std::uint16_t high;               // here a weight of w demands just under w * 2.55
    std::uint16_t weight[FAN_COUNT];  // percent of the duty 255, per fan
};

extern FanRecord fans[FAN_COUNT];
extern SensorRecord sensors[SENSOR_COUNT];
extern std::uint16_t step_counter;  // the PWM phase, 0 to PWM_PERIOD - 1

// Writes the built-in configuration into fans and sensors: flags, thresholds and
// weights, with every temp and duty 0. step_counter is left as it is.
void load_default_configuration();

// The demand that a sensor at temp makes on a fan it weighs with weight:
// (weight * DUTY_SCALE * (temp - low)) / (high - low) evaluated in 64-bit-significand
// extended precision and truncated toward zero. A sensor not above its lower
// threshold, or one whose thresholds leave no band (high <= low, which the
// configuration never has), demands 0.
std::int64_t sensor_demand(std::uint16_t weight, std::uint16_t temp, std::uint16_t low, std::uint16_t high);

// Sets every fan's duty to the largest demand an enabled sensor makes on it;
// disabled fans get 0.
void recompute_fan_duties();

// The fan mask of the current step: bit i set while fan i is enabled and its duty
// is greater than step_counter. Changes nothing.
std::uint8_t fan_mask_at();

class DisplayAction;

// Anything that can be called with a fan mask, other than a DisplayAction itself.
template <class F>
concept DisplayCallable =
    !std::is_same_v<std::remove_cvref_t<F>, DisplayAction> && std::is_invocable_r_v<void, F&, std::uint8_t>;

// What a PWM step hands its fan mask to. It refers to a callable (a function, a
// lambda, a call into the window) without owning or copying it, so a step
// allocates nothing; the callable must outlive the call of pwm_step.
class DisplayAction {
public:
    template <DisplayCallable F>
    DisplayAction(F&& action) noexcept  // NOLINT(google-explicit-constructor): any callable converts
    {
        using Callable = std::remove_reference_t<F>;
        if constexpr (std::is_function_v<Callable>) {
            target_.function = reinterpret_cast<void (*)()>(&action);
            call_ = [](Target target, std::uint8_t mask) {
                reinterpret_cast<Callable*>(target.function)(mask);
            };
        } else {
            target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(action)));
            call_ = [](Target target, std::uint8_t mask) { (*static_cast<Callable*>(target.object))(mask); };
        }
    }

    void operator()(std::uint8_t mask) const { call_(target_, mask); }

private:
    union Target {
        void* object;
        void (*function)();
    };
    Target target_{};
    void (*call_)(Target, std::uint8_t) = nullptr;
};

// One PWM step: forms the fan mask at step_counter, calls the display action with
// it once, then advances step_counter, wrapping to 0 after PWM_PERIOD - 1. If the
// action throws, the counter stays and the exception passes on.
void pwm_step(DisplayAction display_action);
