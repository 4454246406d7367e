/*
 * Gives the unanswered text when no attribute is named, and otherwise the differs text, a colon
 * and the attribute name decoded as UTF-8.
 */
#include "access/ReadBackText.h"

#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::access {

QString ReadBackFailureText(std::string_view differingAttribute)
{
    if (differingAttribute.empty())
        return vx::res::LoadText(vx::ids::ReadBackUnanswered);
    return vx::res::LoadText(vx::ids::ReadBackDiffers) + QStringLiteral(": ") +
           QString::fromUtf8(differingAttribute.data(), static_cast<qsizetype>(differingAttribute.size()));
}

} // namespace vx::access
