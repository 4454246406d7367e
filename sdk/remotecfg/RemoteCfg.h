#pragma once
/*
 * The remote-configuration library: shows a camera's own configuration pages inside a window
 * of the caller. It logs into the camera with the network SDK's engine (a session of its own,
 * so the caller's SDK callbacks never see it), reads the camera's settings with GetDVRConfig
 * and writes a changed page back with the matching set code. docs/remote.md describes the
 * pages and the exchange.
 *
 * Threads: every call comes from the Qt GUI thread of the caller. The login and the replies
 * are handled on the library's own threads; the pages change only on the GUI thread.
 *
 * Results: CFG_UC_Init returns a handle above 0, or a negative CFG_UC_ERR_* value. The other
 * calls return 0 or a negative CFG_UC_ERR_* value. No call throws.
 *
 * Environment (read at the first CFG_UC_Init, as the SDK reads it): VEXMUND_LAB (lab mode),
 * VEXMUND_NET_GUARD=loopback (nothing is sent outside 127.0.0.0/8), VEXMUND_TIME_SCALE.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CFG_UC_ERR_BAD_ARGUMENT (-1) /* a missing text, a bad address, port, language or parent */
#define CFG_UC_ERR_BAD_HANDLE (-2)   /* no such handle (never given, or released) */
#define CFG_UC_ERR_INTERNAL (-3)     /* the library could not start (SDK engine, memory) */

/* A rectangle in screen coordinates: left, top, right, bottom (right and bottom exclusive). */
typedef struct CFG_UC_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} CFG_UC_RECT;

/* Starts a remote configuration of the camera at ipAddress:port (texts in the system code
 * page) for the parent window (a QWidget*). language: "zh-cn" or "en-us" (any case). The pages
 * stay hidden until CFG_UC_ShowModelessDlg; the login runs in the background and its outcome
 * is shown on the pages. */
int CFG_UC_Init(const char* ipAddress, int32_t port, const char* userName, const char* password,
                const char* language, void* parentWindow);
/* Shows the pages in the rectangle (screen coordinates, placed inside the parent window); a
 * rectangle of four zeros hides them. */
int CFG_UC_ShowModelessDlg(int handle, CFG_UC_RECT rect);
/* Ends the camera's session and releases the handle and its pages. Returns when no thread of
 * the library works for the handle any more. */
int CFG_UC_UnInit(int handle);

#ifdef __cplusplus
static_assert(sizeof(CFG_UC_RECT) == 16);
static_assert(offsetof(CFG_UC_RECT, left) == 0);
static_assert(offsetof(CFG_UC_RECT, top) == 4);
static_assert(offsetof(CFG_UC_RECT, right) == 8);
static_assert(offsetof(CFG_UC_RECT, bottom) == 12);
}
#endif
