// Reading and removing the tests' files. (The folder the test folders live in is the tmux
// servers' own, made in tmux_session.cpp, so that one watcher removes both.)
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quentale::test_support {

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void removeTestFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace quentale::test_support
