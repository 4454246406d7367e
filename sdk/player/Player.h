#pragma once
// The player library: decodes and renders live streams, one independent instance per port
// (an integer the caller chooses). C API; every call returns a 32-bit result (0 done, negative
// on an error) that the tool ignores.
//
// A port exists from its first IP_ZKW_OpenStream to IP_ZKW_Stop; data for a port that has not
// been opened is refused. The descriptions are the network SDK's: the 536-byte video
// description (IP_NET_DVR_VIDEO_DESCRIPTION, codec "H264" or "MJPG") and the 276-byte audio
// description (IP_NET_DVR_AUDIO_DESCRIPTION, "PCMU" or "PCMA").
//
// The window handle given to IP_ZKW_Play is a vx::player::VideoTarget (VideoTarget.h): the
// widget owns it, and the library hands it the latest decoded picture, scaled to the size the
// widget asks for. A target that is gone by then is simply not drawn into.
//
// Video blocks are queued and decoded on the library's own threads: IP_ZKW_InputVideoData
// returns at once (0 once the port has a video description), and a block that does not decode
// is counted, not returned as an error. A port whose decoding falls behind drops what waits
// and resumes at the next key frame.
//
// RTSP: IP_ZKW_OpenRtsp gives a port a second kind of input, a camera's RTSP stream read by the
// library itself (RtspReader.h): the port exists at once, its video (H.264, H.265, MJPEG) and
// audio (PCMU, PCMA, AAC) open when the session is up, and the packets go through the same
// queue, decoders, target and sound output as the SDK's blocks. The call returns at once (the
// session opens on the reader's thread); IP_ZKW_Stop ends the reader without waiting for it.
// The account goes in the URL (rtsp://user:password@host:port/path); the library's log never
// shows it (FfmpegLog.h).
//
// Sound: one port at a time is heard, through the system's default audio output: the port last
// named by IP_ZKW_PlaySound. A port that opened its audio decodes it either way. With no audio
// device (or no Qt application) the library decodes the sound and stays silent.

#include <cstdint>

extern "C" {

#define IP_ZKW_KIND_VIDEO 0
#define IP_ZKW_KIND_AUDIO 1

#define IP_ZKW_OK 0
#define IP_ZKW_ERR_PORT (-1)        /* no such port, or a port number below 0 */
#define IP_ZKW_ERR_ARGUMENT (-2)    /* null data, bad length, unknown kind */
#define IP_ZKW_ERR_DESCRIPTION (-3) /* a description the library cannot play */
#define IP_ZKW_ERR_DECODE (-4)      /* kept for callers; decoding errors are counted, not returned */
#define IP_ZKW_ERR_TARGET (-5)      /* no such video target */
#define IP_ZKW_ERR_REFUSED (-6)     /* an address the loopback guard does not allow */

/* IP_ZKW_OpenRtsp flags */
#define IP_ZKW_RTSP_UDP 0x1   /* RTP over UDP instead of TCP interleaved (TCP under the loopback guard) */
#define IP_ZKW_RTSP_AUDIO 0x2 /* also the session's audio */

// Once at start-up, right after the network SDK's start.
int32_t IP_ZKW_Init();
// Opens (or opens again, after a new header) the video or audio of a port; `reserved` is 40.
int32_t IP_ZKW_OpenStream(int32_t port, const void* description, int32_t size, int32_t kind, int32_t reserved);
// Reads the RTSP stream at `url` into the port (created when it does not exist; a reader it had
// is replaced). IP_ZKW_ERR_REFUSED for a host the loopback guard does not allow.
int32_t IP_ZKW_OpenRtsp(int32_t port, const char* url, int32_t flags);
// Renders the port's pictures into the target (a vx::player::VideoTarget*).
int32_t IP_ZKW_Play(int32_t port, void* window);
// One video access unit; `field` is the frame information's first field (1: key frame).
int32_t IP_ZKW_InputVideoData(int32_t port, const void* data, int32_t length, int32_t field, uint32_t timestamp);
// One audio block.
int32_t IP_ZKW_InputAudioData(int32_t port, const void* data, int32_t length, uint32_t timestamp);
// Makes this port the one that is heard.
int32_t IP_ZKW_PlaySound(int32_t port);
// Silence until a port is named by IP_ZKW_PlaySound.
int32_t IP_ZKW_StopSound();
// Ends the port: returns when no call of the port runs any more. An RTSP reader is asked to
// stop and joined by the library's own thread.
int32_t IP_ZKW_Stop(int32_t port);
}
