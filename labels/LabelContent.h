#pragma once
// The texts of a printed label and the rules by which the label dialog's fields and boxes
// change them. Shared by the dialog's preview and the print job, so both show the same lines.

#include "labels/LabelDevice.h"

#include <QString>
#include <QStringList>

#include <array>

namespace vx::labels {

// Which lines the label shows. The serial-number and icon lines are kept for the label layout
// but no control sets them and nothing draws them.
struct LabelFlags {
    bool model = false;
    bool ip = false;
    bool cloudId = false;
    bool serialNumber = false;
    bool account = false;
    bool icons = false;
    bool appName = false;
};

// The camera's factory account, printed while the user field is empty.
inline constexpr const char* kDefaultLabelUser = "admin";
inline constexpr const char* kDefaultLabelPassword = "739105";
// Printed for a missing cloud ID or an empty password field.
inline constexpr const char* kMissingValue = "NULL";

class LabelContent final {
public:
    enum TextIndex {
        ModelText,
        IpText,
        CloudIdText,
        SerialNumberText,
        UserText,
        PasswordText,
        IconText1,
        IconText2,
        AppNameText,
        TextCount
    };

    explicit LabelContent(LabelDevice device);

    const QString& text(int index) const { return m_texts[static_cast<size_t>(index)]; }
    const LabelDevice& device() const { return m_device; }

    // Editing the model field.
    void setModel(const QString& field);
    // Ticking the IP box or editing its field: the field, or the camera's address when empty.
    void setIp(const QString& field);
    // Ticking the cloud-ID box.
    void takeCloudId();
    // Ticking the account box, or editing the user field: an empty user field restores the
    // factory account; otherwise the user and the password field ("NULL" when empty).
    void setAccount(const QString& userField, const QString& passwordField);
    // Editing the password field.
    void setPassword(const QString& field);

    // The lines the flags select, in label order: model, IP, cloud ID, account, app name.
    QStringList lines(const LabelFlags& flags) const;

private:
    LabelDevice m_device;
    std::array<QString, TextCount> m_texts;
};

}  // namespace vx::labels
