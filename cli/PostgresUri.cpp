#include "cli/PostgresUri.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vx::cli {
namespace {

constexpr std::string_view Prefixes[] = {"postgresql://", "postgres://"};
constexpr std::string_view Mask = "***";

size_t PrefixLength(std::string_view uri)
{
    for (const std::string_view prefix : Prefixes)
        if (uri.starts_with(prefix))
            return prefix.size();
    return 0;
}

// Where the passwords are, as [begin, end) offsets into the URI. Where libpq would read the
// URI otherwise than its writer meant, as much is masked as either reading makes a password,
// so a malformed URI shows no more than a well-formed one:
// - The userinfo ends as libpq ends it, at the first '@' before any '/'; or at the last '@'
//   before the parameters, for a '/' left unencoded in the password.
// - The parameters are everything after the first '?'; a password= there is masked up to the
//   next '&'.
std::vector<std::pair<size_t, size_t>> PasswordSpans(std::string_view uri)
{
    std::vector<std::pair<size_t, size_t>> spans;
    const size_t start = PrefixLength(uri);
    const size_t query = uri.find('?', start);
    size_t userEnd = uri.find_first_of("@/", start);
    if (userEnd != std::string_view::npos && uri[userEnd] != '@')
        userEnd = std::string_view::npos;
    const size_t lastAt = uri.substr(0, query).rfind('@');
    if (lastAt != std::string_view::npos && lastAt >= start && (userEnd == std::string_view::npos || lastAt > userEnd))
        userEnd = lastAt;
    const size_t colon = uri.find(':', start);
    if (userEnd != std::string_view::npos && colon < userEnd)
        spans.emplace_back(colon + 1, userEnd);
    for (size_t key = query; key != std::string_view::npos && key < uri.size();) {
        const size_t begin = key + 1;
        const size_t end = std::min(uri.find('&', begin), uri.size());
        constexpr std::string_view Password = "password=";
        if (uri.substr(begin, end - begin).starts_with(Password))
            spans.emplace_back(begin + Password.size(), end);
        key = end;
    }
    return spans;
}

// The spans in order and apart: a '?' inside the userinfo's password starts what looks like
// the parameters, and the two spans may overlap.
std::vector<std::pair<size_t, size_t>> Merged(std::vector<std::pair<size_t, size_t>> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX decoded, as libpq decodes it; a malformed escape stays as written.
std::string PercentDecoded(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void ReplaceAll(std::string& text, std::string_view secret)
{
    if (secret.empty())
        return;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + Mask.size()))
        text.replace(at, secret.size(), Mask);
}

} // namespace

bool IsPostgresRecord(std::string_view path) { return PrefixLength(path) > 0; }

std::string ShownPostgresUri(std::string_view uri)
{
    std::string shown(uri);
    const auto spans = Merged(PasswordSpans(uri));
    // From the end, so the earlier offsets still hold.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        shown.replace(span->first, span->second - span->first, Mask);
    return shown;
}

std::string WithoutPasswords(std::string message, std::string_view uri)
{
    std::vector<std::string> secrets;
    for (const auto& [begin, end] : PasswordSpans(uri)) {
        secrets.emplace_back(uri.substr(begin, end - begin));
        secrets.push_back(PercentDecoded(secrets.back()));
    }
    // The longest first: a password that holds another is masked whole.
    std::sort(secrets.begin(), secrets.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& secret : secrets)
        ReplaceAll(message, secret);
    return message;
}

} // namespace vx::cli
