// Standard input and output as byte streams, and the in-memory streams that stand in
// for them in tests and in-process runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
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

  // The bytes already read into the stream's buffer and not yet read out of it, found
  // without waiting and without reading more; they stay where they are until the next read.
  // A reader may look through them and consume a run at once. An unbuffered stream has none.
  std::span<const std::uint8_t> bufferedBytes() const { return {buffered_, bufferedEnd_}; }
  // Consumes the first `count` of the buffered bytes, as that many readByte calls would.
  void consumeBuffered(std::size_t count) { buffered_ += count; }

 protected:
  // A buffered stream shows what it holds, and shows it again whenever that changes.
  void setBuffered(const std::uint8_t* begin, const std::uint8_t* end) {
    buffered_ = begin;
    bufferedEnd_ = end;
  }

 private:
  const std::uint8_t* buffered_ = nullptr;
  const std::uint8_t* bufferedEnd_ = nullptr;
};

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
  // The same as write and then flush, for bytes the caller has gathered whole: a buffered
  // stream holding nothing else sends them as they are, without copying them first.
  virtual void writeAndFlush(std::string_view bytes) {
    if (!bytes.empty()) write(bytes);
    flush();
  }

  // The same as write. Bytes that fit into the free space of a buffered stream's buffer are
  // copied there on the spot: the dialogue writes a great many short texts.
  [[gnu::always_inline]] void put(std::string_view bytes) {
    if (!putShort(bytes)) putLong(bytes);
  }
  // Puts up to 16 bytes that fit into the free space, with no call at all; false, with
  // nothing written, for more bytes or too little space.
  [[gnu::always_inline]] bool putShort(std::string_view bytes) {
    const char* from = bytes.data();
    const std::size_t size = bytes.size();
    if (size > 16 || size > static_cast<std::size_t>(spaceEnd_ - space_)) return false;
    // Two overlapping moves of a size at hand cover every size.
    char* to = space_;
    if (size >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
    space_ += size;
    return true;
  }

 protected:
  // Where put may copy to: from `begin` up to `end`. A buffered stream sets the free part of
  // its buffer, and sets it again (or none) whenever it sends or drops what it holds.
  void setFreeSpace(char* begin, char* end) {
    space_ = begin;
    spaceEnd_ = end;
  }
  char* freeSpace() const { return space_; }

 private:
  // Longer bytes: into the free space when they fit, else through write.
  [[gnu::noinline]] void putLong(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(spaceEnd_ - space_)) {
      write(bytes);
      return;
    }
    std::memcpy(space_, bytes.data(), bytes.size());
    space_ += bytes.size();
  }

  char* space_ = nullptr;
  char* spaceEnd_ = nullptr;
};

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

// All of its bytes are held from the start.
class MemoryInput : public ByteInput {
 public:
  explicit MemoryInput(std::string bytes) : bytes_(std::move(bytes)) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes_.data());
    setBuffered(begin, begin + bytes_.size());
  }
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;
  bool byteWaiting() override { return !bufferedBytes().empty(); }
  std::optional<std::uint8_t> readByte() override {
    if (bufferedBytes().empty()) return std::nullopt;
    const std::uint8_t byte = bufferedBytes().front();
    consumeBuffered(1);
    return byte;
  }
  void discardWaiting() override { consumeBuffered(bufferedBytes().size()); }

 private:
  std::string bytes_;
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
