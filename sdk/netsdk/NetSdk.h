#pragma once
/*
 * The camera network SDK: the IP_NET_DVR_* calls with which the tool searches, addresses,
 * logs in to, configures and commands cameras. The wire protocol is described in
 * docs/protocol.md.
 *
 * Return rules: 0 means the request was handed to the camera (or the call succeeded), a
 * negative IP_NET_DVR_ERR_* value means it was refused; IP_NET_DVR_Login returns a handle above
 * 0 when the camera answered and the login was started. Outcomes that the camera decides
 * arrive later through the two registered callbacks, on the SDK's own threads.
 *
 * Threads: callbacks run on SDK threads, one handle's callbacks in order and never two at once.
 * They are never called while the SDK holds a lock that an SDK call needs, so a callback may
 * call any function here except IP_NET_DVR_Cleanup. IP_NET_DVR_Logout returns only when no
 * callback for that handle runs or will run (a callback that logs out its own handle is the
 * exception: it is the one still running).
 *
 * Environment read by IP_NET_DVR_Init:
 *   VEXMUND_LAB=host:port   lab mode: every packet goes to the camera simulator there.
 *   VEXMUND_NET_GUARD=loopback  nothing is ever sent outside 127.0.0.0/8.
 *   VEXMUND_DISCOVERY_PORT  UDP port of discovery on the real network (default 37810).
 *   VEXMUND_TIME_SCALE      scales every interval and timeout of the SDK.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status events (second argument of the status callback). */
#define IP_NET_DVR_EVENT_LOGIN_UNREACHABLE 2  /* no connection, no answer in time, protocol error */
#define IP_NET_DVR_EVENT_LOGIN_OK 4           /* login accepted: the session is usable */
#define IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD 5 /* wrong user name or password */
#define IP_NET_DVR_EVENT_SESSION_LOST 6       /* a logged-in session lost its connection */
#define IP_NET_DVR_EVENT_SESSION_RESTORED 7   /* automatic reconnection logged in again */
#define IP_NET_DVR_EVENT_FILE_DONE 14         /* file transfer finished */
#define IP_NET_DVR_EVENT_FILE_FAILED 15       /* file transfer failed */
#define IP_NET_DVR_EVENT_LOGIN_DENIED 31      /* the camera refuses logins */

/* Errors (negative results). */
#define IP_NET_DVR_ERR_NOT_INITIALISED (-1)
#define IP_NET_DVR_ERR_BAD_ARGUMENT (-2)
#define IP_NET_DVR_ERR_BAD_HANDLE (-3)
#define IP_NET_DVR_ERR_NOT_CONNECTED (-4)
#define IP_NET_DVR_ERR_GUARD (-5)          /* destination outside 127.0.0.0/8 under the loopback guard */
#define IP_NET_DVR_ERR_NETWORK (-6)        /* socket failure */
#define IP_NET_DVR_ERR_NO_ANSWER (-7)      /* the camera did not answer in time */
#define IP_NET_DVR_ERR_REFUSED (-8)        /* the camera refused the request */
#define IP_NET_DVR_ERR_BUSY (-9)           /* too much queued for this session */
#define IP_NET_DVR_ERR_NOT_IMPLEMENTED (-10)
#define IP_NET_DVR_ERR_UNREACHABLE (-11)   /* no camera answered at that address and port */
#define IP_NET_DVR_ERR_FILE (-12)          /* the file cannot be read, is empty or too large */

#define IP_NET_DVR_SEARCH_RECORD_SIZE 4068
#define IP_NET_DVR_MAX_DOCUMENT 65536 /* longest request text, without its terminating zero */

/* Status callback: (session handle, event code, value (0, unused), registered pointer). */
typedef int (*IP_NET_DVR_StatusEventCallBack)(int handle, int event, long value, void* user);
/* Reply callback: (session handle, reply code, zero-terminated XML text, registered pointer).
 * The reply code holds the command in its low 24 bits; bit 31 is set when the camera refused.
 * The text is valid until the callback returns; copy what is needed later. */
typedef int (*IP_NET_DVR_AUXResponseCallBack)(int handle, int replyCode, const char* text, void* user);

/* Frame information of a stream block (third argument of the stream callback). */
typedef struct IP_NET_DVR_FRAME_INFO {
    int32_t field;    /* byte 0: video: 1 for a key frame (SPS, PPS and IDR picture), else 0; audio, header: 0 */
    int32_t reserved; /* byte 4: 0 */
    double timestamp; /* byte 8: milliseconds since the stream started (capture time) */
    void* owner;      /* byte 16: the owner pointer of the play request */
} IP_NET_DVR_FRAME_INFO;

/* Play request handed to IP_NET_DVR_RealPlayEx. */
typedef struct IP_NET_DVR_PLAY_REQUEST {
    int32_t playValue; /* from the search record */
    int32_t constant;  /* 1 */
    int32_t stream;    /* 0 main stream, 1 sub stream */
    void* owner;
} IP_NET_DVR_PLAY_REQUEST;

