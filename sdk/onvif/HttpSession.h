#pragma once
// HTTP to one device over libcurl. One easy handle per session, kept across requests so the
// connection stays open (keep-alive); requests on one session run one at a time (a mutex).
//
// Every transfer is bounded: a connect timeout, a total timeout (for a file upload a stall
// limit instead), and a reply size limit past which the transfer is aborted (ReplyTooLarge)
// without buffering the rest. Redirects are never followed (RedirectRefused). Proxies from the
// environment are never used. Under the loopback guard the URL and the resolved address of
// every socket are checked (HttpGuard.h). A stop token cancels a transfer within about a
// second (libcurl's progress callback interval) as Cancelled.
//
// When credentials are set and the device answers 401 with a Digest challenge, libcurl
// repeats the request with HTTP Digest authentication.

#include "sdk/onvif/Credentials.h"
#include "sdk/onvif/OnvifError.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vx::onvif {

constexpr size_t DefaultMaxHttpReplyBytes = 1024 * 1024;

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{15000};
    size_t maxReplyBytes = DefaultMaxHttpReplyBytes;
    // libcurl CONNECT_TO entries ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"): reach a device
    // under its own URL through another address. The guard checks the address connected to.
    std::vector<std::string> connectTo;
};

struct HttpReply {
    int status = 0;
    std::string body;
};

// Bytes sent so far and the file's size; called from the transfer's thread.
using UploadProgress = std::function<void(uint64_t sent, uint64_t total)>;

struct UploadOptions {
    std::string contentType = "application/octet-stream";
    // The upload is aborted when fewer than 1 byte/s moved for this long (Timeout); a large
    // firmware file over a slow link must not hit a total timeout.
    std::chrono::milliseconds stallTimeout{30000};
    UploadProgress progress;
};

class HttpSession {
public:
    explicit HttpSession(HttpOptions options = {});
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void setCredentials(Credentials credentials);
    const HttpOptions& options() const { return m_options; }

    // POSTs `body`. A reply with any status but 3xx is returned (the caller reads SOAP faults
    // from 400/500 replies); 3xx is RedirectRefused.
    OnvifResult<HttpReply> post(const std::string& url, std::string_view body, const std::string& contentType,
                                std::stop_token stop = {});
    // POSTs the file's bytes as the body (firmware upload), streaming it from disk.
    OnvifResult<HttpReply> postFile(const std::string& url, const std::string& path, const UploadOptions& upload,
                                    std::stop_token stop = {});

private:
    HttpOptions m_options;
    Credentials m_credentials;
    std::mutex m_mutex; // one transfer at a time on the handle
    void* m_handle = nullptr; // CURL*
};

} // namespace vx::onvif
