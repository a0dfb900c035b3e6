// The floor quor's start is held to: a program that links only the C++ runtime and prints its version.
#include <iostream>

int main() {
    std::cout << "floor 1.0\n";
    return 0;
}