/* Data types of the stream callback. */
#define IP_NET_DVR_DATA_VIDEO 0  /* one video access unit (H.264, Annex B byte stream) */
#define IP_NET_DVR_DATA_AUDIO 1  /* one audio block */
#define IP_NET_DVR_DATA_HEADER 2 /* an IP_NET_DVR_STREAM_HEADER */

/* Video description, 536 bytes at byte 36 of the stream header. */
typedef struct IP_NET_DVR_VIDEO_DESCRIPTION {
    char codec[4];          /* 0: "H264" (or "MJPG"), no terminator */
    uint16_t width;         /* 4 */
    uint16_t height;        /* 6 */
    uint16_t frameRateNum;  /* 8: frames per second = num / den */
    uint16_t frameRateDen;  /* 10 */
    uint32_t bitRate;       /* 12: bits per second, approximate */
    uint16_t keyInterval;   /* 16: frames from one key frame to the next */
    uint16_t configSize;    /* 18: bytes used in config */
    uint8_t config[508];    /* 20: codec configuration; H.264: SPS and PPS with start codes */
    uint8_t reserved[8];    /* 528: zero */
} IP_NET_DVR_VIDEO_DESCRIPTION;

/* Audio description, 276 bytes at byte 572 of the stream header. */
typedef struct IP_NET_DVR_AUDIO_DESCRIPTION {
    char codec[4];            /* 0: "PCMU" (G.711 mu-law) or "PCMA" (A-law), no terminator */
    uint32_t sampleRate;      /* 4: samples per second */
    uint16_t channels;        /* 8 */
    uint16_t bitsPerSample;   /* 10: coded bits per sample (8 for G.711) */
    uint32_t samplesPerBlock; /* 12: samples in one audio block */
    uint8_t reserved[260];    /* 16: zero */
} IP_NET_DVR_AUDIO_DESCRIPTION;

/* Stream header (data type 2), 848 bytes. */
typedef struct IP_NET_DVR_STREAM_HEADER {
    char magic[4];                      /* 0: "VXSH" */
    uint16_t version;                   /* 4: 1 */
    uint16_t size;                      /* 6: 848 */
    uint32_t stream;                    /* 8: 0 main, 1 sub */
    uint8_t reserved[20];               /* 12: zero */
    uint16_t hasVideo;                  /* 32: 1 when the stream carries video */
    uint16_t hasAudio;                  /* 34: 1 when it carries audio */
    IP_NET_DVR_VIDEO_DESCRIPTION video; /* 36 */
    IP_NET_DVR_AUDIO_DESCRIPTION audio; /* 572 */
} IP_NET_DVR_STREAM_HEADER;

#ifdef __cplusplus
static_assert(offsetof(IP_NET_DVR_FRAME_INFO, field) == 0);
static_assert(offsetof(IP_NET_DVR_FRAME_INFO, timestamp) == 8);
static_assert(offsetof(IP_NET_DVR_FRAME_INFO, owner) == 16);
static_assert(offsetof(IP_NET_DVR_PLAY_REQUEST, playValue) == 0);
static_assert(offsetof(IP_NET_DVR_PLAY_REQUEST, constant) == 4);
static_assert(offsetof(IP_NET_DVR_PLAY_REQUEST, stream) == 8);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, width) == 4);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, height) == 6);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, frameRateNum) == 8);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, frameRateDen) == 10);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, bitRate) == 12);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, keyInterval) == 16);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, configSize) == 18);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, config) == 20);
static_assert(offsetof(IP_NET_DVR_VIDEO_DESCRIPTION, reserved) == 528);
static_assert(sizeof(IP_NET_DVR_VIDEO_DESCRIPTION) == 536);
static_assert(offsetof(IP_NET_DVR_AUDIO_DESCRIPTION, sampleRate) == 4);
static_assert(offsetof(IP_NET_DVR_AUDIO_DESCRIPTION, channels) == 8);
static_assert(offsetof(IP_NET_DVR_AUDIO_DESCRIPTION, bitsPerSample) == 10);
static_assert(offsetof(IP_NET_DVR_AUDIO_DESCRIPTION, samplesPerBlock) == 12);
static_assert(offsetof(IP_NET_DVR_AUDIO_DESCRIPTION, reserved) == 16);
static_assert(sizeof(IP_NET_DVR_AUDIO_DESCRIPTION) == 276);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, version) == 4);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, size) == 6);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, stream) == 8);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, reserved) == 12);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, hasVideo) == 32);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, hasAudio) == 34);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, video) == 36);
static_assert(offsetof(IP_NET_DVR_STREAM_HEADER, audio) == 572);
static_assert(sizeof(IP_NET_DVR_STREAM_HEADER) == 848);
#endif

/* Stream callback: (real-play handle, data type, data, length, frame information). Return 0
 * when the block was taken. A header that is not taken (non-zero result, e.g. because the
 * viewer has not yet stored the handle that IP_NET_DVR_RealPlayEx returned) is delivered again
 * before the next block, until it is taken. */
typedef int (*IP_NET_DVR_RealDataCallBack)(long realHandle, int dataType, const unsigned char* data, int length,
                                           const IP_NET_DVR_FRAME_INFO* info);

