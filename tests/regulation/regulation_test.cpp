/*
 * Tests the fan regulation through the global tables sensors and fans and the global step_counter.
 * Temperatures go into the sensor table, recompute_fan_duties turns them into fan duties, and
 * pwm_step turns the duties into one mask per counter value, which it passes to a display action.
 * The helpers write and read the tables as whole arrays, so a test can compare eight values at
 * once. Because this state is global and outlives a test, the Regulation fixture rebuilds it
 * before each test that uses it. The sensor_demand tests pass their inputs as arguments and need
 * no fixture.
 */
#include "regulation/regulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Temperatures = std::array<std::uint16_t, SENSOR_COUNT>;
using Duties = std::array<std::uint16_t, FAN_COUNT>;

// Fills every table field with a pattern that no configuration has, so that a
// field the code under test forgets to write shows up.
void scramble_tables()
{
    // 0xFFFF also sets the enabled bit, so a fan or sensor that the configuration should disable
    // stands out if its flags are not written.
    for (FanRecord& fan : fans) fan = {0xFFFF, 0xBEEF};
    for (SensorRecord& sensor : sensors) {
        sensor.flags = 0xFFFF;
        sensor.temp = 0xABCD;
        // The band is inverted, low above high, which no enabled row of the built-in configuration
        // has.
        sensor.low = 7;
        sensor.high = 3;
        for (std::uint16_t& weight : sensor.weight) weight = 0x5555;
    }
}

void set_temperatures(const Temperatures& temperatures)
{
    for (int i = 0; i < SENSOR_COUNT; ++i) sensors[i].temp = temperatures[static_cast<std::size_t>(i)];
}

Duties duties()
{
    Duties result{};
    for (int i = 0; i < FAN_COUNT; ++i) result[static_cast<std::size_t>(i)] = fans[i].duty;
    return result;
}

// The temperatures stay in the sensor table afterwards, so a later recompute_fan_duties without
// new temperatures works from the same input.
Duties duties_at(const Temperatures& temperatures)
{
    set_temperatures(temperatures);
    recompute_fan_duties();
    return duties();
}

void set_duties(const Duties& values)
{
    for (int i = 0; i < FAN_COUNT; ++i) fans[i].duty = values[static_cast<std::size_t>(i)];
}

// The masks of one whole period, indexed by the counter value each step used.
std::vector<int> masks_over_one_period()
{
    // No std::uint8_t mask can equal -1, so an entry still holding it belongs to a counter value
    // whose action never ran.
    std::vector<int> masks(PWM_PERIOD, -1);
    for (int i = 0; i < PWM_PERIOD; ++i) {
        // The counter must be read before the step, since pwm_step has advanced it by the time it
        // returns. It must lie in 0 to PWM_PERIOD - 1 here, because it indexes the vector.
        const int counter = step_counter;
        pwm_step([&](std::uint8_t mask) { masks[static_cast<std::size_t>(counter)] = mask; });
    }
    return masks;
}

// Names a row of a case table after its name field.
template <class Case>
std::string row_name(const testing::TestParamInfo<Case>& row)
{
    // GoogleTest builds the test name from this, so row names must be unique within a suite and
    // consist of letters, digits and underscores.
    return row.param.name;
}

// Prints a row as its name in test listings.
template <class Case>
requires requires(const Case& row)
{
    row.name;
}
// GoogleTest finds this overload by argument-dependent lookup, as the case types live in the same
// namespace. The constraint limits it to types with a name member, leaving other parameters, such
// as the plain integers of OnSteps, to the default printer.
void PrintTo(const Case& row, std::ostream* out)
{
    *out << row.name;
}

constexpr Temperatures ALL_50 = {50, 50, 50, 50, 50, 50, 50, 50};

class Regulation : public testing::Test {
protected:
    void SetUp() override
    {
        // Scrambling has to come before loading, or it would destroy the configuration. The
        // counter is reset separately because loading does not touch it.
        scramble_tables();
        step_counter = 0;
        load_default_configuration();
    }
};

