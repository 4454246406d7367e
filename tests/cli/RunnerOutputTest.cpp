// What the runner prints, as a person or a script reads it: standard output holds the results
// (the list, one summary line), standard error the progress from the engine's step events,
// without repeated lines, in the forms --quiet and --json ask for.

#include "StationRunnerFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <set>

namespace {

class RunnerOutputTest : public StationRunnerTest {
protected:
    struct Streams {
        int status = -1;
        std::string out;
        std::vector<std::string> err;
    };

    // The runner with its standard output and standard error apart (both are pipes or files,
    // not terminals).
    Streams run(const std::string& arguments) const
    {
        const std::string errFile = path("stderr.txt");
        const CommandRun run = RunCommand(environment() + " " VEXMUND_BINARY_DIR "/bin/vexmund-cli " + arguments +
                                          " --dir " + home.path().toStdString() + " 2>" + errFile);
        return {run.status, run.out, lines(errFile)};
    }

    static std::vector<std::string> split(const std::string& text)
    {
        std::istringstream in(text);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }

    static std::string joined(const std::vector<std::string>& all)
    {
        std::string text;
        for (const std::string& line : all)
            text += line + "\n";
        return text;
    }

    // The summary line the record's outcomes give.
    std::string summaryOfRecord(const std::string& command, const std::string& record) const
    {
        std::map<std::string, int> counts;
        int total = 0;
        for (const std::string& line : lines(record)) {
            const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            ++counts[object.value("outcome").toString().toStdString()];
            ++total;
        }
        return command + ": total " + std::to_string(total) + ", succeeded " + std::to_string(counts["success"]) +
               ", failed " + std::to_string(counts["failure"]) + ", skipped " + std::to_string(counts["skipped"]) +
               ", not found " + std::to_string(counts["not-found"]);
    }

