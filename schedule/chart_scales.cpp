// The chart's scales from the answers and the monthly payment. The values are for drawing
// alone: double precision, with none of the program's rounding, and never printed (the
// marks' labels are printed, from round values).
#include "schedule/chart_scales.h"

#include <algorithm>
#include <cmath>

namespace quentale {

std::uint32_t paymentsPerBar(std::uint32_t paymentCount) {
  if (paymentCount <= kMostBars) return 1;
  // The smallest k with paymentCount <= kMostBars * k, rounded up to whole years.
  constexpr std::uint32_t kYearOfBars = 12 * kMostBars;
  return 12 * ((paymentCount + kYearOfBars - 1) / kYearOfBars);
}

namespace {

// 1, 2 or 5 times a power of ten, the smallest such value not below `rough`.
double roundUp(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

}  // namespace

Scale roundScale(double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high) || low > high) low = high = 0;
  if (low == high) {
    // A range of one value (a capital of 0): one unit around it, or around 0.
    const double width = low == 0 ? 1 : std::fabs(low);
    low = std::min(low, 0.0);
    high = low + width;
  }
  const double step = roundUp((high - low) / 5);
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

double wholeStep(double span, double marks) {
  return span <= marks ? 1 : roundUp(span / marks);
}

Scale amountScale(double monthlyPayment, double monthlyRate, std::uint32_t paymentCount,
                  std::uint32_t perBar) {
  // A part above 0 is stacked upwards from 0, a part below 0 downwards: the top and bottom of
  // a bar are linear in the capital share between the points where a part changes sign, so
  // they are reached at the ends of the schedule (payments 1 and paymentCount) or at shares
  // of 0 or 1, where the bar is the payment alone.
  const double base = 1 + monthlyRate;
  const double shares[] = {std::pow(base, -static_cast<double>(paymentCount)), 1 / base, 0, 1};
  double top = 0;
  double bottom = 0;
  for (double share : shares) {
    const double capitalPart = monthlyPayment * share;
    const double interestPart = monthlyPayment - capitalPart;
    top = std::max(top, std::max(capitalPart, 0.0) + std::max(interestPart, 0.0));
    bottom = std::min(bottom, std::min(capitalPart, 0.0) + std::min(interestPart, 0.0));
  }
  if (!std::isfinite(top) || !std::isfinite(bottom)) {
    // A monthly rate at or below -1 (a yearly rate of -1200 % or less) bounds nothing: the
    // payment alone, and a bar beyond it is cut at the frame.
    top = std::max(monthlyPayment, 0.0);
    bottom = std::min(monthlyPayment, 0.0);
  }
  return roundScale(bottom * perBar, top * perBar);
}

Scale owedScale(double capital) {
  return roundScale(std::min(capital, 0.0), std::max(capital, 0.0));
}

}  // namespace quentale
