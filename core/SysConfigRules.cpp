/*
 * Keeps the system configuration dialog's rules apart from its widgets. It reads the number at the
 * start of the search-time text, caps that text while the user types, and decides what a save
 * does. A save sets the running search time first, then writes the typed text and the language
 * index to the ini file.
 */
#include "core/SysConfigRules.h"

#include "platform/PrivateProfile.h"
#include "resources/StringIds.h"

#include <limits>

namespace vx::core {

int LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), std::numeric_limits<int>::max());
    return static_cast<int>(negative ? -value : value);
}

QString FilterSearchTimeText(const QString& text)
{
    // A text whose leading number passes MaxSearchTime is replaced whole, trailing characters
    // included; a smaller one is kept exactly as typed.
    return LeadingNumber(text) > MaxSearchTime ? QStringLiteral("120") : text;
}

SysConfigSaveOutcome SaveSysConfig(const QString& editText, int languageIndex, const std::string& directory,
                                   IniSettings& settings)
{
    SysConfigSaveOutcome outcome;
    const int seconds = LeadingNumber(editText);
    // A text with no digits reads as 0 and is refused here, as are "4" and "-7".
    if (seconds <= 4) {
        outcome.messageId = ids::OutOfRange;
        outcome.editText = QStringLiteral("5");
        return outcome;
    }
    settings.setSearchTime(seconds);
    const std::string ini = IniPath(directory);
    // The language is written only if the search time was written, since && stops at the first
    // failure. Either failure reports SaveFailed, yet the dialog still accepts, because the
    // running search time has already changed.
    const bool written =
        platform::WritePrivateProfileStringA(IniSection, "SearchTime", editText.toStdString(), ini) &&
        platform::WritePrivateProfileStringA(IniSection, "Langue", std::to_string(languageIndex), ini);
    outcome.accepted = true;
    outcome.messageId = written ? ids::SaveSucceeded : ids::SaveFailed;
    outcome.editText = editText;
    return outcome;
}

} // namespace vx::core
