// Files for the tests: reading one whole, and a folder of a test's own that is removed when
// the test program ends, however it ends.
#pragma once

#include <string>

namespace quentale::test_support {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// This test program's folder: the tests' folders and the tmux servers' sockets are in it.
const std::string& testProgramFolder();
// A new empty folder for one test's files, inside the folder that is removed when the test
// program ends (whether or not the test removes it first); empty when none can be made.
std::string newTestFolder();
// Removes a test's folder and everything in it.
void removeTestFolder(const std::string& folder);

}  // namespace quentale::test_support
