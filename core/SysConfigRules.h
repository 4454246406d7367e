#pragma once
// The rules of the system configuration dialog, apart from its widgets so that they are
// tested headless: the edit filter while typing and the "保存" outcome.

#include "core/IniSettings.h"

#include <QString>

#include <cstdint>
#include <string>

namespace vx::core {

// The number at the start of a text, as the Windows text-to-integer call reads it
// (leading blanks, optional sign, digits; no digits → 0).
int LeadingNumber(const QString& text);

// While the user types: a number above 120 becomes the text "120"; otherwise unchanged.
QString FilterSearchTimeText(const QString& text);

struct SysConfigSaveOutcome {
    bool accepted = false;   // the dialog hides
    uint32_t messageId = 0;  // the message box text
    QString editText;        // the edit box afterwards
};

// "保存": a number above 4 becomes the running search time and is written (as typed) with
// the language index; otherwise "超出范围！", the edit box shows "5" and nothing is written.
// A failed write is reported as "保存失败" rather than as success.
SysConfigSaveOutcome SaveSysConfig(const QString& editText, int languageIndex, const std::string& directory,
                                   IniSettings& settings);

} // namespace vx::core