    // Progress lines are "hh:mm:ss SERIAL ADDRESS STEP STATE [...]": none repeats (the time
    // aside), and no camera's step has more than two; every selected camera that has a session
    // has its step started and done. Lines that are not progress (the window's summary) pass.
    static void expectFollowableProgress(const std::vector<std::string>& err, const std::vector<std::string>& cameras,
                                         const std::string& step)
    {
        std::set<std::string> seen;
        std::map<std::string, int> perStep;
        for (const std::string& line : err) {
            std::istringstream words(line);
            std::string time, serial, address, name, state;
            words >> time >> serial >> address >> name >> state;
            if (time.size() != 8 || time[2] != ':' || state.empty())
                continue;
            EXPECT_TRUE(state == "started" || state == "waiting" || state == "done") << line;
            const std::string rest = line.substr(9);
            EXPECT_TRUE(seen.insert(rest).second) << "repeated: " << line << "\n" << joined(err);
            const std::string attempt = line.find("(attempt ") != std::string::npos ? line.substr(line.find("(attempt ")) : "";
            EXPECT_LE(++perStep[serial + " " + name + " " + attempt], 2) << serial << " " << name << "\n" << joined(err);
        }
        for (const std::string& camera : cameras)
            for (const char* state : {"started", "done"}) {
                const bool found = std::any_of(seen.begin(), seen.end(), [&](const std::string& rest) {
                    return rest.rfind(camera + " ", 0) == 0 && rest.find(" " + step + " " + state) != std::string::npos;
                });
                EXPECT_TRUE(found) << camera << " " << step << " " << state << "\n" << joined(err);
            }
    }
};

TEST_F(RunnerOutputTest, ScanPrintsAHeaderAndOneLinePerCameraOnStandardOutput)
{
    const Streams scan = run("scan");
    EXPECT_EQ(scan.status, 0) << joined(scan.err);
    const std::vector<std::string> out = split(scan.out);
    ASSERT_EQ(out.size(), 4u) << scan.out;
    // The header names the ten columns; no address is in it.
    EXPECT_EQ(std::count(out[0].begin(), out[0].end(), '\t'), 9) << out[0];
    EXPECT_EQ(out[0].find("10.40.0."), std::string::npos) << out[0];
    EXPECT_NE(out[0].find("序列号"), std::string::npos) << out[0];
    // One row per camera the simulator has online, with its address first and its serial number.
    const std::vector<std::string> listed = split(control("list"));
    int online = 0;
    for (const std::string& camera : listed) {
        std::istringstream words(camera);
        std::string index, serial, address, state;
        words >> index >> serial >> address >> state;
        if (state != "online")
            continue;
        ++online;
        const auto rows = std::count_if(out.begin() + 1, out.end(), [&](const std::string& row) {
            return row.rfind(address + "\t", 0) == 0 && row.find("\t" + serial + "\t") != std::string::npos;
        });
        EXPECT_EQ(rows, 1) << serial << "\n" << scan.out;
    }
    EXPECT_EQ(online, 3) << control("list");
}

// Each command's one summary line on standard output counts what the record holds; standard
// error has each camera's steps, once each.
TEST_F(RunnerOutputTest, SummaryMatchesTheRecordAndProgressHasNoRepeats)
{
    writeSettings("Gate 7");
    vx::settings::SettingsFile file(home.path().toStdString());
    ASSERT_EQ(file.LoadSettings(), vx::settings::kSettingsLoaded);
    file.settings().stream.VideoPort = 554;
    file.settings().stream.PTZPort = 801;
    file.settings().stream.WEBPort = 80;
    ASSERT_EQ(file.SaveSettings(), vx::settings::kSettingsSaved);
    // ST1 refuses the streaming section: it is sent again, each attempt said once.
    ASSERT_EQ(control("faults ST1 refuse-code:620"), "ok");
    const struct {
        std::string arguments;
        std::string command; // as the summary names it
        std::vector<std::string> running; // cameras whose step shows
        std::string step;
        std::string camera, state; // what the simulator holds afterwards
    } cases[] = {
        {"reboot --all", "reboot", {"ST1", "ST3"}, "reboot", "ST3", "reboots=1\n"},
        {"apply --sections Overlay,MediaStreamConfig --serial ST1,ST3", "apply Overlay+MediaStreamConfig",
         {"ST1", "ST3"}, "Overlay", "ST3", "title=Gate 7\n"},
        {"set-ip --serial ST3,ST9", "set-ip", {"ST3"}, "modify", "ST3", "ip=10.40.0.4\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string record = path(("record" + std::to_string(++n) + ".jsonl").c_str());
        const Streams result = run(c.arguments + " --record " + record);
        EXPECT_NE(result.status, -1);
        const std::vector<std::string> out = split(result.out);
        ASSERT_EQ(out.size(), 1u) << result.out << joined(result.err);
        EXPECT_EQ(out[0], summaryOfRecord(c.command, record)) << read(record);
        EXPECT_FALSE(lines(record).empty());
        expectFollowableProgress(result.err, c.running, c.step);
        EXPECT_NE(control("state " + c.camera).find(c.state), std::string::npos) << control("state " + c.camera);
    }
    // The summary counts a listed camera that no search found.
    EXPECT_NE(read(path("record3.jsonl")).find("\"outcome\":\"not-found\""), std::string::npos);
    EXPECT_NE(control("documents ST1").find("620 refused"), std::string::npos);
    EXPECT_NE(control("documents ST3").find("620 accepted"), std::string::npos);
    EXPECT_NE(read(path("record2.jsonl")).find("\"outcome\":\"failure\""), std::string::npos);
}

TEST_F(RunnerOutputTest, QuietPrintsNoProgress)
{
    const Streams quiet = run("reboot --serial ST1,ST3 --quiet");
    EXPECT_EQ(quiet.status, 0) << joined(quiet.err);
    for (const std::string& line : quiet.err)
        for (const char* state : {" started", " waiting", " done"})
            EXPECT_EQ(line.find(state), std::string::npos) << line;
    EXPECT_EQ(split(quiet.out), std::vector<std::string>{"reboot: total 2, succeeded 2, failed 0, skipped 0, not found 0"});
    EXPECT_NE(control("state ST1").find("reboots=1\n"), std::string::npos);
    // The same run without --quiet says the steps (the check above can fail).
    const Streams said = run("reboot --serial ST1");
    EXPECT_NE(joined(said.err).find(" reboot started"), std::string::npos) << joined(said.err);
}

TEST_F(RunnerOutputTest, JsonProgressIsOneObjectPerLine)
{
    writeSettings("Gate 8");
    const Streams json = run("apply --sections Overlay --serial ST1,ST2 --json --record " + path("record.jsonl"));
    EXPECT_EQ(json.status, 1) << joined(json.err); // ST2 refuses the login
    ASSERT_FALSE(json.err.empty());
    std::map<std::string, std::set<std::string>> states; // serial -> the Overlay step's states
    std::map<std::string, std::string> outcomes;
    for (const std::string& line : json.err) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        ASSERT_TRUE(document.isObject()) << line;
        const QJsonObject object = document.object();
        const std::string event = object.value("event").toString().toStdString();
        const std::string serial = object.value("serial").toString().toStdString();
        if (event == "step") {
            EXPECT_EQ(object.value("step").toString(), QStringLiteral("Overlay")) << line;
            EXPECT_EQ(serial, "ST1") << line; // ST2 has no session: it takes no step
            EXPECT_EQ(object.value("address").toString(), QStringLiteral("10.40.0.101")) << line;
            const std::string state = object.value("state").toString().toStdString();
            if (state == "waiting") {
                EXPECT_GE(object.value("seconds").toInt(-1), 0) << line;
            }
            states[serial].insert(state);
        } else if (event == "outcome") {
            EXPECT_TRUE(outcomes.emplace(serial, object.value("outcome").toString().toStdString()).second) << line;
        } else {
            EXPECT_TRUE(event == "message" || event == "question") << line;
        }
    }
    EXPECT_TRUE(states["ST1"].count("started") && states["ST1"].count("done")) << joined(json.err);
    const std::map<std::string, std::string> expected{{"ST1", "success"}, {"ST2", "skipped"}};
    EXPECT_EQ(outcomes, expected) << joined(json.err);
    EXPECT_NE(read(path("record.jsonl")).find("\"serial\":\"ST2\""), std::string::npos);
    EXPECT_NE(control("state ST1").find("title=Gate 8\n"), std::string::npos);
    EXPECT_EQ(split(json.out).size(), 1u) << json.out;
}

} // namespace
