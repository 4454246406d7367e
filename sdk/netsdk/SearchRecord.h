#pragma once
// The 4068-byte device description block that the network SDK fills for one search result
// and takes back when a camera's network settings are changed. The tool keeps every byte it
// does not use exactly as delivered, so the layout is fixed and checked field by field.
// Texts are zero-terminated bytes in the system code page.

#include <cstddef>
#include <cstdint>

struct SearchRecord {
    char serialNumber[32];        // 0: the device key
    char deviceType[36];          // 32: "IPC", "NVR", ...
    char userName[40];            // 68: login user, set to "admin" by the tool
    char password[64];            // 108: login password, set to "739105" by the tool
    uint8_t reserved172[2300];    // 172: unused by the tool, kept as delivered
    int32_t playValue;            // 2472: passed on unchanged in a play request
    uint8_t reserved2476[4];      // 2476
    int32_t port;                 // 2480: service port (logins use the low 16 bits)
    uint8_t reserved2484[4];      // 2484
    char macAddress[260];         // 2488: "00:11:22:33:44:55"
    char ipAddress[256];          // 2748: dotted IPv4 text
    char subnetMask[256];         // 3004
    char gateway[256];            // 3260
    uint8_t reserved3516[510];    // 3516
    uint8_t allNetMarker;         // 4026: 0xFF when the camera supports the all-network mode
    uint8_t allNetEnabled;        // 4027: non-zero when the all-network mode is on
    uint8_t reserved4028[8];      // 4028
    char cloudId[32];             // 4036: may be empty
};

static_assert(sizeof(SearchRecord) == 4068);
static_assert(offsetof(SearchRecord, serialNumber) == 0);
static_assert(offsetof(SearchRecord, deviceType) == 32);
static_assert(offsetof(SearchRecord, userName) == 68);
static_assert(offsetof(SearchRecord, password) == 108);
static_assert(offsetof(SearchRecord, playValue) == 2472);
static_assert(offsetof(SearchRecord, port) == 2480);
static_assert(offsetof(SearchRecord, macAddress) == 2488);
static_assert(offsetof(SearchRecord, ipAddress) == 2748);
static_assert(offsetof(SearchRecord, subnetMask) == 3004);
static_assert(offsetof(SearchRecord, gateway) == 3260);
static_assert(offsetof(SearchRecord, allNetMarker) == 4026);
static_assert(offsetof(SearchRecord, allNetEnabled) == 4027);
static_assert(offsetof(SearchRecord, cloudId) == 4036);
