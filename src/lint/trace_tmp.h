/*
 * Prints a label to stderr with the milliseconds since the first traced call, and does nothing
 * unless VK_TRACE is set in the environment.
 */
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
namespace vetkar {
inline void traceTmp(const char* what) {
  static const bool on = std::getenv("VK_TRACE") != nullptr;
  if (!on) return;
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration<double, std::milli>(
                std::chrono::steady_clock::now() - start)
                .count();
  std::fprintf(stderr, "%8.1f %s\n", ms, what);
}
}  // namespace vetkar
