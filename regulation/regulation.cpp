#include "regulation/regulation.h"

FanRecord fans[FAN_COUNT];
SensorRecord sensors[SENSOR_COUNT];
std::uint16_t step_counter;

namespace {

struct SensorConfiguration {
    int sensor;
    std::uint16_t low;
    std::uint16_t high;
    std::uint16_t weight[FAN_COUNT];
};

// The enabled sensors; sensors 4 and 7 are not fitted.
constexpr SensorConfiguration SENSOR_CONFIGURATION[] = {
    {0, 18, 30, {100, 0, 0, 0, 0, 0, 0, 0}},  {1, 40, 60, {40, 100, 0, 0, 0, 0, 0, 0}},
    {2, 40, 60, {60, 0, 0, 0, 100, 0, 0, 0}}, {3, 60, 80, {70, 0, 0, 0, 0, 90, 0, 0}},
    {5, 40, 60, {30, 0, 0, 0, 0, 0, 100, 0}}, {6, 20, 35, {50, 0, 0, 0, 0, 0, 0, 100}},
};

// Fans 2 and 3 are not fitted.
constexpr int ENABLED_FANS[] = {0, 1, 4, 5, 6, 7};

bool is_enabled(std::uint16_t flags)
{
    return (flags & ENABLED) != 0;
}

}  // namespace

void load_default_configuration()
{
    for (FanRecord& fan : fans) fan = FanRecord{};
    for (SensorRecord& sensor : sensors) sensor = SensorRecord{};

    for (int fan : ENABLED_FANS) fans[fan].flags = ENABLED;
    for (const SensorConfiguration& entry : SENSOR_CONFIGURATION) {
        SensorRecord& sensor = sensors[entry.sensor];
        sensor.flags = ENABLED;
        sensor.low = entry.low;
        sensor.high = entry.high;
        for (int fan = 0; fan < FAN_COUNT; ++fan) sensor.weight[fan] = entry.weight[fan];
    }
}

// The extended-precision quotient weight * DUTY_SCALE * d / h, truncated, is
// computed here in its exact integer form: the exact value weight * 51 * d / (20 * h)
// rounded down, less one where that value is whole, since DUTY_SCALE lies just
// below 2.55. Both forms agree on every weight 0 to 100 and every d and h 1 to
// 100; the integer form does not depend on the width of long double, and 64-bit
// arithmetic keeps it free of overflow for any 16-bit inputs.
std::int64_t sensor_demand(std::uint16_t weight, std::uint16_t temp, std::uint16_t low, std::uint16_t high)
{
    // A sensor with no band between its thresholds would divide by zero in the
    // extended form; as a demand that can never raise a duty, it counts as none.
    if (weight == 0 || temp <= low || high <= low) return 0;

    const std::int64_t d = temp - low;
    const std::int64_t h = high - low;
    const std::int64_t numerator = 51 * std::int64_t{weight} * d;
    const std::int64_t denominator = 20 * h;
    const std::int64_t ceiling = (numerator + denominator - 1) / denominator;
    return ceiling - 1;
}

void recompute_fan_duties()
{
    for (FanRecord& fan : fans) fan.duty = 0;

    for (const SensorRecord& sensor : sensors) {
        if (!is_enabled(sensor.flags)) continue;
        for (int f = 0; f < FAN_COUNT; ++f) {
            FanRecord& fan = fans[f];
            if (!is_enabled(fan.flags)) continue;
            if (sensor.temp <= sensor.low) continue;
            const std::int64_t demand = sensor_demand(sensor.weight[f], sensor.temp, sensor.low, sensor.high);
            if (demand > fan.duty) fan.duty = static_cast<std::uint16_t>(demand);
        }
    }
}

std::uint8_t fan_mask_at()
{
    unsigned mask = 0;
    for (int i = 0; i < FAN_COUNT; ++i) {
        if (is_enabled(fans[i].flags) && fans[i].duty > step_counter) mask |= 1U << i;
    }
    return static_cast<std::uint8_t>(mask);
}

void pwm_step(DisplayAction display_action)
{
    const std::uint8_t mask = fan_mask_at();
    display_action(mask);
    const int next = step_counter + 1;
    step_counter = static_cast<std::uint16_t>(next >= PWM_PERIOD ? 0 : next);
}
