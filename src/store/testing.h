#pragma once

// A fixture shared by the store's unit tests: a fresh data directory with
// the default schema and an empty entities/ folder, removed afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/schema.h"

namespace vetkar::testing {

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("vetkar-" + std::string(test->test_suite_name()) + "-" +
            test->name() + "-" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "entities");
    write("schema.md", std::string(defaultSchema()));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a file inside the data directory, byte for byte.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // The same, for a file last written an hour ago: a save copies lines
  // only from a relations.tsv whose stamp a later write must change.
  void writeSettled(const std::string& name, const std::string& text) {
    write(name, text);
    std::filesystem::last_write_time(
        dir_ / name,
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir() const { return dir_.string(); }

  std::filesystem::path dir_;
};

}  // namespace vetkar::testing
