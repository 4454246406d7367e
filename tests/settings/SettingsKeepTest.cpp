// A settings file that does not load is kept beside the new one before it is replaced, an
// earlier kept file is never overwritten, and the notices say what happened: at start-up
// what was kept and why, at closing that the settings could not be saved.
#include "settings/SettingsFile.h"
#include "settings/SettingsFileKeeper.h"
#include "settings/SettingsNotice.h"

#include "SettingsTestDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

namespace vx::settings {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes through a binary stream, so no newline translation changes
// them.
Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream creates or truncates the file and is closed at the end of the statement, so
// the bytes are on disk before the next line runs.
void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

class SettingsKeepTest : public ::testing::Test {
protected:
    // A good file with the user's settings in it, as the tool writes it.
    Bytes goodFile()
    {
        // MTU is set to 1400 before saving, so the returned bytes hold a value the user changed
        // and not only defaults.
        SettingsFile file(dir_.path());
        file.settings().pptp.MTU = 1400;
        EXPECT_EQ(file.SaveSettings(), kSettingsSaved);
        return dir_.readFile();
    }
    // Appends the suffix to the settings file's full name, so ".bad" gives "config.dat.bad" in the
    // test directory.
    fs::path kept(const char* suffix) const
    {
        fs::path p = dir_.file();
        p += suffix;
        return p;
    }

    test::SettingsTestDir dir_;
};

TEST_F(SettingsKeepTest, UnloadableFileIsKeptUnderTheNextFreeNameThenReplaced)
{
    // Each case damages a copy of the good bytes in its own way; loadResult is the code
    // LoadAtStartup must report for it.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        int loadResult;
    } cases[] = {
        {"one byte short", [](Bytes& b) { b.pop_back(); }, kSettingsSizeMismatch},
        {"another version", [](Bytes& b) { const float v = 1.3f; std::memcpy(&b[16], &v, 4); }, kSettingsBadVersion},
        {"random bytes",
         [](Bytes& b) {
             // A fixed seed gives the same random bytes on every run.
             std::mt19937 rng(7);
             for (uint8_t& x : b)
                 x = static_cast<uint8_t>(rng());
             std::memcpy(&b[20], &kSettingsFileSize, 4); // the right size field: only the magic is wrong
         },
         kSettingsBadMagic},
    };
    const Bytes good = goodFile();
    // Kept files of earlier starts exist already and must survive.
    writeBytes(kept(".bad"), {'o', 'n', 'e'});
    writeBytes(kept(".bad.1"), {'t', 'w', 'o'});
    // ".bad" and ".bad.1" are taken, so the first case must be kept as ".bad.2"; its kept file
    // then takes that name, so the second gets ".bad.3" and the third ".bad.4".
    const char* expectedNames[] = {".bad.2", ".bad.3", ".bad.4"};
    int n = 0;
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the good bytes, so the damage of one case does not
        // carry into the next.
        Bytes damaged = good;
        c.damage(damaged);
        dir_.writeFile(damaged);

        SettingsFile file(dir_.path());
        const SettingsStartup startup = file.LoadAtStartup();
        EXPECT_EQ(startup.loadResult, c.loadResult) << c.name;
        EXPECT_EQ(startup.keptAs, kept(expectedNames[n])) << c.name;
        EXPECT_TRUE(startup.keepError.empty()) << c.name;
        EXPECT_TRUE(startup.wroteBack) << c.name;
        // The kept file must hold exactly the damaged bytes while a new SettingsFile loads the
        // replacement, so the copy was taken before the file was rewritten.
        EXPECT_EQ(readBytes(startup.keptAs), damaged) << c.name << ": the old bytes are kept";
        SettingsFile reread(dir_.path());
        EXPECT_EQ(reread.LoadSettings(), kSettingsLoaded) << c.name << ": replaced by a good file";

        // The start-up notice repeats the load result and gives the kept path as a string.
        const SettingsNotice notice = NoticeAfterStartup(file, startup);
        EXPECT_EQ(notice.kind, SettingsNoticeKind::KeptUnloadable) << c.name;
        EXPECT_EQ(notice.loadResult, c.loadResult) << c.name;
        EXPECT_EQ(notice.keptAs, kept(expectedNames[n]).string()) << c.name;
        ++n;
    }
    // After all three cases the earlier kept files still hold "one" and "two", so no name was
    // reused.
    EXPECT_EQ(readBytes(kept(".bad")), (Bytes{'o', 'n', 'e'}));
    EXPECT_EQ(readBytes(kept(".bad.1")), (Bytes{'t', 'w', 'o'}));
}

