// The smallest C++ program of the same build: it prints one line and ends. The whole-
// process benchmark sets the calculator's wall time and peak memory beside this one's.
#include <iostream>

int main() {
  std::cout << "one line\n";
  return 0;
}
