/*
 * Checks after an upload that each camera stored the same file. It digests the local file (size
 * and zlib CRC-32), then polls the run until each started camera has confirmed, reads that
 * camera's stored-file description over its session, and compares the description's Size and CRC32
 * attributes with the digest. Each camera's outcome goes into the run's verifications, with the
 * differing item in run.differing and a status text on the camera's row. The run's devices, sends,
 * verifications and differing are indexed alike.
 */
#include "batch/UploadReadBack.h"

#include "access/DeviceAccess.h"
#include "access/ReadBack.h"
#include "access/ReadBackText.h"
#include "access/RowUpdatePoster.h"
#include "batch/FileUpload.h"
#include "platform/Clock.h"

#include <tinyxml.h>
#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vx::batch {
namespace {

// The pause between passes over cameras that have not yet confirmed their upload.
constexpr uint32_t ConfirmationPollMs = 200;

// Parses the whole text in `base`: null, empty, partly numeric ("12x") or overflowing text gives
// nothing.
std::optional<uint64_t> Number(const char* text, int base)
{
    if (!text || !*text)
        return std::nullopt;
    uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value, base);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<FileDigest> DigestOfFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    FileDigest digest;
    // crc32 with a null buffer returns zlib's starting value, and each block extends it, so the
    // result is the CRC of the whole file.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<unsigned char> block(1 << 16);
    size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
        crc = crc32(crc, block.data(), static_cast<uInt>(got));
        digest.size += got;
    }
    // A read error ends the loop just as end of file does, so ferror tells them apart; a partly
    // read file gives no digest.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    digest.crc32 = static_cast<uint32_t>(crc);
    return digest;
}

std::optional<std::string> StoredFileDifference(const std::string& replyText, const FileDigest& sent)
{
    TiXmlDocument document;
    document.Parse(replyText.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    if (!root || std::strcmp(root->Value(), "StoredFile") != 0)
        return std::string("document");
    // A missing or unparsable Size is nullopt, which never equals sent.size, so it counts as a
    // Size difference.
    if (Number(root->Attribute("Size"), 10) != sent.size)
        return std::string("StoredFile.Size");
    // CRC32 is read as bare hex such as "1A2B3C4D"; from_chars accepts no 0x prefix, so a prefixed
    // value counts as different.
    if (Number(root->Attribute("CRC32"), 16) != sent.crc32)
        return std::string("StoredFile.CRC32");
    return std::nullopt;
}

void ReadBackUploads(vx::access::DeviceAccess& access, UploadRun& run, uint32_t deadlineTick, std::stop_token stop)
{
    using vx::access::Verification;
    const std::optional<FileDigest> sent = DigestOfFile(run.path);
    if (!sent)
        return; // the file is gone: nothing to compare with, the confirmation stands alone
    const int code = run.audio ? vx::access::ReadStoredAudioFile : vx::access::ReadStoredConfigFile;
    // Marks the cameras already read, so that each is read at most once across the passes.
    std::vector<bool> read(run.devices.size(), false);
    for (;;) {
        bool waiting = false;
        for (size_t i = 0; i < run.devices.size(); ++i) {
            const DevicePtr& device = run.devices[i];
            if (read[i] || run.sends[i].load() != UploadSend::Started)
                continue;
            // A zero uploadOk means the camera has not confirmed yet, so this pass skips it and
            // the loop keeps polling.
            if (device->uploadOk.load() == 0) {
                waiting = true;
                continue;
            }
            // A read started now must end before the window's timer records the outcomes.
            if (static_cast<int32_t>(deadlineTick - vx::platform::GetTickCount()) <= 0)
                return;
            // Marked before the read, so a read that gets no reply is not tried again in a later
            // pass.
            read[i] = true;
            const vx::access::ReadAnswer answer =
                access.readBacks().read(device->sessionHandle.load(), code, vx::access::ReadBackWaitMs, stop);
            // A refusal is the camera's word that it holds no such file.
            std::optional<std::string> difference = answer.usable()  ? StoredFileDifference(answer.text, *sent)
                                                     : answer.refused ? std::optional<std::string>("StoredFile")
                                                                      : std::optional<std::string>(std::string());
            // The text first: the UI thread reads it only after it has seen the verification.
            if (difference)
                run.differing[i] = *difference;
            // No difference means verified, an empty text an unanswered read, and any other text
            // names the differing item.
            run.verifications[i].store(!difference ? Verification::Verified
                                       : difference->empty() ? Verification::Unanswered
                                                             : Verification::Differs);
            if (difference)
                access.rows().reportStatus(device, vx::access::ReadBackFailureText(*difference));
        }
        const uint32_t now = vx::platform::GetTickCount();
        // Ends when no camera is still waiting for confirmation, at the deadline, or on stop; the
        // signed difference of the tick counts keeps the deadline test right across the 32-bit
        // wraparound.
        if (!waiting || static_cast<int32_t>(deadlineTick - now) <= 0 || stop.stop_requested())
            return;
        if (!vx::platform::Sleep(ConfirmationPollMs, stop))
            return;
    }
}

} // namespace vx::batch
