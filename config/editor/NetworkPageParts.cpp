#include "config/editor/NetworkPageParts.h"

#include <QLineEdit>
#include <QStringList>
#include <QValidator>

namespace vx::config::editor::network {
namespace {

// Accepts "a.b.c.d" with four numbers of 0-255, lets every prefix of such an address through
// while it is typed, and refuses the rest.
class DottedAddressValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        const QStringList parts = input.split(QLatin1Char('.'));
        if (parts.size() > 4)
            return Invalid;
        bool complete = parts.size() == 4;
        for (const QString& part : parts) {
            if (part.isEmpty()) {
                complete = false;
                continue;
            }
            if (part.size() > 3)
                return Invalid;
            for (QChar c : part)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return Invalid;
            if (part.toInt() > 255)
                return Invalid;
        }
        return complete ? Acceptable : Intermediate;
    }
};

} // namespace

QLineEdit* CreateAddressBox()
{
    auto* edit = new QLineEdit;
    edit->setValidator(new DottedAddressValidator(edit));
    return edit;
}

} // namespace vx::config::editor::network
