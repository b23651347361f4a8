// The reference for a headless start: a C++ program that does nothing but
// start and exit, linked the ordinary way (the shared C++ library, no SDL).
#include <string>

int main(int argc, char** argv) {
  const std::string self = argc > 0 ? argv[0] : "";
  return self.empty() ? 1 : 0;
}
