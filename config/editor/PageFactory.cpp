#include "config/editor/PageFactory.h"

#include "config/editor/CHardwareLightInputDlg.h"
#include "config/editor/CPlaceholderPage.h"
#include "config/editor/CSystemAccountDlg.h"
#include "config/editor/CSystemLanguageDlg.h"
#include "config/editor/CSystemMaintainDlg.h"
#include "config/editor/CSystemTimesetDlg.h"
#include "config/editor/CWarningMotionDlg.h"
#include "config/editor/EditorPages.h"

namespace vx::config::editor {
namespace {

template <typename Page>
CConfigPage* Make(int, PageContext context, QWidget* parent)
{
    return new Page(context, parent);
}

CConfigPage* Placeholder(int number, PageContext context, QWidget* parent)
{
    return new CPlaceholderPage(number, context, parent);
}

// One line per page, in page order.
constexpr PageFactoryLine kFactory[kPageCount] = {
    {0, &Placeholder},
    {1, &Placeholder},
    {2, &Placeholder},
    {3, &Placeholder},
    {4, &Placeholder},
    {5, &Placeholder},
    {6, &Placeholder},
    {7, &Placeholder},
    {8, &Placeholder},
    {9, &Placeholder},
    {10, &Placeholder},
    {11, &Placeholder},
    {12, &Placeholder},
    {13, &Placeholder},
    {14, &Placeholder},
    {15, &Make<CWarningMotionDlg>},
    {16, &Make<CSystemAccountDlg>},
    {17, &Make<CSystemTimesetDlg>},
    {18, &Make<CSystemMaintainDlg>},
    {19, &Make<CSystemLanguageDlg>},
    {20, &Make<CHardwareLightInputDlg>},
};

} // namespace

std::span<const PageFactoryLine> PageFactoryTable() { return kFactory; }

CConfigPage* CreatePage(int number, PageContext context, QWidget* parent)
{
    return kFactory[number].create(number, context, parent);
}

} // namespace vx::config::editor
