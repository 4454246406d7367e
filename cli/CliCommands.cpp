/*
 * Holds the runner's two fixed tables, one row per command and one per option, and hands them out
 * as spans or looks a row up by exact name. The help walks every row in table order, while the
 * parser asks FindCommand and FindOption whether a word is known. A command whose chainForm is not
 * empty is a step: it can be given over cameras or inside --chain. Its options column is a
 * blank-separated list of option names, which the per-command help looks up one by one in the
 * option table.
 */
#include "cli/CliCommands.h"

namespace vx::cli {
namespace {

// The options every command over cameras takes besides its selection.
#define VX_CAMERA_OPTIONS                                                                                             \
    "--all --serial --ip --dir --adapter --record --station --quiet --json --dry-run --onvif-credentials"

// Rows print in this order. words is how many words MakeStep accepts after the name, so upload
// takes 2 (type, then file) and reboot 0. qr, records and apply are checked by the parser itself:
// qr shows an optional [CLOUDID] but has 0 words, and apply's chain words are '+'-separated
// sections. The macro's literal joins the appended " --select-all-when-none --on-timeout" by
// literal concatenation, so that text needs its leading blank.
constexpr CommandSpec kCommands[] = {
    {"scan", "", 0, "", "", "list the cameras of the opening search (the window's list: ten columns, tab-separated)",
     "--dir --adapter --quiet --json --onvif-credentials"},
    {"set-ip", "", 0, "", "set-ip", "\"执行修改\" of \"设定IP\": give the chosen cameras the next free addresses",
     VX_CAMERA_OPTIONS " --select-all-when-none --on-timeout"},
    {"all-network", "on|off", 1, "on or off", "all-network:on|off", "\"开启全网通\" / \"关闭全网通\"", VX_CAMERA_OPTIONS},
    {"sync-time", "", 0, "", "sync-time", "\"同步时间\": set the cameras' clocks to the PC's", VX_CAMERA_OPTIONS},
    {"reboot", "", 0, "", "reboot", "\"重启设备\"", VX_CAMERA_OPTIONS},
    {"restore", "simple|full", 1, "simple or full", "restore:simple|full", "\"简单恢复\" / \"完全恢复\"", VX_CAMERA_OPTIONS},
    {"upgrade", "FILE|DIR", 1, "a firmware file or folder", "upgrade:FILE|DIR",
     "\"文件一键升级\" with a file, \"目录升级\" with a folder", VX_CAMERA_OPTIONS},
    {"upload", "audio|config FILE", 2, "audio or config, then the file", "upload:audio|config:FILE",
     "\"开始上传\" with that upload type (an MP3 becomes the PCM beside it)", VX_CAMERA_OPTIONS},
    {"apply", "", 0, "", "apply[:SECTION+SECTION]",
     "\"执行修改\" of the editor with config.dat (its apply flags, or the listed sections)",
     VX_CAMERA_OPTIONS " --sections"},
    {"osd", "", 0, "", "osd", "\"执行修改\" beside \"设定OSD\" with config.dat's title overlay", VX_CAMERA_OPTIONS},
    {"product-name", "TEXT", 1, "the product name", "product-name:TEXT",
     "\"执行修改\" beside \"定制版本号\" with TEXT (1 to 10 characters)", VX_CAMERA_OPTIONS},
    {"ageing", "MINUTES", 1, "the ageing time in minutes", "ageing:MINUTES",
     "\"执行修改\" beside \"喇叭灯光老化\" with MINUTES (1 to 1440)", VX_CAMERA_OPTIONS},
    {"qr", "[CLOUDID]", 0, "", "",
     "the QR code of a cloud ID (with the factory password), or of the camera of one --serial, as an image",
     "--serial --out --dir --adapter"},
    {"label", "", 0, "", "", "the label of the camera of one --serial, printed into a PDF",
     "--serial --pdf --dir --adapter"},
    {"records", "SOURCE", 1, "a record file or postgresql:// URI", "",
     "read a production record back (JSON Lines, CSV, SQLite, or PostgreSQL by its postgresql:// URI), filtered, "
     "as a table, CSV or JSON Lines",
     "--serial --since --failed --format"},
};

#undef VX_CAMERA_OPTIONS

// The help lists these in this order, but pulls --all, --serial, --ip and --select-all-when-none
// out into the selection block. The option names written in each command's options string must
// match these names exactly, or that command's help leaves them out.
constexpr OptionSpec kOptions[] = {
    {"--all", "", "select every camera of the search"},
    {"--serial", "S1,S2", "select the cameras with these serial numbers (blanks around each are dropped)"},
    {"--ip", "A1,A2", "select the cameras at these addresses (blanks around each are dropped)"},
    {"--select-all-when-none", "", "set-ip without a selection: answer yes to \"select all devices?\""},
    {"--on-timeout", "wait|give-up", "the answer to the address change's time-out question (default give-up)"},
    {"--sections", "LIST", "apply (or a chain's apply step without its own): these sections (document roots or "
                           "codes, Overlay,Encode,525) instead of config.dat's flags"},
    {"--dir", "DIR", "the folder of Config.ini and config.dat (default: the program's folder; installed: ~/.config/vexmund)"},
    {"--adapter", "ADDRESS", "search on the adapter with this address"},
    {"--record", "FILE", "append one line per camera: JSON Lines, CSV for a name ending in .csv, an SQLite table "
                         "for one ending in .db (or sqlite:PATH), a shared PostgreSQL table for a "
                         "postgresql://USER@HOST/DB URI (or postgres://)"},
    {"--station", "NAME", "the station column of an SQLite or PostgreSQL record (default: the host name)"},
    {"--onvif-credentials", "FILE",
     "ONVIF cameras' own accounts, one a line: SERIAL-OR-MAC USER PASSWORD (blanks or commas between, # comments); "
     "a camera its probe answer names is read and commanded with its line's account instead of admin and the "
     "factory password"},
    {"--quiet", "", "no progress lines on standard error (results, messages and errors still print)"},
    {"--json", "", "progress on standard error as one JSON object per line"},
    {"--since", "TIME", "records: the lines that started at or after TIME (ISO 8601, as the record writes it)"},
    {"--failed", "", "records: the lines whose outcome is not success"},
    {"--format", "table|csv|jsonl", "records: how the lines are printed (default table)"},
    {"--out", "IMAGE", "qr: the image to write"},
    {"--pdf", "OUT", "label: the PDF to write"},
    {"--dry-run", "", "search, select and print what the command would do to each camera; send nothing and "
                      "write no record"},
    {"--watch", "", "the station mode: run the chain on every camera new to the network"},
    {"--skip-present", "", "--watch: leave the cameras already on the bench at start-up alone"},
    {"--chain", "STEP,STEP", "the steps of the station mode"},
    {"--help", "", "this help; after a command, that command's help"},
    {"--version", "", "the runner's version"},
};

} // namespace

// Spans over the static arrays, valid for the whole program.
std::span<const CommandSpec> Commands() { return kCommands; }
std::span<const OptionSpec> Options() { return kOptions; }

// Linear search by exact name, returning nullptr for an unknown one. With two equal names, the
// first row would win.
const CommandSpec* FindCommand(const std::string& name)
{
    // A std::string is compared with a const char*, which compares the contents, not the pointers.
    for (const CommandSpec& spec : kCommands)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

// The same lookup over the option table. The parser also calls it with a dash prepended to a
// one-dash word, to tell a lost dash from a command word.
const OptionSpec* FindOption(const std::string& name)
{
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

} // namespace vx::cli
