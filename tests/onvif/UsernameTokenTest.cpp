// The WS-UsernameToken: the password digest against values computed independently
// (python3 hashlib: base64(sha1(nonce + created + password))), the header's parts, and the
// Created time on the device's clock.
#include "sdk/onvif/OnvifCrypto.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/SoapEnvelope.h"
#include "sdk/onvif/UsernameToken.h"

#include <gtest/gtest.h>

namespace vx::onvif {
namespace {

// Builds a 16-byte nonce holding the byte values 0 to 15 in order. The first byte is zero, so the
// nonce is appended byte by byte, because a C string literal would stop at the NUL.
std::string bytes0To15()
{
    std::string nonce;
    for (int i = 0; i < 16; ++i)
        nonce += static_cast<char>(i);
    return nonce;
}

// Each digest is base64 of SHA-1 over the nonce bytes, then the created text, then the password.
// The nonce enters as raw bytes, so the first case decodes its base64 nonce before hashing.
TEST(OnvifUsernameToken, PasswordDigestMatchesIndependentValues)
{
    const struct {
        std::string nonce;
        const char* created;
        const char* password;
        const char* digest;
    } cases[] = {
        // The worked example of the ONVIF programmer's guide.
        {*Base64Decode("LKcI3S/PgrHPNiW2alOIhk=="), "2010-09-16T07:50:45Z", "userpassword",
         "tuOSpGlFlIXsozq4HFNeeGeFLEI="},
        // Nonce bytes 00..0f, and a password with characters XML escapes (hashed raw, not escaped).
        {bytes0To15(), "2024-03-01T12:34:56Z", "Secr3t&<pw>", "ilVoSbq9vYH6bAvfuf48/8MlsSJ="},
    };
    // The created text is streamed on failure to tell the cases apart.
    for (const auto& item : cases)
        EXPECT_EQ(PasswordDigest(item.nonce, item.created, item.password), item.digest) << item.created;
}

TEST(OnvifUsernameToken, CryptoHelpersMatchKnownVectors)
{
    // SHA-1 of the three-byte string abc is compared with a fixed 20-byte digest.
    const Sha1Digest abc = Sha1("abc");
    const uint8_t expected[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                  0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_TRUE(std::equal(abc.begin(), abc.end(), expected));

    const struct {
        const char* plain;
        const char* encoded;
    } base64[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    // Each pair is checked both ways. One input byte encodes to two characters and ==, two bytes
    // to three and =, three bytes to four with no padding, and empty to empty.
    for (const auto& item : base64) {
        EXPECT_EQ(Base64Encode(item.plain), item.encoded);
        EXPECT_EQ(Base64Decode(item.encoded), std::optional<std::string>(item.plain));
    }
    // These are rejected: a length that is not a multiple of four, a character outside the
    // alphabet, and padding with no data.
    for (const char* bad : {"Zm9", "Zm9v!A==", "===="})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;

    // Two 16-byte random draws must differ; a chance match would have odds of 1 in 2^128.
    std::string first, second;
    ASSERT_TRUE(RandomBytes(16, first));
    ASSERT_TRUE(RandomBytes(16, second));
    EXPECT_EQ(first.size(), 16u);
    EXPECT_NE(first, second);
}

// A username and password holding <, > and & must survive building and parsing. SecurityHeaderXml
// has to escape them for ParseEnvelope to succeed and for the text to read back raw.
TEST(OnvifUsernameToken, HeaderCarriesTheTokenParts)
{
    const auto when = ToSystemTime({2024, 3, 1, 12, 34, 56});
    ASSERT_TRUE(when);
    const UsernameToken token = MakeUsernameToken({"oper<1>", "Secr3t&<pw>"}, bytes0To15(), *when);
    EXPECT_EQ(token.created, "2024-03-01T12:34:56Z");
    // This uses the same nonce, created text and password as the second digest case, so the token
    // must carry that same digest.
    EXPECT_EQ(token.passwordDigest, "ilVoSbq9vYH6bAvfuf48/8MlsSJ=");

    OnvifResult<ParsedEnvelope> envelope = ParseEnvelope(BuildEnvelope(SecurityHeaderXml(token), "<tds:X/>"));
    ASSERT_TRUE(envelope.ok()) << envelope.error.describe();
    const pugi::xml_node security = Child(envelope.value.header, ns::Security, "Security");
    ASSERT_TRUE(security);
    // The attribute is looked up by the literal name s:mustUnderstand, so this check depends on
    // the builder writing that prefix as s.
    EXPECT_STREQ(security.attribute("s:mustUnderstand").value(), "1");
    const pugi::xml_node usernameToken = Child(security, ns::Security, "UsernameToken");
    EXPECT_EQ(TrimmedText(Child(usernameToken, ns::Security, "Username")), "oper<1>");
    const pugi::xml_node password = Child(usernameToken, ns::Security, "Password");
    EXPECT_STREQ(password.attribute("Type").value(), ns::PasswordDigestType);
    EXPECT_EQ(TrimmedText(password), token.passwordDigest);
    const pugi::xml_node nonce = Child(usernameToken, ns::Security, "Nonce");
    EXPECT_STREQ(nonce.attribute("EncodingType").value(), ns::Base64EncodingType);
    // The nonce travels base64-encoded and decodes back to the original 16 bytes.
    EXPECT_EQ(Base64Decode(TrimmedText(nonce)), std::optional<std::string>(bytes0To15()));
    EXPECT_EQ(TrimmedText(Child(usernameToken, ns::SecurityUtility, "Created")), "2024-03-01T12:34:56Z");
}

// offset shifts the local clock by minus five hours to stand for the device's clock. before and
// after bracket both calls in that shifted time.
TEST(OnvifUsernameToken, FreshTokenUsesTheDeviceClockAndANewNonce)
{
    const Credentials credentials{"admin", "pw"};
    const auto offset = std::chrono::hours(-5);
    UsernameToken first, second;
    const auto before = std::chrono::system_clock::now() + offset;
    ASSERT_TRUE(MakeFreshUsernameToken(credentials, offset, first));
    ASSERT_TRUE(MakeFreshUsernameToken(credentials, offset, second));
    const auto after = std::chrono::system_clock::now() + offset;
    EXPECT_EQ(first.nonce.size(), 16u);
    // Each fresh token draws its own 16-byte nonce.
    EXPECT_NE(first.nonce, second.nonce);
    // Created lies between the device times before and after (whole seconds).
    EXPECT_GE(first.created, FormatXsDateTimeUtc(before - std::chrono::seconds(1)));
    EXPECT_LE(first.created, FormatXsDateTimeUtc(after));
    // The digest is recomputed from the token's own nonce and created text with the plain
    // password, which ties the three fields together.
    EXPECT_EQ(first.passwordDigest, PasswordDigest(first.nonce, first.created, "pw"));
}

TEST(OnvifUtcTime, ConvertsCalendarFieldsBothWays)
{
    // Valid cases are a leap day, the epoch itself, and the second after 2^31−1 seconds past the
    // epoch, beyond a signed 32-bit count. Invalid ones are a leap day in a common year, month 13
    // and hour 24.
    const struct {
        UtcDateTime utc;
        bool valid;
        const char* text;
    } cases[] = {
        {{2024, 2, 29, 23, 59, 59}, true, "2024-02-29T23:59:59Z"},
        {{1970, 1, 1, 0, 0, 0}, true, "1970-01-01T00:00:00Z"},
        {{2038, 1, 19, 3, 14, 8}, true, "2038-01-19T03:14:08Z"},
        {{2023, 2, 29, 0, 0, 0}, false, ""},
        {{2024, 13, 1, 0, 0, 0}, false, ""},
        {{2024, 1, 1, 24, 0, 0}, false, ""},
    };
    for (const auto& item : cases) {
        const auto time = ToSystemTime(item.utc);
        EXPECT_EQ(time.has_value(), item.valid) << item.utc.year << "-" << item.utc.month << "-" << item.utc.day;
        // An invalid case stops after the has_value check, since there is no time to format or
        // convert back.
        if (!time)
            continue;
        EXPECT_EQ(FormatXsDateTimeUtc(*time), item.text);
        EXPECT_EQ(ToUtcDateTime(*time), item.utc);
    }
}

} // namespace
} // namespace vx::onvif