TEST_F(SettingsKeepTest, NothingIsKeptOrToldForAGoodMissingOrReadOnlyFileAtStartUp)
{
    // The three situations run in order on the same directory; the third writes 10 bytes, too few
    // to load, and then removes write permission.
    const Bytes good = goodFile();
    std::vector<std::function<void()>> situations = {
        [&] { dir_.writeFile(good); },
        [&] { fs::remove(dir_.file()); },
        [&] {
            dir_.writeFile(Bytes(10, 'x'));
            fs::permissions(dir_.file(), fs::perms::owner_read);
        },
    };
    for (size_t i = 0; i < situations.size(); ++i) {
        situations[i]();
        SettingsFile file(dir_.path());
        const SettingsStartup startup = file.LoadAtStartup();
        EXPECT_TRUE(startup.keptAs.empty()) << i;
        EXPECT_EQ(NoticeAfterStartup(file, startup).kind, SettingsNoticeKind::None) << i;
        // With no kept files present the first name chosen would be ".bad", so its absence shows
        // nothing was kept.
        EXPECT_FALSE(fs::exists(kept(".bad"))) << i;
    }
}

TEST_F(SettingsKeepTest, FileThatCannotBeKeptIsLeftInPlaceAndSaid)
{
    dir_.writeFile(Bytes(100, 'z'));
    // Every name is taken: the file cannot be kept, so it must not be replaced.
    writeBytes(kept(".bad"), {});
    // Together with ".bad" this takes kMaxKeptSettingsFiles names; with a limit of 3 they would be
    // ".bad", ".bad.1" and ".bad.2".
    for (int i = 1; i < kMaxKeptSettingsFiles; ++i)
        writeBytes(kept((".bad." + std::to_string(i)).c_str()), {});

    SettingsFile file(dir_.path());
    const SettingsStartup startup = file.LoadAtStartup();
    EXPECT_FALSE(startup.wroteBack);
    EXPECT_FALSE(startup.keepError.empty());
    // The 100 unloadable bytes must be unchanged, since they could not be kept first.
    EXPECT_EQ(dir_.readFile(), Bytes(100, 'z'));
    const SettingsNotice notice = NoticeAfterStartup(file, startup);
    EXPECT_EQ(notice.kind, SettingsNoticeKind::UnloadableLeft);
    // The notice's reason is the keep error itself.
    EXPECT_EQ(notice.reason, startup.keepError);
}

TEST_F(SettingsKeepTest, FailedSaveAtClosingIsANoticeWithTheReason)
{
    SettingsFile saved(dir_.path());
    ASSERT_EQ(saved.SaveSettings(), kSettingsSaved);
    // A successful save gives no notice.
    EXPECT_EQ(NoticeAfterSave(saved, kSettingsSaved).kind, SettingsNoticeKind::None);

    // With write permission gone, SaveSettings must return kSettingsCannotWrite, and the reason
    // must name the file and say it is read-only.
    fs::permissions(dir_.file(), fs::perms::owner_read);
    SettingsFile readOnly(dir_.path());
    const int result = readOnly.SaveSettings();
    ASSERT_EQ(result, kSettingsCannotWrite);
    const SettingsNotice notice = NoticeAfterSave(readOnly, result);
    EXPECT_EQ(notice.kind, SettingsNoticeKind::NotSaved);
    EXPECT_NE(notice.reason.find("config.dat"), std::string::npos) << notice.reason;
    EXPECT_NE(notice.reason.find("read-only"), std::string::npos) << notice.reason;

    // For a folder that does not exist only the notice kind and a non-empty reason are checked,
    // not the result code.
    SettingsFile noFolder(dir_.path() / "absent");
    const SettingsNotice missing = NoticeAfterSave(noFolder, noFolder.SaveSettings());
    EXPECT_EQ(missing.kind, SettingsNoticeKind::NotSaved);
    EXPECT_FALSE(missing.reason.empty());
}

} // namespace
} // namespace vx::settings
