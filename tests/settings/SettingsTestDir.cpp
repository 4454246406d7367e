/*
 * Creates a unique temporary directory for each test with mkdtemp and removes it with all its
 * contents on destruction. Owner permissions are first added back to every entry, so read-only
 * files left by tests do not block the removal. readFile and writeFile work on config.dat inside
 * that directory.
 */
#include "SettingsTestDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vx::settings::test {

SettingsTestDir::SettingsTestDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-settings-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so afterwards pattern names the
    // directory it created.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

SettingsTestDir::~SettingsTestDir()
{
    // The error_code overloads report failures in ec, which is not checked, so the cleanup goes on
    // after a failed entry.
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::vector<uint8_t> SettingsTestDir::readFile() const
{
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SettingsTestDir::writeFile(const std::vector<uint8_t>& bytes) const
{
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vx::settings::test
