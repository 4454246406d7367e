// The dry run as a station engineer uses it before a real run: every command over cameras
// prints its plan and the cameras stay exactly as they were (no request beyond the ones a plain
// search makes), and the addresses it plans are the ones the real address change hands out.

#include "firmware/FmwPackageWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "StationRunnerFixture.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const Cameras[] = {"ST1", "ST2", "ST3"};

class RunnerDryRunTest : public StationRunnerTest {
protected:
    // The request codes of a camera's document list ("525 accepted Overlay" -> 525).
    std::multiset<std::string> codes(const std::string& camera) const
    {
        std::multiset<std::string> all;
        std::istringstream list(control("documents " + camera));
        for (std::string line; std::getline(list, line);)
            if (!line.empty() && line != "ok")
                all.insert(line.substr(0, line.find(' ')));
        return all;
    }

    // The state lines a write would change.
    std::string lasting(const std::string& camera) const
    {
        std::string kept;
        std::istringstream state(control("state " + camera));
        for (std::string line; std::getline(state, line);)
            for (const char* key : {"ip=", "mask=", "gateway=", "all-network=", "password=", "title=", "firmware=",
                                    "time-zone=", "language=", "product-name=", "reboots=", "simple-restores=",
                                    "full-restores=", "address-changes="})
                if (line.rfind(key, 0) == 0)
                    kept += line + "\n";
        return kept;
    }

    void writePackage(const std::string& file) const
    {
        vx::firmware::FmwPackageWriter writer;
        writer.setType(3);
        writer.addText(1, "vexmund");
        writer.addText(4, "IPC_HI3516EV300_V7.1.0.1_X");
        writer.addImage(0x10, std::vector<uint8_t>(1000, 7));
        const std::vector<uint8_t> package = *writer.build();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    }
};

TEST_F(RunnerDryRunTest, EveryCommandPrintsItsPlanAndTouchesNoCamera)
{
    writeSettings("Dock 1");
    writePackage(path("fw.bin"));
    std::ofstream(path("camera.cfg")) << "configuration";
    // What a plain search asks of each camera is the most a dry run may ask.
    const CommandRun scan = cli("scan");
    ASSERT_EQ(scan.status, 0) << scan.out;
    std::map<std::string, std::set<std::string>> searchCodes;
    std::map<std::string, std::string> before;
    for (const char* camera : Cameras) {
        for (const std::string& code : codes(camera))
            searchCodes[camera].insert(code);
        before[camera] = lasting(camera);
    }
    ASSERT_FALSE(searchCodes["ST1"].empty()) << "the search's logins read the camera";

    const struct {
        std::string arguments;
        std::string plan; // what the line of ST1 says it would do
    } cases[] = {
        {"set-ip --all", "10.40.0.101 -> 10.40.0."},
        {"all-network off --all", "all-network off"},
        {"sync-time --all", "clock set to the PC's time"},
        {"reboot --all", "\treboot"},
        {"restore simple --all", "simple factory restore"},
        {"restore full --all", "full factory restore"},
        {"apply --all --sections Overlay,Encode", "sections Overlay, Encode"},
        {"osd --all", "OSD title overlay"},
        {"product-name LINE-9 --all", "product name \"LINE-9\""},
        {"ageing 30 --all", "ageing for 30 minutes"},
        {"upload config " + path("camera.cfg") + " --all", "upload config " + path("camera.cfg")},
        {"upgrade " + path("fw.bin") + " --all", "upgrade with " + path("fw.bin") + " to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun run = cli(c.arguments + " --dry-run --quiet --record " + path("dry.jsonl"));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(Has(run.out, "serial\taddress\twould\n")) << run.out;
        std::smatch line;
        ASSERT_TRUE(std::regex_search(run.out, line, std::regex("ST1\t10\\.40\\.0\\.101\t[^\n]*"))) << run.out;
        EXPECT_TRUE(Has(line.str(), c.plan)) << line.str();
        EXPECT_TRUE(Has(run.out, "3 camera(s)")) << run.out;
        EXPECT_TRUE(Has(run.out, "nothing was sent")) << run.out;
        EXPECT_FALSE(std::ifstream(path("dry.jsonl")).good()) << "a dry run wrote a record";
    }
    for (const char* camera : Cameras) {
        SCOPED_TRACE(camera);
        EXPECT_EQ(lasting(camera), before[camera]);
        for (const std::string& code : codes(camera))
            EXPECT_TRUE(searchCodes[camera].count(code)) << "request " << code << " is more than a search asks";
        EXPECT_FALSE(Has(control(std::string("upgrades ") + camera), "accepted"));
    }
}

// The plan of the address change is what the real change then does, camera by camera, and a
// listed camera that is not there fails the dry run as it would fail the run.
TEST_F(RunnerDryRunTest, PlannedAddressesAreTheAddressesTheChangeHandsOut)
{
    const CommandRun plan = cli("set-ip --all --dry-run --quiet");
    ASSERT_EQ(plan.status, 0) << plan.out;
    std::map<std::string, std::string> planned;
    const std::regex row("(ST\\d)\t[0-9.]+\t[0-9.]+ -> ([0-9.]+) mask 255\\.255\\.255\\.0 gateway [0-9.]+");
    for (std::sregex_iterator it(plan.out.begin(), plan.out.end(), row), end; it != end; ++it)
        planned[(*it)[1]] = (*it)[2];
    ASSERT_EQ(planned.size(), 3u) << plan.out;
    EXPECT_EQ(std::set<std::string>({planned["ST1"], planned["ST2"], planned["ST3"]}).size(), 3u) << plan.out;

    const CommandRun change = cli("set-ip --all --quiet");
    EXPECT_EQ(change.status, 0) << change.out;
    for (const auto& [camera, address] : planned)
        EXPECT_TRUE(Has(control("state " + camera), "\nip=" + address + "\n")) << camera << " planned " << address;

    const CommandRun missing = cli("reboot --serial ST1,ST9 --dry-run --quiet");
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_TRUE(Has(missing.out, "ST9\t\tnot found\n")) << missing.out;
    EXPECT_TRUE(Has(missing.out, "1 not found")) << missing.out;
    EXPECT_TRUE(Has(control("state ST1"), "\nreboots=0\n"));
}

} // namespace
