#pragma once
// List entries that need no translation: codec names, resolutions, rates and plain numbers.
// A page adds them before it binds the list, so that filling the list stores nothing.

#include <initializer_list>

class QComboBox;

namespace vx::config::editor {

void AddFixedEntries(QComboBox* combo, std::initializer_list<const char*> texts);
// The numbers first..last, one entry each ("0" to "15", "1" to "30").
void AddNumberEntries(QComboBox* combo, int first, int last);

} // namespace vx::config::editor
