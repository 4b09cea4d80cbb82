// Standard input and output as byte streams over their file descriptors, buffered, and
// whether a descriptor is a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "terminal/byte_streams.h"

namespace quentale {

// A file descriptor read through a buffer; the bytes buffered are those not yet read.
class FdInput : public ByteInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  FdInput(const FdInput&) = delete;
  FdInput& operator=(const FdInput&) = delete;
  bool byteWaiting() override;
  std::optional<std::uint8_t> readByte() override;
  void discardWaiting() override;

 private:
  bool fill(bool block);
  int fd_;
  bool ended_ = false;
  // As much as a pipe holds, so that a stream of answers costs few reads. On the heap, where
  // only the pages a read fills are ever touched: a frame this large would be probed page by
  // page at start-up (stack-clash protection).
  static constexpr std::size_t kCapacity = 65536;
  std::unique_ptr<std::uint8_t[]> buffer_{new std::uint8_t[kCapacity]};
};

// Thrown at the first write to a descriptor that fails for good: a full disk, a reader
// that went away, a closed descriptor, a broken device. The output is lost, so the run
// cannot go on; the program's main ends it (see there).
class OutputFailure {
 public:
  explicit OutputFailure(int error) : error_(error) {}
  int error() const { return error_; }  // the errno value

 private:
  int error_;
};

// A file descriptor written through a buffer, sent when it is full and at each flush. A
// descriptor that is not ready yet (one handed over with O_NONBLOCK) is waited for. The
// first write that fails for good throws OutputFailure; whatever is written after it is
// dropped.
class FdOutput : public ByteOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) { setFreeSpace(buffer_.get(), buffer_.get() + kCapacity); }
  // Flushes; a failure this late has no one left to tell (the program flushes before it
  // ends, so nothing is pending here on its ways out).
  ~FdOutput() override;
  void write(std::string_view bytes) override;
  void flush() override;
  void writeAndFlush(std::string_view bytes) override;

  // As much as a pipe holds: a stream of refused answers writes twelve times what it reads.
  static constexpr std::size_t kCapacity = 65536;

 private:
  void send(const char* bytes, std::size_t size);

  int fd_;
  bool failed_ = false;
  // What is held runs from the start of the buffer to the free space. On the heap, as the
  // input's buffer is.
  std::unique_ptr<char[]> buffer_{new char[kCapacity]};
};

// The descriptor is not a terminal (a file, a pipe, another device).
bool isRedirected(int fd);

}  // namespace quentale
