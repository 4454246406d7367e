// The device list view, offscreen: while a command runs only a click on a row's check box
// is consumed; a click on the address text still selects the row (the right-click commands
// act on the selected row).
#include "discovery/DeviceTable.h"
#include "discovery/ui/CReportCtrl.h"
#include "support/QtTestApp.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::discovery {
namespace {

class ReportCtrlTest : public ::testing::Test {
protected:
    // The view is a member, so the application must exist before the fixture does.
    static void SetUpTestSuite() { TestApp(); }

    void SetUp() override
    {
        for (int row = 0; row < 3; ++row)
            table.InsertRow(row, QStringLiteral("192.168.1.%1").arg(11 + row),
                            QStringLiteral("http://192.168.1.%1").arg(11 + row));
        list.setModel(&table);
        list.setBusyProbe([this] { return busy; });
        list.resize(900, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QRect checkBox(int row)
    {
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = list.visualRect(table.index(row, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    }
    // A point on the address text, well right of the check box.
    QPoint addressText(int row)
    {
        const QRect cell = list.visualRect(table.index(row, 0));
        return {checkBox(row).right() + (cell.right() - checkBox(row).right()) / 2, cell.center().y()};
    }
    void click(const QPoint& at) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at); }

    DeviceTable table;
    CReportCtrl list;
    bool busy = false;
};

} // namespace

TEST_F(ReportCtrlTest, DuringACommandTheAddressTextSelectsAndTheCheckBoxIsLocked)
{
    busy = true;
    for (int row : {2, 0, 1}) {
        click(addressText(row));
        EXPECT_EQ(list.firstSelectedRow(), row) << "a click on the address text selects the row";
        EXPECT_FALSE(table.IsTicked(row));
    }
    click(checkBox(2).center());
    EXPECT_FALSE(table.IsTicked(2)) << "the tick stays as it was while a command runs";
    EXPECT_EQ(list.firstSelectedRow(), 1) << "the consumed click changes nothing else";

    busy = false;
    click(checkBox(2).center());
    EXPECT_TRUE(table.IsTicked(2));
    click(addressText(0));
    EXPECT_EQ(list.firstSelectedRow(), 0);
    EXPECT_FALSE(table.IsTicked(0)) << "a click on the text never ticks";
}

} // namespace vx::discovery
