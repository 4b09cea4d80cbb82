// Standard input and output as byte streams, and the in-memory streams that stand in
// for them in tests and in-process runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quentale {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // A byte can be read without blocking.
  virtual bool byteWaiting() = 0;
  // The next byte, blocking until there is one; empty at the end of the input.
  virtual std::optional<std::uint8_t> readByte() = 0;
  // Drops the bytes that can be read without blocking.
  virtual void discardWaiting() = 0;
};

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
};

// A file descriptor read through a buffer.
class FdInput : public ByteInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  bool byteWaiting() override;
  std::optional<std::uint8_t> readByte() override;
  void discardWaiting() override;

 private:
  bool fill(bool block);
  int fd_;
  bool ended_ = false;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  unsigned char buffer_[4096];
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

// A file descriptor written through a buffer. A descriptor that is not ready yet (one
// handed over with O_NONBLOCK) is waited for. The first write that fails for good throws
// OutputFailure; whatever is written after it is dropped.
class FdOutput : public ByteOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  // Flushes; a failure this late has no one left to tell (the program flushes before it
  // ends, so nothing is pending here on its ways out).
  ~FdOutput() override;
  void write(std::string_view bytes) override;
  void flush() override;

 private:
  int fd_;
  bool failed_ = false;
  std::string pending_;
};

class MemoryInput : public ByteInput {
 public:
  explicit MemoryInput(std::string bytes) : bytes_(std::move(bytes)) {}
  bool byteWaiting() override { return next_ < bytes_.size(); }
  std::optional<std::uint8_t> readByte() override {
    if (next_ >= bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[next_++]);
  }
  void discardWaiting() override { next_ = bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

class MemoryOutput : public ByteOutput {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  void flush() override {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The descriptor is not a terminal (a file, a pipe, another device).
bool isRedirected(int fd);

}  // namespace quentale
