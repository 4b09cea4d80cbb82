// Byte streams over descriptors: waiting bytes, the end of the input, descriptors that
// are not ready yet (O_NONBLOCK), writes that fail.
#include "platform/fd_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <thread>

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

// What a descriptor brought in and nothing has taken yet is held in view, and taking it
// is reading it.
TEST(FdInput, HoldsWhatItReadInUntilItIsTaken) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FdInput input(fds[0]);
  EXPECT_TRUE(input.bufferedBytes().empty());  // nothing read in yet
  ASSERT_EQ(::write(fds[1], "ab\rcd", 5), 5);
  EXPECT_EQ(input.readByte(), 'a');
  const std::span<const std::uint8_t> held = input.bufferedBytes();
  EXPECT_EQ(std::string(held.begin(), held.end()), "b\rcd");
  input.consumeBuffered(3);
  EXPECT_EQ(input.readByte(), 'd');
  EXPECT_TRUE(input.bufferedBytes().empty());
  ::close(fds[1]);
  EXPECT_EQ(input.readByte(), std::nullopt);
  ::close(fds[0]);
}

void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A parent may hand the program its input with O_NONBLOCK set: an empty pipe then means
// "not yet", never the end.
TEST(FdInput, WaitsForBytesThatComeLateOnANonBlockingPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  setNonBlocking(fds[0]);
  FdInput input(fds[0]);
  EXPECT_FALSE(input.byteWaiting());
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::write(fds[1], "12\r", 3), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(fds[1]);
  });
  std::string got;
  while (std::optional<std::uint8_t> byte = input.readByte()) got += static_cast<char>(*byte);
  writer.join();
  EXPECT_EQ(got, "12\r");
  ::close(fds[0]);
}

// ... and its output with O_NONBLOCK set, to a reader slower than the program: a full
// pipe means "wait", and nothing is dropped.
TEST(FdOutput, WaitsForASlowReaderOnANonBlockingPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  setNonBlocking(fds[1]);
  std::string sent;
  for (int i = 0; sent.size() < 300000; ++i) sent += std::to_string(i) + ' ';
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pipe fills meanwhile
    char bytes[4096];
    ssize_t got;
    while ((got = ::read(fds[0], bytes, sizeof bytes)) > 0) {
      received.append(bytes, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  {
    FdOutput output(fds[1]);
    for (std::size_t at = 0; at < sent.size(); at += 1000) output.write(sent.substr(at, 1000));
    EXPECT_NO_THROW(output.flush());
  }
  ::close(fds[1]);
  reader.join();
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
  ::close(fds[0]);
}

// Short texts copied into the room the buffer lends, writes that fill it to the byte or
// pass its end, and one longer than the whole buffer, all arrive in order.
TEST(FdOutput, SendsEveryWriteInOrderAroundItsBuffer) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string sent;
  {
    FdOutput output(::fileno(file));
    const auto put = [&](const std::string& bytes) {
      output.put(bytes);
      sent += bytes;
    };
    const auto write = [&](const std::string& bytes) {
      output.write(bytes);
      sent += bytes;
    };
    constexpr std::size_t kFull = FdOutput::kCapacity;
    put("a");
    write(std::string(kFull - 2, 'b'));
    put("c");  // fills the buffer to its last byte
    put("de");
    put(std::string(16, 'f'));
    put(std::string(17, 'g'));
    write(std::string(kFull + 100, 'h'));  // longer than the buffer
    put("i");
    write(std::string(kFull - 1, 'j'));  // passes its end
    output.flush();
    put("k");
  }  // and what is left goes when the writer does
  ASSERT_EQ(::lseek(::fileno(file), 0, SEEK_SET), 0);
  std::string received;
  char bytes[4096];
  ssize_t got;
  while ((got = ::read(::fileno(file), bytes, sizeof bytes)) > 0)
    received.append(bytes, static_cast<std::size_t>(got));
  std::fclose(file);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
}

// The first write that fails for good is reported once, with the system's reason; what is
// written after it is dropped without another report.
struct FailingOutput {
  const char* name;
  int (*open)();  // the descriptor to write to
  int error;
};

const FailingOutput kFailingOutputs[] = {
    {"AFullDisk", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }, ENOSPC},
    {"APipeWhoseReaderWentAway",
     [] {
       int fds[2];
       if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
       ::close(fds[0]);
       return fds[1];
     },
     EPIPE},
    {"ADescriptorOpenOnlyForReading", [] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); },
     EBADF},
};

class FdOutputThatFails : public ::testing::TestWithParam<FailingOutput> {};

TEST_P(FdOutputThatFails, ThrowsOnceWithTheReasonThenDrops) {
  std::signal(SIGPIPE, SIG_IGN);  // as the program has it
  int fd = GetParam().open();
  ASSERT_GE(fd, 0);
  {
    FdOutput output(fd);
    output.write("lost");
    try {
      output.flush();
      ADD_FAILURE() << "the failed write was not reported";
    } catch (const OutputFailure& failure) {
      EXPECT_EQ(failure.error(), GetParam().error) << std::strerror(failure.error());
    }
    // Dropped from now on: more than the buffer holds, and a flush, fail no more.
    EXPECT_NO_THROW(output.write(std::string(10000, 'x')));
    EXPECT_NO_THROW(output.flush());
    output.write("more");
  }  // nor when the writer goes
  ::close(fd);
  std::signal(SIGPIPE, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(FdOutput, FdOutputThatFails, ::testing::ValuesIn(kFailingOutputs),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(MemoryStreams, ReadBackWhatTheyHold) {
  MemoryInput input(std::string("x\0", 2));
  EXPECT_EQ(input.readByte(), 'x');
  EXPECT_EQ(input.readByte(), 0);
  EXPECT_EQ(input.readByte(), std::nullopt);
  MemoryOutput output;
  output.write("ab");
  output.put("c");  // it lends no room: this is a write
  EXPECT_EQ(output.text(), "abc");
}

}  // namespace
}  // namespace quentale
