#pragma once
// One text of a string table, as the built-in table and the English module store it.
// Plain C layout: the English module hands its table across a C boundary.

#include <cstddef>
#include <cstdint>

extern "C" {

struct VxStringEntry {
    uint32_t id;
    const char* utf8;
};

// The one symbol an English module exports: its table and the number of entries.
typedef const VxStringEntry* (*VxStringTableFunction)(size_t* count);
}

#define VX_STRING_TABLE_SYMBOL "vx_string_table"
