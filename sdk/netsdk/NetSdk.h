#pragma once
/*
 * The camera network SDK: the IP_NET_DVR_* calls with which the tool searches, addresses,
 * logs in to, configures and commands cameras. The wire protocol is described in
 * docs/protocol.md.
 *
 * Return rules: 0 means the request was handed to the camera (or the call succeeded), a
 * negative IP_NET_DVR_ERR_* value means it was refused; IP_NET_DVR_Login returns a handle above
 * 0 when the login was started. Outcomes that the camera decides arrive later through the two
 * registered callbacks, on the SDK's own threads.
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

#define IP_NET_DVR_SEARCH_RECORD_SIZE 4068
#define IP_NET_DVR_MAX_DOCUMENT 65536 /* longest request text, without its terminating zero */

/* Status callback: (session handle, event code, value (0, unused), registered pointer). */
typedef int (*IP_NET_DVR_StatusEventCallBack)(int handle, int event, long value, void* user);
/* Reply callback: (session handle, reply code, zero-terminated XML text, registered pointer).
 * The reply code holds the command in its low 24 bits; bit 31 is set when the camera refused.
 * The text is valid until the callback returns; copy what is needed later. */
typedef int (*IP_NET_DVR_AUXResponseCallBack)(int handle, int replyCode, const char* text, void* user);

/* Frame information of a stream block (live streams, second stage of the SDK). */
typedef struct IP_NET_DVR_FRAME_INFO {
    int32_t field;    /* byte 0 */
    int32_t reserved; /* byte 4 */
    double timestamp; /* byte 8 */
    void* owner;      /* byte 16: the owner pointer of the play request */
} IP_NET_DVR_FRAME_INFO;

/* Play request handed to IP_NET_DVR_RealPlayEx. */
typedef struct IP_NET_DVR_PLAY_REQUEST {
    int32_t playValue; /* from the search record */
    int32_t constant;  /* 1 */
    int32_t stream;    /* 0 main stream, 1 sub stream */
    void* owner;
} IP_NET_DVR_PLAY_REQUEST;

/* Stream callback: (real-play handle, data type 0 video / 1 audio / 2 header, data, length,
 * frame information). */
typedef int (*IP_NET_DVR_RealDataCallBack)(long realHandle, int dataType, const unsigned char* data, int length,
                                           const IP_NET_DVR_FRAME_INFO* info);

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

/* File transfers, upgrades and live streams: declared, not yet available
 * (IP_NET_DVR_ERR_NOT_IMPLEMENTED; RealPlayEx returns 0). */
int IP_NET_DVR_SetConfigFile(int handle, const char* path);
int IP_NET_DVR_SetAudioFile(int handle, const char* path);
int IP_NET_DVR_Upgrade(int handle, const char* path);
int IP_NET_DVR_GetUpgradeState(int handle);
int IP_NET_DVR_GetUpgradeProgress(int handle);
long IP_NET_DVR_RealPlayEx(int handle, const char* ipAddress, const char* userName, const char* password,
                           IP_NET_DVR_RealDataCallBack callback, const IP_NET_DVR_PLAY_REQUEST* request, int reserved);
int IP_NET_DVR_StopRealPlay(long realHandle);

#ifdef __cplusplus
}
#endif
