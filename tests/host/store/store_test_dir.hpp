/*
 * Gives one running test its own folder, keyed by process id, suite and test name, so test
 * processes running side by side do not share files.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace fieldops::testing {

// A fresh folder under the system temp folder for the running test, removed with its contents afterwards.
class StoreTestDir {
public:
    StoreTestDir() : root_(std::filesystem::temp_directory_path() / ("fieldops_store_" + std::to_string(::getpid()))) {
        // current_test_info() is null outside a running test, so build this in a test body or its
        // fixture.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = root_ / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    StoreTestDir(const StoreTestDir&) = delete;
    StoreTestDir& operator=(const StoreTestDir&) = delete;
    ~StoreTestDir() {
        // With an error_code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path db() const { return path_ / "settings.db"; }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

} // namespace fieldops::testing
