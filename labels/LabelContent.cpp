/*
 * Keeps a label's texts in one array indexed by TextIndex: the constructor fills captions and the
 * factory account, the setters replace single entries as dialog controls change, and lines() joins
 * the selected entries in label order. Device values are converted from the ANSI code page, and
 * OrMissing turns an empty value into "NULL".
 */
#include "labels/LabelContent.h"

#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::labels {
namespace {

using res::LoadText;

QString FromAnsi(const std::string& text)
{
    return QString::fromStdU16String(platform::AnsiToWide(text));
}

QString OrMissing(const QString& text)
{
    return text.isEmpty() ? QString::fromLatin1(kMissingValue) : text;
}

}  // namespace

LabelContent::LabelContent(LabelDevice device) : m_device(std::move(device))
{
    // Until a setter adds a value, the model, IP and cloud-ID entries hold their captions alone.
    m_texts[ModelText] = LoadText(ids::LabelModelPrefix);
    m_texts[IpText] = LoadText(ids::LabelIpPrefix);
    m_texts[CloudIdText] = LoadText(ids::CloudIdCaption);
    m_texts[SerialNumberText] = LoadText(ids::LabelSerialPrefix);
    m_texts[UserText] = QString::fromLatin1(kDefaultLabelUser);
    m_texts[PasswordText] = QString::fromLatin1(kDefaultLabelPassword);
    m_texts[AppNameText] = LoadText(ids::LabelAppName);
}

void LabelContent::setModel(const QString& field)
{
    m_texts[ModelText] = LoadText(ids::LabelModelPrefix) + field;
}

void LabelContent::setIp(const QString& field)
{
    // An empty field falls back to the device's address, so ticking the box without editing prints
    // the camera's IP.
    m_texts[IpText] = LoadText(ids::LabelIpPrefix) + (field.isEmpty() ? FromAnsi(m_device.ipAddress) : field);
}

void LabelContent::takeCloudId()
{
    m_texts[CloudIdText] = LoadText(ids::CloudIdCaption) + OrMissing(FromAnsi(m_device.cloudId));
}

void LabelContent::setAccount(const QString& userField, const QString& passwordField)
{
    if (userField.isEmpty()) {
        m_texts[UserText] = QString::fromLatin1(kDefaultLabelUser);
        m_texts[PasswordText] = QString::fromLatin1(kDefaultLabelPassword);
        return;
    }
    m_texts[UserText] = userField;
    m_texts[PasswordText] = OrMissing(passwordField);
}

void LabelContent::setPassword(const QString& field)
{
    m_texts[PasswordText] = OrMissing(field);
}

QStringList LabelContent::lines(const LabelFlags& flags) const
{
    QStringList lines;
    if (flags.model)
        lines << m_texts[ModelText];
    if (flags.ip)
        lines << m_texts[IpText];
    if (flags.cloudId)
        lines << m_texts[CloudIdText];
    // User and password share one line after the account caption, separated by a space; the
    // serial-number and icon entries are never output.
    if (flags.account)
        lines << LoadText(ids::LabelAccountPrefix) + m_texts[UserText] + QLatin1Char(' ') + m_texts[PasswordText];
    if (flags.appName)
        lines << m_texts[AppNameText];
    return lines;
}

}  // namespace vx::labels
