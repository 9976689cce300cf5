// The libFuzzer entry point of one target, named by VETKAR_FUZZ_TARGET.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vetkar::fuzz::Target* target =
      vetkar::fuzz::findTarget(VETKAR_FUZZ_TARGET);
  target->run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
