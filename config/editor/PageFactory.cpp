/*
 * Maps each page number to a function that constructs that page's class with the given context and
 * parent. CreatePage indexes the table directly, so a line's position is its page number, and the
 * `number` stored in each line repeats it for callers of PageFactoryTable.
 */
#include "config/editor/PageFactory.h"

#include "config/editor/CHardwareLightInputDlg.h"
#include "config/editor/CMediaAudioCapture.h"
#include "config/editor/CMediaAudioCodeDlg.h"
#include "config/editor/CMediaCaptureDlg.h"
#include "config/editor/CMediaPrivacyCoverDlg.h"
#include "config/editor/CMediaScreenShotDlg.h"
#include "config/editor/CMediaTimetitleDlg.h"
#include "config/editor/CMediaVideoCodeDlg.h"
#include "config/editor/CNetwork28181Dlg.h"
#include "config/editor/CNetworkCloundDlg.h"
#include "config/editor/CNetworkEthernetDlg.h"
#include "config/editor/CNetworkFTPDlg.h"
#include "config/editor/CNetworkPPTPDlg.h"
#include "config/editor/CNetworkPlatformDlg.h"
#include "config/editor/CNetworkSmtpDlg.h"
#include "config/editor/CNetworkStreamDlg.h"
#include "config/editor/CSystemAccountDlg.h"
#include "config/editor/CSystemLanguageDlg.h"
#include "config/editor/CSystemMaintainDlg.h"
#include "config/editor/CSystemTimesetDlg.h"
#include "config/editor/CWarningMotionDlg.h"
#include "config/editor/EditorPages.h"

namespace vx::config::editor {
namespace {

// One instantiation per page class gives a plain function matching PageCreator. The number
// argument is unused because the class itself decides the page.
template <typename Page>
CConfigPage* Make(int, PageContext context, QWidget* parent)
{
    return new Page(context, parent);
}

// One line per page, in page order.
constexpr PageFactoryLine kFactory[kPageCount] = {
    {0, &Make<CNetworkEthernetDlg>},
    {1, &Make<CNetworkCloundDlg>},
    {2, &Make<CNetworkFTPDlg>},
    {3, &Make<CNetworkSmtpDlg>},
    {4, &Make<CNetworkStreamDlg>},
    {5, &Make<CNetworkPlatformDlg>},
    {6, &Make<CNetworkPPTPDlg>},
    {7, &Make<CNetwork28181Dlg>},
    {8, &Make<CMediaCaptureDlg>},
    {9, &Make<CMediaTimetitleDlg>},
    {10, &Make<CMediaVideoCodeDlg>},
    {11, &Make<CMediaAudioCodeDlg>},
    {12, &Make<CMediaScreenShotDlg>},
    {13, &Make<CMediaAudioCapture>},
    {14, &Make<CMediaPrivacyCoverDlg>},
    {15, &Make<CWarningMotionDlg>},
    {16, &Make<CSystemAccountDlg>},
    {17, &Make<CSystemTimesetDlg>},
    {18, &Make<CSystemMaintainDlg>},
    {19, &Make<CSystemLanguageDlg>},
    {20, &Make<CHardwareLightInputDlg>},
};

} // namespace

// The span covers all kPageCount lines, in page order.
std::span<const PageFactoryLine> PageFactoryTable() { return kFactory; }

CConfigPage* CreatePage(int number, PageContext context, QWidget* parent)
{
    // `number` is used directly as the array index, so it must be from 0 to kPageCount - 1.
    return kFactory[number].create(number, context, parent);
}

} // namespace vx::config::editor
