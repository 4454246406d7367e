/*
 * Runs POST requests for a session over one reused libcurl easy handle. post and postFile fill a
 * Transfer on their own stack, take the session mutex and call withDigestOnChallenge, which runs
 * performTransfer without authentication and, on a 401 with credentials set, again with Digest.
 * performTransfer checks the URL, resets and configures the handle, points every callback at the
 * Transfer and performs the request. The callbacks record why they aborted in the Transfer's
 * flags, and errorFromCurl reads those flags to turn a libcurl code into an OnvifStatus. The
 * Transfer must outlive curl_easy_perform.
 */
#include "sdk/onvif/HttpSession.h"

#include "sdk/onvif/HttpGuard.h"

#include <curl/curl.h>

#include <cstdio>
#include <sys/stat.h>

namespace vx::onvif {
namespace {

// What the callbacks of one transfer share with performTransfer().
struct Transfer {
    // Request body: in memory or a file.
    std::string_view memoryBody;
    // When set, the body is streamed from this file and memoryBody is ignored; postFile opens and
    // closes it.
    std::FILE* file = nullptr;
    uint64_t fileSize = 0;
    std::string contentType;
    // Set only by postFile; performTransfer reads stallTimeout through it whenever file is set.
    const UploadOptions* upload = nullptr;
    std::stop_token stop;
    // Reply.
    std::string body;
    size_t maxReplyBytes = 0;
    // Set by onReplyBytes so errorFromCurl can tell a size abort from any other write error.
    bool replyTooLarge = false;
    // Set by onOpenSocket so a failed connect is reported as GuardRefused instead of
    // ConnectFailed.
    bool guardRefusedSocket = false;
};

// curl_global_init must run before the first easy handle; call_once makes it one call for all
// sessions, even when they are built on several threads.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t onReplyBytes(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    // A reply exactly at the limit is kept. With the 1 MiB default (1,048,576), 1,048,000 bytes
    // held plus a 1,000-byte chunk gives 1,049,000 and aborts.
    if (transfer.body.size() + bytes > transfer.maxReplyBytes) {
        transfer.replyTooLarge = true;
        return CURL_WRITEFUNC_ERROR; // aborts the transfer: nothing past the limit is kept
    }
    transfer.body.append(data, bytes);
    return bytes;
}

size_t onFileBytes(char* buffer, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    // fread also returns 0 at end of file, which tells libcurl the body is complete; only ferror
    // marks a failed read.
    const size_t read = std::fread(buffer, 1, size * count, transfer.file);
    if (read == 0 && std::ferror(transfer.file))
        return CURL_READFUNC_ABORT;
    return read;
}

// libcurl rewinds the body when it repeats a request (the Digest challenge's second round).
int onFileSeek(void* context, curl_off_t offset, int origin)
{
    auto& transfer = *static_cast<Transfer*>(context);
    return std::fseek(transfer.file, static_cast<long>(offset), origin) == 0 ? CURL_SEEKFUNC_OK
                                                                             : CURL_SEEKFUNC_FAIL;
}

int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto& transfer = *static_cast<Transfer*>(context);
    // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which errorFromCurl
    // reports as Cancelled.
    if (transfer.stop.stop_requested())
        return 1;
    // The total passed is the file's size from stat; for an in-memory post upload is null and no
    // progress is reported.
    if (transfer.upload && transfer.upload->progress)
        transfer.upload->progress(static_cast<uint64_t>(sent), transfer.fileSize);
    return 0;
}

