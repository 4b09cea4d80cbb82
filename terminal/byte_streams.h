// Bytes in and out as streams: the interfaces that the terminal's protocol, the console and
// the platform's descriptors share, and the in-memory streams that stand in for the
// descriptors in tests and in-process runs. Nothing here makes a system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

}  // namespace quentale
