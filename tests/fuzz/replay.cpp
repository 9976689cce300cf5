// Runs fuzz inputs without libFuzzer: the seed corpus and every kept
// reproducer, in every build, so that a fixed crash stays fixed.
//
// usage: vetkar_fuzz_replay <target> <file or directory>...

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "targets.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vetkar_fuzz_replay <target> <path>...\n");
    return 2;
  }
  const vetkar::fuzz::Target* target = vetkar::fuzz::findTarget(argv[1]);
  if (target == nullptr) {
    std::fprintf(stderr, "unknown target: %s\n", argv[1]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    fs::path path = argv[i];
    if (fs::is_directory(path)) {
      for (const auto& entry : fs::directory_iterator(path))
        // Dot files (such as .keep, which keeps a folder in git) are not
        // inputs.
        if (entry.is_regular_file() &&
            entry.path().filename().string().front() != '.')
          inputs.push_back(entry.path());
    } else if (fs::exists(path)) {
      inputs.push_back(path);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    std::string input(std::istreambuf_iterator<char>(in), {});
    target->run(input);
  }
  std::printf("%s: %zu inputs replayed\n", argv[1], inputs.size());
  return inputs.empty() ? 1 : 0;
}
