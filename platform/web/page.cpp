// The calls to the page's script, as JavaScript compiled into the module.
#include "platform/web/page.h"

#include <emscripten.h>

#include <cstdint>

namespace {

// clang-format off
EM_JS(void, quentale_page_write, (const char* bytes, int size), {
  Module.page.write(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, quentale_page_error, (const char* text, int size), {
  Module.page.error(UTF8ToString(text, size));
});
EM_JS(int, quentale_page_keys_waiting, (), {
  return Module.page.keysWaiting() ? 1 : 0;
});
// The bytes move in two steps: their count (negative when they do not reach the key's
// end), then the bytes into memory the program holds.
EM_JS(int, quentale_page_read_keys, (int most), {
  const taken = Module.page.readKeys(most);
  Module.page.taken = taken.bytes;
  return taken.keyEnds ? taken.bytes.length : -taken.bytes.length - 1;
});
EM_JS(void, quentale_page_copy_keys, (char* buffer), {
  HEAPU8.set(Module.page.taken, buffer);
  Module.page.taken = null;
});
EM_ASYNC_JS(int, quentale_page_wait_for_keys, (int timeoutMs), {
  return (await Module.page.waitForKeys(timeoutMs)) ? 1 : 0;
});
// The size travels as one number, rows * 256 + columns, to keep the call a plain one.
EM_JS(int, quentale_page_size, (), {
  const size = Module.page.size();
  return size.rows * 256 + size.columns;
});
EM_JS(int, quentale_page_take_resize, (), {
  return Module.page.takeResize() ? 1 : 0;
});
EM_ASYNC_JS(void, quentale_page_pause, (int milliseconds), {
  await Module.page.pause(milliseconds);
});
// clang-format on

}  // namespace

namespace quentale::page {

void write(std::string_view bytes) {
  if (!bytes.empty()) quentale_page_write(bytes.data(), static_cast<int>(bytes.size()));
}

void error(std::string_view text) {
  quentale_page_error(text.data(), static_cast<int>(text.size()));
}

bool keysWaiting() {
  return quentale_page_keys_waiting() != 0;
}

TypedBytes readKeys(std::size_t most) {
  int taken = quentale_page_read_keys(static_cast<int>(most));
  bool keyEnds = taken >= 0;
  TypedBytes typed{std::string(static_cast<std::size_t>(keyEnds ? taken : -taken - 1), '\0'),
                   keyEnds};
  quentale_page_copy_keys(typed.bytes.data());
  return typed;
}

bool waitForKeys(int timeoutMs) {
  if (keysWaiting()) return true;
  return quentale_page_wait_for_keys(timeoutMs) != 0;
}

Size size() {
  const int both = quentale_page_size();
  return {both / 256, both % 256};
}

bool takeResize() {
  return quentale_page_take_resize() != 0;
}

void sleep(int milliseconds) {
  quentale_page_pause(milliseconds);
}

}  // namespace quentale::page
