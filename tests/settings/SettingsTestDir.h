#pragma once
// A fresh directory per test for "config.dat", removed afterwards (permissions restored
// first, since tests make files read-only).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vx::settings::test {

class SettingsTestDir final {
public:
    SettingsTestDir();
    ~SettingsTestDir();
    SettingsTestDir(const SettingsTestDir&) = delete;
    SettingsTestDir& operator=(const SettingsTestDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    std::filesystem::path file() const { return dir_ / "config.dat"; }

    std::vector<uint8_t> readFile() const;
    void writeFile(const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path dir_;
};

} // namespace vx::settings::test
