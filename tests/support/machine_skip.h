#pragma once
// The one wording of a skip whose reason is a fact of the machine that no set-up can change: the user
// the tests run as, an instruction set the processor lacks, a graphics device where the tests expect
// the software rasteriser. The test command names these skips in its summary and fails on every
// other skip (scripts/skips.sh reads this wording).

#include <gtest/gtest.h>

#define ZERAL_SKIP_FOR_MACHINE() GTEST_SKIP() << "fact of this machine: "