// ---------------------------------------------------------------------------
// Tables and the built-in configuration

static_assert(std::is_standard_layout_v<FanRecord> && std::is_trivial_v<FanRecord>);
// Standard layout is what makes the offsetof checks below well defined.
static_assert(std::is_standard_layout_v<SensorRecord> && std::is_trivial_v<SensorRecord>);
static_assert(sizeof(FanRecord) == 4 && offsetof(FanRecord, duty) == 2);
// Four 16-bit fields take 8 bytes and the eight 16-bit weights 16 more, so 24 leaves no room for
// padding.
static_assert(sizeof(SensorRecord) == 24);
static_assert(offsetof(SensorRecord, temp) == 2 && offsetof(SensorRecord, low) == 4 &&
              offsetof(SensorRecord, high) == 6 && offsetof(SensorRecord, weight) == 8);

TEST(DutyScale, IsTheDoubleJustBelowTwoPointFiftyFive)
{
    std::uint64_t bits = 0;  // std::bit_cast, which the browser's C++ library lacks
    std::memcpy(&bits, &DUTY_SCALE, sizeof bits);
    EXPECT_EQ(bits, 0x4004666666666666U);
    // The comparison needs the long double literal: 2.55 written as a double rounds to this very
    // value and would compare equal.
    EXPECT_LT(static_cast<long double>(DUTY_SCALE), 2.55L);
}

