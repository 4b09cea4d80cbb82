// Byte streams over descriptors: waiting bytes, the end of the input, a closed pipe.
#include "platform/byte_streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace quentale {
namespace {

TEST(FdInput, TellsWaitingBytesFromTheEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FdInput input(fds[0]);
  EXPECT_FALSE(input.byteWaiting());  // an open, empty pipe: nothing yet, not the end
  ASSERT_EQ(::write(fds[1], "ab", 2), 2);
  EXPECT_TRUE(input.byteWaiting());
  EXPECT_EQ(input.readByte(), 'a');
  input.discardWaiting();
  EXPECT_FALSE(input.byteWaiting());
  ASSERT_EQ(::write(fds[1], "c", 1), 1);
  ::close(fds[1]);
  EXPECT_EQ(input.readByte(), 'c');
  EXPECT_FALSE(input.byteWaiting());
  EXPECT_EQ(input.readByte(), std::nullopt);
  ::close(fds[0]);
}

TEST(FdOutput, AClosedPipeStopsOutputQuietly) {
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  FdOutput output(fds[1]);
  output.write("lost");
  output.flush();
  EXPECT_TRUE(output.failed());
  output.write("more");  // ignored from now on
  output.flush();
  ::close(fds[1]);
}

TEST(MemoryStreams, ReadBackWhatTheyHold) {
  MemoryInput input(std::string("x\0", 2));
  EXPECT_EQ(input.readByte(), 'x');
  EXPECT_EQ(input.readByte(), 0);
  EXPECT_EQ(input.readByte(), std::nullopt);
  MemoryOutput output;
  output.write("ab");
  output.write("c");
  EXPECT_EQ(output.text(), "abc");
}

}  // namespace
}  // namespace quentale
