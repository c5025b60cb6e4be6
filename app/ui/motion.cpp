#include "motion.h"

#include <numbers>

namespace {
constexpr double stepSeconds = 0.016; // SpringAnimation's fixed step
}

double Motion::stiffness(double response)
{
    const double omega = 2 * std::numbers::pi / response;
    return omega * omega * stepSeconds;
}

double Motion::damping(double response, double dampingFraction)
{
    const double omega = 2 * std::numbers::pi / response;
    return 2 * dampingFraction * omega * stepSeconds;
}
