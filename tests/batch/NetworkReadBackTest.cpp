// Reading an address change back from a search answer: whose answer it is, and the first
// attribute that differs from what was sent.

#include "batch/NetworkReadBack.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace vx::batch {
namespace {

// Builds a search answer by copying each text into the record's fixed-size fields with
// CopyToField; the record starts value-initialised, so a field given an empty text stays empty.
SearchRecord Answer(const char* serial, const char* mac, const char* address, const char* mask, const char* gateway)
{
    SearchRecord answer{};
    vx::platform::CopyToField(answer.serialNumber, serial);
    vx::platform::CopyToField(answer.macAddress, mac);
    vx::platform::CopyToField(answer.ipAddress, address);
    vx::platform::CopyToField(answer.subnetMask, mask);
    vx::platform::CopyToField(answer.gateway, gateway);
    return answer;
}

TEST(NetworkReadBackTest, AnAnswerIsTheCamerasWhenSerialAndMacAreItsOwn)
{
    const struct {
        const char* what;
        const char* serial;
        const char* mac;
        // Whether AnswerIsFrom should take the answer as coming from the camera whose serial is
        // SN0001 and whose MAC is 00:1A:2B:00:00:01.
        bool from;
    } cases[] = {
        {"same serial and MAC", "SN0001", "00:1A:2B:00:00:01", true},
        {"the MAC in other letters and separators", "SN0001", "00-1a-2b-00-00-01", true},
        {"a copied serial on another device", "SN0001", "00:1A:2B:00:00:02", false},
        {"another serial with the MAC", "SN0002", "00:1A:2B:00:00:01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The address is fixed and the mask and gateway are empty, so only serial and MAC decide.
        // The second case passes because the MAC is compared regardless of letter case and of ":"
        // versus "-" separators.
        EXPECT_EQ(AnswerIsFrom(Answer(c.serial, c.mac, "192.168.1.4", "", ""), "SN0001", "00:1A:2B:00:00:01"), c.from);
    }
    // A record without a MAC is known by its serial number.
    EXPECT_TRUE(AnswerIsFrom(Answer("SN0001", "00:1A:2B:00:00:09", "192.168.1.4", "", ""), "SN0001", ""));
}

TEST(NetworkReadBackTest, TheFirstDifferingAttributeIsNamed)
{
    const SentNetwork sent{"SN0001", "00:1A:2B:00:00:01", "192.168.1.4", "255.255.255.0", "192.168.1.1"};
    const struct {
        const char* address;
        const char* mask;
        const char* gateway;
        // The attribute name FirstNetworkDifference should return; it is empty when address, mask
        // and gateway all equal what was sent.
        std::string_view differing;
    } cases[] = {
        {"192.168.1.4", "255.255.255.0", "192.168.1.1", ""},
        {"192.168.1.11", "255.255.255.0", "192.168.1.1", attributes::Address},
        {"192.168.1.11", "255.255.0.0", "192.168.1.254", attributes::Address}, // the first one only
        {"192.168.1.4", "255.255.0.0", "192.168.1.254", attributes::Mask},
        {"192.168.1.4", "255.255.255.0", "192.168.1.254", attributes::Gateway},
        {"192.168.1.4", "", "192.168.1.1", attributes::Mask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.mask + " " + c.gateway);
        // Attributes are compared in the order address, mask, gateway, and only the first mismatch
        // is named. The third case differs in all three yet names Address, and an empty mask
        // counts as differing from 255.255.255.0.
        EXPECT_EQ(FirstNetworkDifference(sent, Answer("SN0001", "", c.address, c.mask, c.gateway)), c.differing);
    }
}

TEST(NetworkReadBackTest, WhatWasSentIsWhatTheRecordHolds)
{
    auto record = std::make_shared<DeviceRecord>();
    SetRecordText(*record, record->serialNumber, "SN0007");
    SetRecordText(*record, record->macAddress, "00:1A:2B:00:00:07");
    SetRecordText(*record, record->ipAddress, "10.0.0.50");
    SetRecordText(*record, record->subnetMask, "255.255.255.0");
    SetRecordText(*record, record->gateway, "10.0.0.1");
    // SentNetworkOf takes each of the five values from the record's own text fields, which
    // SetRecordText filled above.
    const SentNetwork sent = SentNetworkOf(*record);
    EXPECT_EQ(sent.serial, "SN0007");
    EXPECT_EQ(sent.mac, "00:1A:2B:00:00:07");
    EXPECT_EQ(sent.address, "10.0.0.50");
    EXPECT_EQ(sent.mask, "255.255.255.0");
    EXPECT_EQ(sent.gateway, "10.0.0.1");
}

} // namespace
} // namespace vx::batch
