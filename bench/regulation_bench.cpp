// Cost of the controller's operations on the built-in configuration.
#include "regulation/regulation.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Runs temp from 19 up to 100 and then starts again at 19, so the timing averages over 82 inputs
// instead of one repeated call.
void BM_sensor_demand(benchmark::State& state)
{
    std::uint16_t temp = 19;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sensor_demand(100, temp, 18, 30));
        temp = static_cast<std::uint16_t>(temp == 100 ? 19 : temp + 1);
    }
}
BENCHMARK(BM_sensor_demand);

void BM_recompute_fan_duties(benchmark::State& state)
{
    load_default_configuration();
    for (SensorRecord& sensor : sensors) sensor.temp = 50;
    for (auto _ : state) {
        recompute_fan_duties();
        // Makes the compiler treat memory as read here, so the stores of each pass are not
        // dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_recompute_fan_duties);

void BM_pwm_step(benchmark::State& state)
{
    load_default_configuration();
    for (SensorRecord& sensor : sensors) sensor.temp = 50;
    // Runs once before the timed loop, so its cost stays out of the figure for pwm_step.
    recompute_fan_duties();
    unsigned shown = 0;
    for (auto _ : state) {
        pwm_step([&shown](std::uint8_t mask) { shown += mask; });
    }
    benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_pwm_step);

}  // namespace

BENCHMARK_MAIN();
