/*
 * Builds the WS-Security UsernameToken: a 16-byte random nonce, a Created time from the local
 * clock shifted by the device's offset, and the digest Base64(SHA-1(nonce + created + password))
 * over the raw nonce bytes. SecurityHeaderXml then writes the token and sends the nonce
 * Base64-encoded.
 */
#include "sdk/onvif/UsernameToken.h"

#include "sdk/onvif/OnvifCrypto.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlEscape.h"

namespace vx::onvif {
namespace {

constexpr size_t NonceBytes = 16;

} // namespace

std::string PasswordDigest(std::string_view nonce, std::string_view created, std::string_view password)
{
    std::string material;
    material.reserve(nonce.size() + created.size() + password.size());
    material.append(nonce).append(created).append(password);
    // The 20-byte digest Base64-encodes to 28 characters.
    const Sha1Digest digest = Sha1(material);
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

UsernameToken MakeUsernameToken(const Credentials& credentials, std::string nonce, SystemTime deviceNow)
{
    UsernameToken token;
    token.user = credentials.user;
    token.nonce = std::move(nonce);
    token.created = FormatXsDateTimeUtc(deviceNow);
    token.passwordDigest = PasswordDigest(token.nonce, token.created, credentials.password);
    return token;
}

bool MakeFreshUsernameToken(const Credentials& credentials, std::chrono::seconds clockOffset, UsernameToken& out)
{
    std::string nonce;
    if (!RandomBytes(NonceBytes, nonce))
        return false;
    // The offset is device minus local, so for a device running 90 s ahead, Created is 90 s after
    // local now.
    out = MakeUsernameToken(credentials, std::move(nonce), std::chrono::system_clock::now() + clockOffset);
    return true;
}

std::string SecurityHeaderXml(const UsernameToken& token)
{
    std::string xml;
    // The s prefix on mustUnderstand is not declared here; it relies on the enclosing envelope,
    // and BuildEnvelope declares it.
    xml += "<wsse:Security s:mustUnderstand=\"1\" xmlns:wsse=\"";
    xml += ns::Security;
    xml += "\" xmlns:wsu=\"";
    xml += ns::SecurityUtility;
    xml += "\"><wsse:UsernameToken><wsse:Username>" + XmlEscape(token.user) + "</wsse:Username>";
    xml += "<wsse:Password Type=\"";
    xml += ns::PasswordDigestType;
    xml += "\">" + token.passwordDigest + "</wsse:Password>";
    xml += "<wsse:Nonce EncodingType=\"";
    xml += ns::Base64EncodingType;
    xml += "\">" + Base64Encode(token.nonce) + "</wsse:Nonce>";
    xml += "<wsu:Created>" + token.created + "</wsu:Created></wsse:UsernameToken></wsse:Security>";
    return xml;
}

} // namespace vx::onvif
