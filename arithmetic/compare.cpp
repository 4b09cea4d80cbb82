// compareReals: the comparison of the J = 0 test.
#include "arithmetic/compare.h"

namespace quentale {

Comparison compareReals(Extended a, Extended b) {
  if (a.value() < b.value()) return Comparison::Less;
  if (a.value() > b.value()) return Comparison::Greater;
  return Comparison::Equal;  // +0 and -0 compare equal
}

}  // namespace quentale
