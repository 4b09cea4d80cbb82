// compareReals: the comparison of the J = 0 test, on the fields of the format.
#include "arithmetic/compare.h"

namespace quentale {
namespace {

// Magnitudes of finite values and infinities order as their exponent, then significand.
bool magnitudeBelow(Extended a, Extended b) {
  if (a.biasedExponent() != b.biasedExponent()) return a.biasedExponent() < b.biasedExponent();
  return a.significand() < b.significand();
}

}  // namespace

Comparison compareReals(Extended a, Extended b) {
  // Unordered values never reach the comparison; they count as equal.
  if (a.isNaN() || b.isNaN()) return Comparison::Equal;
  if (a.isZero() && b.isZero()) return Comparison::Equal;  // +0 and -0 compare equal
  if (a.signBit() != b.signBit()) return a.signBit() ? Comparison::Less : Comparison::Greater;
  if (a == b) return Comparison::Equal;
  const bool below = magnitudeBelow(a, b);
  return below != a.signBit() ? Comparison::Less : Comparison::Greater;
}

}  // namespace quentale
