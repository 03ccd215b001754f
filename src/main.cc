// The program entry: one run answers one request file.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvento REQUEST-FILE\n");
    return 2;
  }
  std::fprintf(stderr, "morvento: the request cycle is not built yet\n");
  return 3;
}
