/*
 * Maps each Question to its text in the active string table, and every question shares the
 * application title. A value outside the switch gives an empty text.
 */
#include "resources/QuestionTexts.h"

#include "resources/StringIds.h"
#include "resources/StringTables.h"

namespace vx::res {

QString QuestionText(vx::platform::Question question)
{
    switch (question) {
    case vx::platform::Question::SelectAllDevices:
        return LoadText(ids::SelectAllQuestion);
    case vx::platform::Question::AddressChangeTimeout:
        return LoadText(ids::AddressChangeTimeout);
    }
    return {};
}

QString QuestionTitle(vx::platform::Question) { return LoadText(ids::AppTitle); }

} // namespace vx::res
