// The chart's scales, fixed before the first row comes: how many payments a bar stands for,
// and the ranges of the amounts and of the capital owed with the round values their axes are
// marked at. Nothing here depends on a row, so that the chart holds none.
#pragma once

#include <cstdint>

namespace quentale {

// The most bars a chart draws.
inline constexpr std::uint32_t kMostBars = 1200;

// One payment a bar up to kMostBars payments; beyond, the smallest multiple of 12 (whole
// years) that gives at most kMostBars bars.
std::uint32_t paymentsPerBar(std::uint32_t paymentCount);

// A range of values with round ends, marked every `step` from `low` to `high`.
struct Scale {
  double low;
  double high;
  double step;
};

// The round scale that holds [low, high], in about five steps of 1, 2 or 5 times a power of
// ten; an empty or unbounded range is widened to one that can be drawn.
Scale roundScale(double low, double high);

// A round step that marks a range of `span` whole units (payments, years) about `marks`
// times: at least 1.
double wholeStep(double span, double marks);

// What the parts of one bar can reach, known before the rows: a bar's capital and interest
// parts sum to `perBar` monthly payments up to rounding, and the capital part of payment J is
// the payment times (1 + monthlyRate)^(J - 1 - paymentCount), which runs from one end of
// the schedule to the other without turning back.
Scale amountScale(double monthlyPayment, double monthlyRate, std::uint32_t paymentCount,
                  std::uint32_t perBar);

// The capital owed runs from the capital down to 0 and never leaves that range.
Scale owedScale(double capital);

}  // namespace quentale