curl_socket_t onOpenSocket(void* context, curlsocktype, curl_sockaddr* address)
{
    auto& transfer = *static_cast<Transfer*>(context);
    // Returning CURL_SOCKET_BAD makes libcurl fail the connect, which surfaces as
    // CURLE_COULDNT_CONNECT.
    if (!SocketAddressAllowed(&address->addr, address->addrlen)) {
        transfer.guardRefusedSocket = true;
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by child processes started later.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

OnvifError errorFromCurl(CURLcode code, const Transfer& transfer, const char* detail)
{
    // The error buffer's text is preferred because it is usually more specific than the generic
    // text for the code.
    const std::string text = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return MakeError(OnvifStatus::Timeout, text);
    case CURLE_ABORTED_BY_CALLBACK: return MakeError(OnvifStatus::Cancelled, "cancelled");
    // Raised when the declared reply length exceeds CURLOPT_MAXFILESIZE_LARGE; a reply streaming
    // past the limit ends as CURLE_WRITE_ERROR instead, and both become ReplyTooLarge.
    case CURLE_FILESIZE_EXCEEDED:
        return MakeError(OnvifStatus::ReplyTooLarge,
                         "reply larger than " + std::to_string(transfer.maxReplyBytes) + " bytes");
    case CURLE_WRITE_ERROR:
        if (transfer.replyTooLarge)
            return MakeError(OnvifStatus::ReplyTooLarge,
                             "reply larger than " + std::to_string(transfer.maxReplyBytes) + " bytes");
        return MakeError(OnvifStatus::TransportError, text);
    case CURLE_COULDNT_CONNECT:
        if (transfer.guardRefusedSocket)
            return MakeError(OnvifStatus::GuardRefused, "the loopback guard refused the resolved address");
        return MakeError(OnvifStatus::ConnectFailed, text);
    case CURLE_COULDNT_RESOLVE_HOST: return MakeError(OnvifStatus::ConnectFailed, text);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return MakeError(OnvifStatus::InvalidArgument, text);
    default: return MakeError(OnvifStatus::TransportError, text);
    }
}

// Frees the header list on scope exit, after curl_easy_perform has returned, since libcurl reads
// the list during the transfer.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const std::string& header) { list = curl_slist_append(list, header.c_str()); }
};

OnvifResult<HttpReply> performTransfer(CURL* curl, const HttpOptions& options, const Credentials& credentials,
                                       const std::string& url, Transfer& transfer)
{
    OnvifResult<HttpReply> result;
    // The guard check and the stop check come before the handle is touched, so a refused or
    // cancelled request leaves the connection as it was.
    result.error = CheckUrlAllowed(url);
    if (!result.ok())
        return result;
    if (transfer.stop.stop_requested()) {
        result.error = MakeError(OnvifStatus::Cancelled, "cancelled");
        return result;
    }
    if (!curl) {
        result.error = MakeError(OnvifStatus::TransportError, "libcurl could not make a handle");
        return result;
    }
    // Reset drops the last request's options but keeps the open connection for keep-alive.
    curl_easy_reset(curl);
    // libcurl writes its message here during the transfer, so the buffer must live until
    // errorFromCurl has read it.
    char errorText[CURL_ERROR_SIZE] = {};
    transfer.maxReplyBytes = options.maxReplyBytes;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed; a 3xx reply comes back and is turned into RedirectRefused below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy string makes libcurl ignore any proxy set in the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onReplyBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxReplyBytes));
    // Enables the progress callback, the only place the stop token is polled during a transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl uses this list during the transfer, so it is freed only after curl_easy_perform
    // returns.
    curl_slist* connectTo = nullptr;
    for (const std::string& entry : options.connectTo)
        connectTo = curl_slist_append(connectTo, entry.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    // Digest only once the device has asked for it (see withDigestOnChallenge): with Digest set
    // up front libcurl first sends the POST with an empty body to fetch a challenge, which a
    // device that wants no HTTP authentication refuses as a malformed SOAP request.
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(credentials.empty() ? CURLAUTH_NONE : CURLAUTH_DIGEST));
    curl_easy_setopt(curl, CURLOPT_USERNAME, credentials.empty() ? nullptr : credentials.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials.empty() ? nullptr : credentials.password.c_str());

    HeaderList headers;
    headers.add("Content-Type: " + transfer.contentType);
    headers.add("Expect:"); // no 100-continue round trip; devices answer the body directly
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    if (transfer.file) {
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, onFileBytes);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, onFileSeek);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.fileSize));
        // The stall limit is in whole seconds with at least 1: 30000 ms gives 30 s, while 500 ms
        // truncates to 0 and is raised to 1.
        const long stallSeconds = static_cast<long>(
            std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(transfer.upload->stallTimeout).count()));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    } else {
        // libcurl does not copy POSTFIELDS, so the caller's body must stay valid until
        // curl_easy_perform returns; the explicit size also covers a view with no terminating NUL.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer.memoryBody.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.memoryBody.size()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(connectTo);
    long status = 0;
    // The status is read even on failure, so the error carries any status the device sent, or 0.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        result.error = errorFromCurl(code, transfer, errorText);
        result.error.httpStatus = static_cast<int>(status);
        return result;
    }
    result.value.status = static_cast<int>(status);
    // This check works only because FOLLOWLOCATION is off; the redirect's body is dropped.
    if (status >= 300 && status < 400) {
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        result.error = MakeError(OnvifStatus::RedirectRefused,
                                 std::string("device redirects to ") + (location ? location : "(no location)"),
                                 static_cast<int>(status));
        return result;
    }
    result.value.body = std::move(transfer.body);
    return result;
}