TEST_F(Regulation, LoadingWritesTheBuiltInConfigurationOverAnyPreviousContents)
{
    struct Expected {
        std::uint16_t flags, low, high;
        std::array<std::uint16_t, FAN_COUNT> weight;
    };
    // Rows 4 and 7 are the disabled sensors, and their zero band and weights must still be written
    // over the scrambled ones.
    const Expected expected_sensors[SENSOR_COUNT] = {
        {1, 18, 30, {100, 0, 0, 0, 0, 0, 0, 0}},  {1, 40, 60, {40, 100, 0, 0, 0, 0, 0, 0}},
        {1, 40, 60, {60, 0, 0, 0, 100, 0, 0, 0}}, {1, 60, 80, {70, 0, 0, 0, 0, 90, 0, 0}},
        {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},      {1, 40, 60, {30, 0, 0, 0, 0, 0, 100, 0}},
        {1, 20, 35, {50, 0, 0, 0, 0, 0, 0, 100}}, {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const std::uint16_t expected_fan_flags[FAN_COUNT] = {1, 1, 0, 0, 1, 1, 1, 1};

    for (int i = 0; i < FAN_COUNT; ++i) {
        SCOPED_TRACE("fan " + std::to_string(i));
        EXPECT_EQ(fans[i].flags, expected_fan_flags[i]);
        EXPECT_EQ(fans[i].duty, 0);
    }
    for (int i = 0; i < SENSOR_COUNT; ++i) {
        SCOPED_TRACE("sensor " + std::to_string(i));
        const SensorRecord& sensor = sensors[i];
        EXPECT_EQ(sensor.flags, expected_sensors[i].flags);
        // Loading must clear the temperature as well, although it is a reading and not a setting.
        EXPECT_EQ(sensor.temp, 0);
        EXPECT_EQ(sensor.low, expected_sensors[i].low);
        EXPECT_EQ(sensor.high, expected_sensors[i].high);
        for (int f = 0; f < FAN_COUNT; ++f)
            EXPECT_EQ(sensor.weight[f], expected_sensors[i].weight[static_cast<std::size_t>(f)])
                << "fan " << f;
    }
}

TEST_F(Regulation, LoadingLeavesTheStepCounterAlone)
{
    step_counter = 123;
    load_default_configuration();
    EXPECT_EQ(step_counter, 123);
}

// ---------------------------------------------------------------------------
// Demands

struct DemandCase {
    const char* name;
    std::uint16_t weight, temp, low, high;
    // Wider than 32 bits because the largest 16-bit inputs give 65535 * 2.55 * 65535, about 10.95
    // billion.
    std::int64_t demand;
};

class SingleDemand : public testing::TestWithParam<DemandCase> {};

TEST_P(SingleDemand, MatchesTheFirmware)
{
    const DemandCase& c = GetParam();
    EXPECT_EQ(sensor_demand(c.weight, c.temp, c.low, c.high), c.demand);
}

// Results are truncated, not rounded: one degree above low, sensor 0 gives 100 * 2.55 * 1 / 12 =
// 21.25, hence 21. Where the decimal result is whole, the scale just below 2.55 leaves the product
// slightly short, so 100 * 2.55 * 32 / 12 = 680 becomes 679. A band whose high is not above its
// low demands 0, which also avoids a division by zero.
INSTANTIATE_TEST_SUITE_P(Demands, SingleDemand,
                         testing::Values(DemandCase{"sensor0_one_above_low", 100, 19, 18, 30, 21},
                                         DemandCase{"sensor0_at_high_is_254_not_255", 100, 30, 18, 30, 254},
                                         DemandCase{"sensor0_exact_680_gives_679", 100, 50, 18, 30, 679},
                                         DemandCase{"sensor0_at_100", 100, 100, 18, 30, 1742},
                                         DemandCase{"sensor3_fan5_at_70", 90, 70, 60, 80, 114},
                                         DemandCase{"sensor3_fan5_at_high", 90, 80, 60, 80, 229},
                                         DemandCase{"sensor6_fan7_exact_17_gives_16", 100, 21, 20, 35, 16},
                                         DemandCase{"sensor6_fan7_at_50", 100, 50, 20, 35, 509},
                                         DemandCase{"weight_0", 0, 100, 18, 30, 0},
                                         DemandCase{"largest_in_range", 100, 100, 0, 1, 25499},
                                         DemandCase{"no_band_high_equals_low", 100, 50, 30, 30, 0},
                                         DemandCase{"inverted_band", 100, 50, 30, 20, 0},
                                         DemandCase{"largest_16_bit_inputs", 65535, 65535, 0, 1,
                                                    10951832373}),
                         row_name<DemandCase>);

// Where the exact value is whole, plain double precision rounds onto it and gives
// one more than the firmware's extended precision does.
class DoublePrecisionTrap : public testing::TestWithParam<DemandCase> {};

TEST_P(DoublePrecisionTrap, GivesTheExtendedPrecisionDemand)
{
    const DemandCase& c = GetParam();
    // Each step stored, so that a 32-bit x87 build rounds it to double as well
    // instead of carrying extended precision from one step to the next.
    volatile double in_double = c.weight * DUTY_SCALE;
    in_double = in_double * (c.temp - c.low);
    in_double = in_double / (c.high - c.low);
    // Shows that the row can tell the two precisions apart. For sensor1_at_50 the stored steps are
    // 102, 1020 and 51, while the expected demand is 50. It is an assertion that stops the test,
    // since a row without this difference would prove nothing.
    ASSERT_EQ(static_cast<std::int64_t>(in_double), c.demand + 1) << "the row no longer shows the trap";
    EXPECT_EQ(sensor_demand(c.weight, c.temp, c.low, c.high), c.demand);
}

INSTANTIATE_TEST_SUITE_P(FanZero, DoublePrecisionTrap,
                         testing::Values(DemandCase{"sensor1_at_50", 40, 50, 40, 60, 50},
                                         DemandCase{"sensor1_at_60", 40, 60, 40, 60, 101},
                                         DemandCase{"sensor1_at_70", 40, 70, 40, 60, 152},
                                         DemandCase{"sensor1_at_80", 40, 80, 40, 60, 203},
                                         DemandCase{"sensor1_at_90", 40, 90, 40, 60, 254},
                                         DemandCase{"sensor1_at_100", 40, 100, 40, 60, 305},
                                         DemandCase{"sensor2_at_60", 60, 60, 40, 60, 152},
                                         DemandCase{"sensor2_at_80", 60, 80, 40, 60, 305},
                                         DemandCase{"sensor2_at_100", 60, 100, 40, 60, 458},
                                         DemandCase{"sensor3_at_100", 70, 100, 60, 80, 356},
                                         DemandCase{"sensor5_at_80", 30, 80, 40, 60, 152}),
                         row_name<DemandCase>);

// ---------------------------------------------------------------------------
// Duties of the whole table

struct DutyCase {
    const char* name;
    Temperatures temperatures;
    Duties duties;
};

// Takes the parameter through WithParamInterface because Regulation already brings in
// testing::Test, and TestWithParam would add a second copy of that base.
class WholeTable : public Regulation, public testing::WithParamInterface<DutyCase> {};

TEST_P(WholeTable, DutiesFromTemperatures)
{
    EXPECT_EQ(duties_at(GetParam().temperatures), GetParam().duties);
}

// A fan gets the largest demand among its sensors, not their sum. In sensor0_at_25, sensor 0 asks
// 148 of fan 0 (100 * 2.55 * 7 / 12 = 148.75), but sensor 6 at 50 asks 254, so the duty is 254.
// Temperatures at or below low demand nothing, and those above high are not capped: duties can
// exceed 255.
INSTANTIATE_TEST_SUITE_P(
    BuiltInConfiguration, WholeTable,
    testing::Values(
        DutyCase{"all_50", ALL_50, {679, 127, 0, 0, 127, 0, 127, 509}},
        DutyCase{"all_1", {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        DutyCase{"all_100", {100, 100, 100, 100, 100, 100, 100, 100}, {1742, 764, 0, 0, 764, 458, 764, 1359}},
        DutyCase{"sensor3_at_70", {50, 50, 50, 70, 50, 50, 50, 50}, {679, 127, 0, 0, 127, 114, 127, 509}},
        DutyCase{"sensor0_at_25", {25, 50, 50, 50, 50, 50, 50, 50}, {254, 127, 0, 0, 127, 0, 127, 509}},
        DutyCase{"each_at_its_low", {18, 40, 40, 60, 50, 40, 20, 50}, {0, 0, 0, 0, 0, 0, 0, 0}},
        DutyCase{"each_one_above_its_low", {19, 41, 41, 61, 50, 41, 21, 50}, {21, 12, 0, 0, 12, 11, 12, 16}},
        DutyCase{"each_at_its_high", {30, 60, 60, 80, 50, 60, 35, 50}, {254, 254, 0, 0, 254, 229, 254, 254}},
        DutyCase{"only_sensor1_above_low", {18, 50, 40, 60, 50, 40, 20, 50}, {50, 127, 0, 0, 0, 0, 0, 0}}),
    row_name<DutyCase>);

TEST_F(Regulation, RecomputeDependsOnlyOnTheTemperatures)
{
    const Duties first = duties_at(ALL_50);
    recompute_fan_duties();
    EXPECT_EQ(duties(), first);

    // The highest possible old duties would win any maximum, so this fails if the recomputation
    // starts from the previous duty instead of zero.
    set_duties({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    recompute_fan_duties();
    EXPECT_EQ(duties(), first);
}

TEST_F(Regulation, RecomputeLeavesTheStepCounterAlone)
{
    step_counter = 77;
    duties_at(ALL_50);
    EXPECT_EQ(step_counter, 77);
}

TEST_F(Regulation, DisabledSensorsNeverDriveAFan)
{
    // Give the disabled sensors 4 and 7 a real band and weights: only their
    // enabled bit keeps them out.
    for (int s : {4, 7}) {
        sensors[s].low = 10;
        sensors[s].high = 20;
        for (std::uint16_t& weight : sensors[s].weight) weight = 100;
    }
    // The baseline already has sensors 4 and 7 inside their new settings at 50, where an enabled
    // one would demand about 100 * 2.55 * 40 / 10 = 1020.
    const Duties at_50 = duties_at(ALL_50);
    for (std::uint16_t temp : {std::uint16_t{1}, std::uint16_t{100}}) {
        // At 1 an enabled sensor would demand 0 and at 100 about 2295, so either reading would
        // shift the duties away from the baseline.
        EXPECT_EQ(duties_at({50, 50, 50, 50, temp, 50, 50, temp}), at_50) << "disabled sensors at " << temp;
    }
}

TEST_F(Regulation, DisabledFansEndWithDutyZero)
{
    // Gives the disabled fans 2 and 3 real demand from enabled sensors, so a zero duty can't come
    // from missing weights.
    sensors[0].weight[2] = 100;
    sensors[6].weight[3] = 100;
    // A stale duty must be cleared too, not merely left without an update.
    fans[2].duty = 999;
    const Duties result = duties_at({100, 100, 100, 100, 100, 100, 100, 100});
    EXPECT_EQ(result[2], 0);
    EXPECT_EQ(result[3], 0);
}

// ---------------------------------------------------------------------------
// The PWM step

class OnSteps : public Regulation, public testing::WithParamInterface<std::uint16_t> {};

TEST_P(OnSteps, AnUnbrokenRunFromCounterZeroOnPerPeriod)
{
    const std::uint16_t duty = GetParam();
    // Set after SetUp, which loads zero duties; the other fans stay at 0 and the test looks at bit
    // 0 alone.
    fans[0].duty = duty;
    step_counter = 0;
    const std::vector<int> masks = masks_over_one_period();
    // A duty of PWM_PERIOD or more means on for the whole period, so 256 and 1742 give the same
    // steps, while 255 leaves the fan off at counter 255.
    const int expected_on = duty < PWM_PERIOD ? duty : PWM_PERIOD;
    for (int c = 0; c < PWM_PERIOD; ++c)
        EXPECT_EQ(masks[static_cast<std::size_t>(c)] & 1, c < expected_on ? 1 : 0) << "at counter " << c;
    EXPECT_EQ(step_counter, 0) << "one period brings the counter back";
}

INSTANTIATE_TEST_SUITE_P(Duties, OnSteps, testing::Values(0, 1, 127, 255, 256, 1742));

struct MaskRun {
    // Both ends are inclusive, so neighbouring runs must not share a counter value.
    int from, to, mask;
};

struct MaskCase {
    const char* name;
    Duties duties;
    std::vector<MaskRun> runs;  // covering the counter values 0 to 255
};

class MaskSequence : public Regulation, public testing::WithParamInterface<MaskCase> {};

TEST_P(MaskSequence, OverAWholePeriod)
{
    set_duties(GetParam().duties);
    const std::vector<int> masks = masks_over_one_period();
    for (const MaskRun& run : GetParam().runs) {
        for (int c = run.from; c <= run.to; ++c)
            EXPECT_EQ(masks[static_cast<std::size_t>(c)], run.mask) << "at counter " << c;
    }
}

// Bit f stands for fan f, set while the counter is below its duty. At 50 degrees fans 0, 1, 4, 6
// and 7 give 1 + 2 + 16 + 64 + 128 = 211 up to counter 126. From 127 on, the duties of 127 are
// used up, leaving fans 0 and 7: 1 + 128 = 129. The last row shows that a disabled fan stays off
// even with a duty above the period.
INSTANTIATE_TEST_SUITE_P(
    BuiltInConfiguration, MaskSequence,
    testing::Values(
        MaskCase{"start_state", {0, 0, 0, 0, 0, 0, 0, 0}, {{0, 255, 0}}},
        MaskCase{"all_at_50", {679, 127, 0, 0, 127, 0, 127, 509}, {{0, 126, 211}, {127, 255, 129}}},
        MaskCase{"sensor3_at_70",
                 {679, 127, 0, 0, 127, 114, 127, 509},
                 {{0, 113, 243}, {114, 126, 211}, {127, 255, 129}}},
        MaskCase{"each_at_its_high",
                 {254, 254, 0, 0, 254, 229, 254, 254},
                 {{0, 228, 243}, {229, 253, 211}, {254, 255, 0}}},
        MaskCase{
            "only_sensor1_above_low", {50, 127, 0, 0, 0, 0, 0, 0}, {{0, 49, 3}, {50, 126, 2}, {127, 255, 0}}},
        MaskCase{"disabled_fans_with_duties", {0, 0, 300, 300, 0, 0, 0, 0}, {{0, 255, 0}}}),
    row_name<MaskCase>);

TEST_F(Regulation, StepAt255ShowsItsMaskAndWrapsToZero)
{
    // The two duties straddle the comparison at 255: 255 < 256 turns fan 0 on, 255 < 255 keeps fan
    // 1 off.
    set_duties({256, 255, 0, 0, 0, 0, 0, 0});
    step_counter = 255;
    int shown = -1;
    pwm_step([&](std::uint8_t mask) { shown = mask; });
    EXPECT_EQ(shown, 1) << "only a duty of 256 or more is on at 255";
    EXPECT_EQ(step_counter, 0);
}

TEST_F(Regulation, MaskAtLeavesEverythingAlone)
{
    set_duties({679, 127, 0, 0, 127, 0, 127, 509});
    // Counter 127 equals the duty of fans 1, 4 and 6, so they are just off, and the mask is 129
    // rather than 211.
    step_counter = 127;
    EXPECT_EQ(fan_mask_at(), 129);
    EXPECT_EQ(step_counter, 127);
    EXPECT_EQ(duties(), (Duties{679, 127, 0, 0, 127, 0, 127, 509}));
}

// ---------------------------------------------------------------------------
// The display action

std::vector<int> shown_by_plain_function;
// A plain function can't capture anything, so it records into a variable at namespace scope.
void record_in_plain_function(std::uint8_t mask)
{
    shown_by_plain_function.push_back(mask);
}

struct Window {
    std::vector<int> counters_seen;
    // Ignores the mask and records the counter as it stands while the action runs, which reveals
    // whether the step has advanced it yet.
    void show(std::uint8_t) { counters_seen.push_back(step_counter); }
};

TEST_F(Regulation, DisplayActionSeesTheMaskOnceBeforeTheCounterAdvances)
{
    set_duties({679, 127, 0, 0, 127, 0, 127, 509});
    step_counter = 7;

    // The vector outlives the test, so entries from an earlier run in the same process would break
    // the comparison.
    shown_by_plain_function.clear();
    pwm_step(record_in_plain_function);
    // Comparing the whole vector checks both the mask and that the action ran exactly once.
    EXPECT_EQ(shown_by_plain_function, std::vector<int>{211});

    Window window;
    pwm_step([&window](std::uint8_t mask) { window.show(mask); });
    // The plain-function step has moved the counter from 7 to 8. The second action must see 8, and
    // the counter reaches 9 only after it returns.
    EXPECT_EQ(window.counters_seen, std::vector<int>{8}) << "the action runs before the advance";
    EXPECT_EQ(step_counter, 9);
}

TEST_F(Regulation, FailingDisplayActionLeavesTheCounter)
{
    step_counter = 42;
    // The exception must pass through pwm_step to the caller. As the advance comes after the
    // action, the failed step can be repeated at the same counter value.
    EXPECT_THROW(pwm_step([](std::uint8_t) { throw std::runtime_error("display failed"); }),
                 std::runtime_error);
    EXPECT_EQ(step_counter, 42);
}

}  // namespace
