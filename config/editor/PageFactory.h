#pragma once
// Which class builds each page: one line per page number in PageFactory.cpp. A page number
// without a page class gets the placeholder page.

#include "config/editor/CConfigPage.h"

#include <span>

namespace vx::config::editor {

using PageCreator = CConfigPage* (*)(int number, PageContext context, QWidget* parent);

struct PageFactoryLine {
    int number;
    PageCreator create;
};

std::span<const PageFactoryLine> PageFactoryTable();

// The page of that number (0..20), a child of `parent`.
CConfigPage* CreatePage(int number, PageContext context, QWidget* parent);

} // namespace vx::config::editor
