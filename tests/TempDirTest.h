/*
 * Gives every derived test its own new folder under the system temp directory, created in SetUp
 * and removed with everything in it in TearDown, with helpers for paths inside it, raw-byte file
 * writes and reads, and counting its entries.
 */
#pragma once

// A fresh folder on the real file system for each test, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kalvoria-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of pattern in place, so pattern then names the created
        // folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Failure is reported in ignored instead of thrown.
        std::filesystem::remove_all(Dir, ignored);
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t EntriesInDir() const
    {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()));
    }

    std::filesystem::path Dir;
};
