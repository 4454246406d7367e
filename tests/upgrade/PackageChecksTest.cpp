// Package facts read from files: what the upgrade learns of a package, read once per run and
// again when the file changes.

#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackageWriter.h"
#include "firmware/FmwTestPackages.h"
#include "firmware/upgrade/PackageChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vx::upgrade {
namespace {

using vx::firmware::test::Bytes;
using vx::firmware::test::TempFolder;

// Builds a well-formed package whose platform text is stored under tag 4, with an image of
// `imageBytes` bytes that all equal 5. Different sizes give files of different lengths, which the
// cache test relies on to tell one package from another.
Bytes Package(const std::string& platform, size_t imageBytes = 3000)
{
    vx::firmware::FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(1, "vexmund");
    writer.addText(4, platform);
    writer.addImage(0x10, Bytes(imageBytes, 5));
    return *writer.build();
}

TEST(PackageChecks, FactsOfEachKindOfFile)
{
    TempFolder folder;
    Bytes damaged = Package("IPC_XM530_V1_X");
    damaged.back() ^= 0x5A; // payload changed: file CRC differs
    vx::firmware::FmwLegacyPackageWriter legacy;
    legacy.setPlatform("IPC_HI3518_V1.0.1.0_X");
    Bytes brokenLegacy = *legacy.build();
    const Bytes whole = Package("IPC_XM530_V1_X");
    // Keeps only the first 600 bytes. The file still starts as a Package but fails the library
    // check.
    const Bytes truncated(whole.begin(), whole.begin() + 600);
    // The "legacy" case builds a fresh legacy package, so flipping byte 400 here changes only
    // `brokenLegacy`. That package still yields its platform and version, but legacyValid becomes
    // false.
    brokenLegacy[400] ^= 1;

    struct Case {
        const char* name;
        Bytes bytes;
        int code;
        PackageStart start;
        bool libraryOk;
        const char* tag;
        bool legacyValid;
        const char* platform;
        const char* version; // what the camera must report after taking the package
    };
    const Case cases[] = {
        {"package", Package("IPC_XM530_V1_X"), 0, PackageStart::Package, true, "IPC_XM530_V1_X", false, "", "V1"},
        {"package naming no version", Package("IPC_XM530_X"), 0, PackageStart::Package, true, "IPC_XM530_X", false, "",
         ""},
        {"damaged package", damaged, 0, PackageStart::Package, false, "", false, "", ""},
        {"truncated package", truncated, 0,
         PackageStart::Package, false, "", false, "", ""},
        {"legacy", *legacy.build(), 0, PackageStart::Legacy, false, "", true, "IPC_HI3518_V1.0.1.0_X", "V1.0.1.0"},
        {"legacy with a bad header", brokenLegacy, 0, PackageStart::Legacy, false, "", false, "IPC_HI3518_V1.0.1.0_X",
         "V1.0.1.0"},
        {"text file", Bytes(100, 'x'), 0, PackageStart::Other, false, "", false, "", ""},
        {"shorter than the start", Bytes(5, 'Z'), -3, PackageStart::Other, false, "", false, "", ""},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same p.bin, so each inspection sees only that case's bytes.
        const PackageLookup lookup = InspectPackage(folder.write("p.bin", c.bytes));
        ASSERT_EQ(lookup.code, c.code) << c.name;
        // A nonzero code carries no facts, so facts are read only when the code is 0. A 5-byte
        // file gives -3 here, and a missing file gives -2.
        if (c.code != 0)
            continue;
        EXPECT_EQ(lookup.facts->start, c.start) << c.name;
        EXPECT_EQ(lookup.facts->libraryOk, c.libraryOk) << c.name;
        EXPECT_EQ(lookup.facts->tagText, c.tag) << c.name;
        EXPECT_EQ(lookup.facts->legacyValid, c.legacyValid) << c.name;
        EXPECT_EQ(lookup.facts->legacyPlatform, c.platform) << c.name;
        EXPECT_EQ(lookup.facts->version, c.version) << c.name;
    }
    EXPECT_EQ(InspectPackage((folder.path() / "missing.bin").string()).code, -2);
}

TEST(PackageChecks, ReadOnlyPackageIsRead)
{
    TempFolder folder;
    const std::string path = folder.write("ro.bin", Package("IPC_XM530_V1_X"));
    // With only the owner able to read, the inspection must still succeed by opening the file for
    // reading alone.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const PackageLookup lookup = InspectPackage(path);
    ASSERT_EQ(lookup.code, 0);
    EXPECT_TRUE(lookup.facts->libraryOk);
}

TEST(PackageChecks, EachFileIsReadOnceUntilItChanges)
{
    TempFolder folder;
    const std::string path = folder.write("p.bin", Package("IPC_XM530_V1_X"));
    PackageChecks checks;
    // Fifty lookups of an unchanged file must cost one inspection, as with one package shared by
    // fifty cameras.
    for (int camera = 0; camera < 50; ++camera)
        ASSERT_TRUE(checks.lookup(path).facts->libraryOk);
    EXPECT_EQ(checks.inspections(), 1u);

    // Replaced by another package (another size): read again, the new verdict.
    Bytes other = Package("IPC_HI3516EV300_V2_X", 5000);
    // The new package is 5000 image bytes instead of 3000, so its size differs, and its flipped
    // last byte makes the library check fail.
    other.back() ^= 1;
    folder.write("p.bin", other);
    EXPECT_FALSE(checks.lookup(path).facts->libraryOk);
    EXPECT_EQ(checks.inspections(), 2u);

    // Removed: not readable, and nothing stale is kept.
    std::filesystem::remove(path);
    // A removed file reports -2 rather than the earlier cached facts.
    EXPECT_EQ(checks.lookup(path).code, -2);
    // clear() empties the cache and resets the inspection count to zero.
    checks.clear();
    EXPECT_EQ(checks.inspections(), 0u);
}

} // namespace
} // namespace vx::upgrade
