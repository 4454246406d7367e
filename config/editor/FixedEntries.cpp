/*
 * Appends fixed UTF-8 texts, or a run of decimal numbers, to a list in the given order.
 */
#include "config/editor/FixedEntries.h"

#include <QComboBox>

namespace vx::config::editor {

void AddFixedEntries(QComboBox* combo, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        combo->addItem(QString::fromUtf8(text));
}

void AddNumberEntries(QComboBox* combo, int first, int last)
{
    // When first is greater than last, nothing is added.
    for (int number = first; number <= last; ++number)
        combo->addItem(QString::number(number));
}

} // namespace vx::config::editor
