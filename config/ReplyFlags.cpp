/*
 * Maps device command codes to reply flags in both directions through one fixed table, each lookup
 * a linear scan that returns -1 when nothing matches.
 */
#include "config/ReplyFlags.h"

#include "device/DeviceRecord.h"

namespace vx::config {

// Keeps the enum's Count in step with ReplyFlagCount, so a flag added to one without the other
// stops the build.
static_assert(static_cast<int>(ReplyFlag::Count) == ReplyFlagCount);

namespace {

struct Entry {
    int code;
    ReplyFlag flag;
};

// Each flag appears once, paired with its command code.
constexpr Entry kFlagCommands[] = {
    {325, ReplyFlag::Ethernet},        {335, ReplyFlag::CloudPlatform},    {421, ReplyFlag::Ftp},
    {422, ReplyFlag::Smtp},            {620, ReplyFlag::Streaming},        {670, ReplyFlag::PlatformAccess},
    {334, ReplyFlag::Pptp},            {336, ReplyFlag::Gb28181},          {524, ReplyFlag::VideoCapture},
    {525, ReplyFlag::TimeAndTitle},    {523, ReplyFlag::VideoEncoding},    {522, ReplyFlag::AudioEncoding},
    {526, ReplyFlag::Snapshot},        {527, ReplyFlag::Volume},           {1200, ReplyFlag::AudioLightBoard},
    {529, ReplyFlag::PrivacyMask},     {822, ReplyFlag::MotionDetection},  {223, ReplyFlag::Account},
    {222, ReplyFlag::Clock},           {228, ReplyFlag::Maintenance},      {227, ReplyFlag::DeviceLanguage},
    {1099, ReplyFlag::ProductName},    {555, ReplyFlag::SpeakerLightAgeing},
};

} // namespace

// The flag's enum value is returned as an int, for example 223 gives the index of Account.
int ReplyFlagIndex(int commandCode)
{
    for (const Entry& entry : kFlagCommands)
        if (entry.code == commandCode)
            return static_cast<int>(entry.flag);
    return -1;
}

// The reverse of ReplyFlagIndex: Clock gives 222, and a flag missing from the table, Count
// included, gives -1.
int ReplyFlagCommand(ReplyFlag flag)
{
    for (const Entry& entry : kFlagCommands)
        if (entry.flag == flag)
            return entry.code;
    return -1;
}

} // namespace vx::config
