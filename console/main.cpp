#include <exception>
#include <iostream>

#include "menu.h"

int main() {
  try {
    return ipconv::runMenu(std::cin, std::cout);
  } catch (const std::exception& failure) {
    // Only something like exhausted memory gets here. Say so on standard
    // output, which is all this program ever writes to.
    std::cout << "Fatal error: " << failure.what() << std::endl;
    return 1;
  }
}