// The transfer without HTTP authentication, and again with Digest when the device answered 401
// and credentials are there (the body is sent again: a file is rewound first).
OnvifResult<HttpReply> withDigestOnChallenge(CURL* curl, const HttpOptions& options, const Credentials& credentials,
                                             const std::string& url, Transfer& transfer)
{
    OnvifResult<HttpReply> result = performTransfer(curl, options, Credentials{}, url, transfer);
    // Only a successful 401 reply with credentials set leads to a second round; every other result
    // is final.
    if (!result.ok() || result.value.status != 401 || credentials.empty())
        return result;
    // The 401 reply's body and flag are cleared so the second round's reply is not appended to it
    // or misreported.
    transfer.body.clear();
    transfer.replyTooLarge = false;
    // When the file cannot be rewound, the 401 reply is returned as it is.
    if (transfer.file && std::fseek(transfer.file, 0, SEEK_SET) != 0)
        return result;
    return performTransfer(curl, options, credentials, url, transfer);
}

} // namespace

HttpSession::HttpSession(HttpOptions options)
    : m_options(std::move(options))
{
    initCurlOnce();
    // m_handle stays null when curl_easy_init fails; performTransfer then reports TransportError.
    m_handle = curl_easy_init();
}

HttpSession::~HttpSession()
{
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

void HttpSession::setCredentials(Credentials credentials)
{
    // The lock keeps a change of credentials from landing in the middle of a transfer that is
    // reading them.
    std::lock_guard lock(m_mutex);
    m_credentials = std::move(credentials);
}

OnvifResult<HttpReply> HttpSession::post(const std::string& url, std::string_view body,
                                         const std::string& contentType, std::stop_token stop)
{
    Transfer transfer;
    transfer.memoryBody = body;
    transfer.contentType = contentType;
    transfer.stop = std::move(stop);
    // Only the handle, options and credentials need the lock; the Transfer is local to this call.
    std::lock_guard lock(m_mutex);
    return withDigestOnChallenge(static_cast<CURL*>(m_handle), m_options, m_credentials, url, transfer);
}

OnvifResult<HttpReply> HttpSession::postFile(const std::string& url, const std::string& path,
                                             const UploadOptions& upload, std::stop_token stop)
{
    OnvifResult<HttpReply> result;
    struct stat info{};
    // Directories and missing paths are refused before opening; st_size becomes the Content-Length
    // and the progress total.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = MakeError(OnvifStatus::InvalidArgument, "no regular file: " + path);
        return result;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        result.error = MakeError(OnvifStatus::InvalidArgument, "cannot open " + path);
        return result;
    }
    Transfer transfer;
    transfer.file = file;
    transfer.fileSize = static_cast<uint64_t>(info.st_size);
    transfer.contentType = upload.contentType;
    transfer.upload = &upload;
    transfer.stop = std::move(stop);
    {
        std::lock_guard lock(m_mutex);
        result = withDigestOnChallenge(static_cast<CURL*>(m_handle), m_options, m_credentials, url, transfer);
    }
    // The file is closed only after both rounds of withDigestOnChallenge are done and the lock is
    // released.
    std::fclose(file);
    return result;
}

} // namespace vx::onvif
