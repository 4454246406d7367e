/*
 * Reads each document the camera accepted back from it and compares the reply with the text that
 * was sent. The first document whose read goes unanswered or differs ends the run and decides the
 * result. An account document that names both a user and a password also has to pass a login made
 * with those credentials on a separate copy of the device record. That login's session is closed
 * again at once. The read code of each document comes from its code together with its root
 * element, so a section with two document roots is read back under the right code.
 */
#include "config/SectionReadBack.h"

#include "access/DeviceAccess.h"
#include "access/ReadBack.h"
#include "config/ConfigSections.h"
#include "config/DocumentCompare.h"
#include "sdk/netsdk/NetSdk.h"

#include <tinyxml.h>

#include <cstring>

namespace vx::config {
namespace {

using vx::access::Verification;

// A camera never hands a password back.
constexpr std::string_view kUnread[] = {"Password", "Passwd"};

// Matches the code BuildAccountDocument sends, so only the account section triggers the login
// check.
constexpr int AccountCode = 223;
// Bounds both the login request and, with 5 s added, the wait for it to settle.
constexpr uint32_t PasswordLoginWaitMs = 10000;

// The user and password an account document sets, when it names both.
bool AccountCredentials(std::string_view text, std::string& user, std::string& password)
{
    TiXmlDocument document;
    // Parse needs a null-terminated buffer, which a string_view does not promise.
    const std::string owned(text);
    document.Parse(owned.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* account = root ? root->FirstChildElement("Account") : nullptr;
    const char* name = account ? account->Attribute("Username") : nullptr;
    const char* secret = account ? account->Attribute("Password") : nullptr;
    // A missing root, Account child or either attribute leaves user and password untouched and
    // skips the login check.
    if (!name || !secret)
        return false;
    user = name;
    password = secret;
    return true;
}

// A login with the new password, on a copy of the record (the record keeps its own
// credentials); its session is closed again at once.
bool LogsInWith(const RunContext& run, const DevicePtr& device, const std::string& user, const std::string& password)
{
    // A fresh record, so the login never changes the credentials or session of the device being
    // configured.
    auto probe = std::make_shared<DeviceRecord>();
    {
        // Holding textLock while the search part is copied keeps a concurrent text write from
        // tearing the copy.
        std::lock_guard guard(device->textLock);
        std::memcpy(static_cast<SearchRecord*>(probe.get()), static_cast<const SearchRecord*>(device.get()),
                    sizeof(SearchRecord));
    }
    SetRecordText(*probe, probe->userName, user);
    SetRecordText(*probe, probe->password, password);
    vx::access::LoginService& logins = run.access.logins();
    const vx::access::LoginRequestPtr request =
        logins.login(probe, vx::access::LoginKind::Direct, PasswordLoginWaitMs);
    if (!request)
        return false;
    // A timeout or a stop request cancels the request and counts as a failed login.
    if (!logins.wait(request, vx::access::LoginService::Until::Settled, PasswordLoginWaitMs + 5000, run.stop)) {
        logins.cancel(request);
        return false;
    }
    const bool loggedIn = request->outcome.load() == vx::access::LoginRequest::LoggedIn;
    // A successful probe session is logged out at once; a handle of 0 or below has nothing to
    // close.
    if (const int handle = request->handle.load(); loggedIn && handle > 0)
        IP_NET_DVR_Logout(handle);
    return loggedIn;
}

} // namespace

// Takes the name after the first '<' up to whitespace, '/' or '>': "<PRODUCT_NAME/>" gives
// "PRODUCT_NAME", and a leading "<?xml" declaration gives "?xml".
std::string_view DocumentRoot(std::string_view text)
{
    const size_t open = text.find('<');
    if (open == std::string_view::npos)
        return {};
    const size_t end = text.find_first_of(" \t\r\n/>", open + 1);
    // With no terminator, the rest of the text after '<' is the name.
    return text.substr(open + 1, (end == std::string_view::npos ? text.size() : end) - open - 1);
}

int ReadCodeOf(const SectionDocument& document)
{
    const std::string_view root = DocumentRoot(document.text);
    // The first section with the document's code decides; a root other than that section's root
    // selects the code's second read.
    for (const ConfigSection& section : ConfigSections())
        if (section.code == document.code)
            return root == section.root ? vx::access::ReadCodeOf(document.code)
                                        : vx::access::SecondReadCodeOf(document.code);
    // A code that is in no section falls back to its plain read code.
    return vx::access::ReadCodeOf(document.code);
}

ReadBackResult ReadBackDocuments(const RunContext& run, const DevicePtr& device,
                                 std::span<const SectionDocument> written)
{
    ReadBackResult result;
    for (const SectionDocument& document : written) {
        // Each read uses the session the device holds right now and gives up on the run's stop
        // signal.
        const vx::access::ReadAnswer answer = run.access.readBacks().read(
            device->sessionHandle.load(), ReadCodeOf(document), vx::access::ReadBackWaitMs, run.stop);
        // An unusable reply stops at once, with no attribute named and later documents left
        // unread.
        if (!answer.usable())
            return {Verification::Unanswered, {}};
        // Attributes named in kUnread are left out of the comparison, because the camera never
        // returns them.
        if (std::optional<std::string> difference = FirstDifference(document.text, answer.text, kUnread))
            return {Verification::Differs, std::move(*difference)};
        std::string user, password;
        if (document.code == AccountCode && AccountCredentials(document.text, user, password) &&
            !LogsInWith(run, device, user, password))
            return {Verification::Differs, std::string(DocumentRoot(document.text)) + ".Account.Password"};
    }
    // Only an empty span gives NotRead; reaching this line otherwise means every document matched.
    result.verification = written.empty() ? Verification::NotRead : Verification::Verified;
    return result;
}

} // namespace vx::config
