// Compares sensor_demand with the firmware's own arithmetic, the product
// ((weight * 2.55) * d) / h in x87 extended precision (64-bit significand,
// round to nearest after each operation) truncated toward zero, on every input
// of the configuration's ranges: weight 0 to 100, d = temp - low and
// h = high - low from 1 to 100.
#include "regulation/regulation.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the reference needs the 64-bit-significand extended format");

namespace {

long long firmware_demand(int weight, int d, int h)
{
    const double duty_scale = std::bit_cast<double>(std::uint64_t{0x4004666666666666});
    // volatile keeps every intermediate in memory in the extended format, so no
    // compiler can regroup or fold the three roundings.
    volatile long double p = static_cast<long double>(weight) * static_cast<long double>(duty_scale);
    p = p * static_cast<long double>(d);
    volatile long double q = p / static_cast<long double>(h);
    return static_cast<long long>(q);
}

}  // namespace

int main()
{
    long long checked = 0;
    long long mismatches = 0;
    for (int low = 0; low <= 1; ++low) {  // two offsets show that only d and h count
        for (int weight = 0; weight <= 100; ++weight) {
            for (int h = 1; h <= 100; ++h) {
                for (int d = 1; d <= 100; ++d) {
                    const auto temp = static_cast<std::uint16_t>(low + d);
                    const auto high = static_cast<std::uint16_t>(low + h);
                    const long long expected = firmware_demand(weight, d, h);
                    const long long actual = sensor_demand(static_cast<std::uint16_t>(weight), temp,
                                                           static_cast<std::uint16_t>(low), high);
                    ++checked;
                    if (actual != expected && ++mismatches <= 10) {
                        std::printf("weight %d d %d h %d: sensor_demand %lld, firmware %lld\n", weight, d, h,
                                    actual, expected);
                    }
                }
            }
        }
    }
    std::printf("%lld inputs checked, %lld mismatches\n", checked, mismatches);
    return mismatches == 0 ? 0 : 1;
}