/* Upgrade state (IP_NET_DVR_GetUpgradeState). Never above 0, so that a caller that takes a
 * non-zero state as the progress value sees no progress from it. */
#define IP_NET_DVR_UPGRADE_OK 0               /* no upgrade, or its upload runs or has finished; see the progress */
#define IP_NET_DVR_UPGRADE_TRANSFER_FAILED (-1) /* the upload broke off (event 15) */
#define IP_NET_DVR_UPGRADE_NOT_TAKEN (-2)     /* the camera would not take the upload (event 15) */
#define IP_NET_DVR_UPGRADE_REFUSED (-3)       /* the camera refused the package (negative reply 1009) */
#define IP_NET_DVR_UPGRADE_REPLY 1009         /* reply code of the camera's verdict on a package */

int IP_NET_DVR_Init(void);
/* Ends every session and search and stops the SDK's threads. Not from a callback. */
int IP_NET_DVR_Cleanup(void);
int IP_NET_DVR_SetStatusEventCallBack(IP_NET_DVR_StatusEventCallBack callback, void* user);
int IP_NET_DVR_SetAUXResponseCallBack(IP_NET_DVR_AUXResponseCallBack callback, void* user);

/* Search. A start begins a new period: the count starts again from 0. */
int IP_NET_DVR_StartSearchIPCEx(const char* localAddress);
int IP_NET_DVR_StartSearchIPC(void);
int IP_NET_DVR_StopSearchIPC(void);
int IP_NET_DVR_GetSearchIPCCount(void);
int IP_NET_DVR_GetIPCInfoEx(int index, void* record, int size);

/* New address, mask, gateway and all-network state of the camera named by the record's serial
 * number and MAC address; no login. 0 when the camera took them. */
int IP_NET_DVR_ModifyIPCEx(int originalRow, void* record, int size, int flag);

/* Connects and waits until the camera has answered (at most IP_NET_DVR_LOGIN_REACH_MS nominal
 * ms, and never less than IP_NET_DVR_LOGIN_REACH_MIN_WALL_MS of wall time). No camera there
 * (connection refused, no such camera in the lab, no answer in time): IP_NET_DVR_ERR_UNREACHABLE
 * and no event. A camera that answered: a handle above 0, and the outcome follows as status
 * event 4 or 2/5/31. */
#define IP_NET_DVR_LOGIN_REACH_MS 3000
#define IP_NET_DVR_LOGIN_REACH_MIN_WALL_MS 1000
int IP_NET_DVR_Login(const char* ipAddress, unsigned short port, const char* userName, const char* password,
                     void* reserved);
int IP_NET_DVR_SetAutoReconnect(int handle, int enable);
int IP_NET_DVR_Logout(int handle);

int IP_NET_DVR_GetDVRConfig(int handle, int code, int channel, void* outBuffer, unsigned int outSize,
                            unsigned int* returnedSize);
int IP_NET_DVR_SetDVRConfig(int handle, int code, int channel, const char* text, int length);
int IP_NET_DVR_SystemControl(int handle, int code, int channel, const char* text);
int IP_NET_DVR_SystemHWConfig(int handle, int code, int channel, const char* text);
int IP_NET_DVR_RebootDVR(int handle);
int IP_NET_DVR_RestoreConfig(int handle);

/* File uploads: the file (path in the system code page) is read and sent in chunks on the
 * session. 0 when the transfer was started; completion arrives as status event 14, failure as
 * 15. One transfer per session at a time (IP_NET_DVR_ERR_BUSY otherwise). */
int IP_NET_DVR_SetConfigFile(int handle, const char* path);
int IP_NET_DVR_SetAudioFile(int handle, const char* path);
/* Firmware upgrade: the package is sent like a file upload (events 14 or 15); then the camera
 * answers reply 1009, positive when it accepts the package (it then restarts with the new
 * firmware), with bit 31 set when it refuses it. */
int IP_NET_DVR_Upgrade(int handle, const char* path);
/* IP_NET_DVR_UPGRADE_* of the session's latest upgrade; a negative IP_NET_DVR_ERR_* for a bad handle. */
int IP_NET_DVR_GetUpgradeState(int handle);
/* Per cent of the latest upgrade's package that the camera has confirmed (0 to 100). */
int IP_NET_DVR_GetUpgradeProgress(int handle);
/* Live stream of the camera of a logged-in session (the session gives the port; the stream
 * logs in on its own connection with the user and password given). Returns a real-play handle
 * above 0; blocks then arrive in the callback on SDK threads, header first. A stream whose
 * connection drops is resumed (with a new header) when the camera is back; IP_NET_DVR_Logout
 * of the session ends its streams. */
long IP_NET_DVR_RealPlayEx(int handle, const char* ipAddress, const char* userName, const char* password,
                           IP_NET_DVR_RealDataCallBack callback, const IP_NET_DVR_PLAY_REQUEST* request, int reserved);
/* Ends a stream; returns only when no callback of that stream runs or will run (a callback
 * that stops its own stream is the exception: it is the one still running). */
int IP_NET_DVR_StopRealPlay(long realHandle);

#ifdef __cplusplus
}
#endif
