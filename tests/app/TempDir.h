/*
 * Each test gets a directory whose name combines the process id, the suite name and the test name,
 * so separate runs and separate tests never share files. SetUp removes any leftover directory with
 * that name before creating it. writeFile and readFile resolve names relative to root.
 */
#pragma once
// A fresh directory per test under the system temp folder, removed afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("vx-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        dir = root.string() + "/";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void writeFile(const std::string& name, const std::string& text)
    {
        // Binary mode keeps "\r\n" line endings byte for byte, as the settings tests write them.
        std::ofstream(root / name, std::ios::binary) << text;
    }
    std::string readFile(const std::string& name)
    {
        std::ifstream in(root / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path root;
    std::string dir; // with the trailing '/', as the executable directory is given
};
