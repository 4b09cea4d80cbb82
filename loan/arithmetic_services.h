// The arithmetic services the loan formulas call, and nothing else: the Extended
// arithmetic, power, storeSingle and compareReals. The dialogue reaches them through its
// statement services, which add the console's statements; the schedule through the
// formulas alone.
#pragma once

#include "arithmetic/compare.h"
#include "arithmetic/extended.h"
#include "arithmetic/power.h"
#include "arithmetic/store_single.h"
