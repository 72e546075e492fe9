#pragma once
// A folder of this process and test for a save's files: runs of several checkouts share the
// temporary folder. Made empty, removed after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/save/SaveSystem.h"

struct SaveFolder {
    std::filesystem::path dir;
    explicit SaveFolder(const std::string& prefix) {
        dir =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~SaveFolder() { std::filesystem::remove_all(dir); }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
    [[nodiscard]] std::string prefs() const { return (dir / "prefs.json").string(); }
    [[nodiscard]] std::string save() const { return SaveSystem::DefaultPathFor(prefs()); }
};
