// Which terminals are given plain lines: those whose TERM says they cannot place the
// cursor, or says nothing at all.
#include "platform/plain_lines.h"

#include <gtest/gtest.h>

namespace quentale {
namespace {

TEST(PlainLines, OnlyANamedTerminalOtherThanDumbPlacesTheCursor) {
  for (const char* term : {"xterm", "xterm-256color", "screen-256color", "tmux-256color", "vt100",
                           "linux", "dumber", "Dumb"})
    EXPECT_TRUE(placesCursor(term)) << term;
  EXPECT_FALSE(placesCursor("dumb"));
  EXPECT_FALSE(placesCursor(""));  // TERM empty, or not set
}

}  // namespace
}  // namespace quentale
