#pragma once
// Page 17 "时钟设置": how the camera keeps its clock (NTP, manual, cloud), the time zone, the
// manual time, the NTP server and daylight saving. The update mode decides which rows show;
// the rows that remain follow each other, the daylight-saving rows after them.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CSystemTimesetDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 17;
    static constexpr int ResourceId = 146;
    static constexpr int kInitialTimeZone = 20;  // GMT+08:00
    static constexpr int kZoneDropDownWidth = 330;
    enum : int {
        Frame = 10, ModeLabel, Mode, ZoneLabel, Zone,
        TimeLabel, DeviceTime, SetTime,
        NtpServerLabel, NtpServer, NtpPortLabel, NtpPort, RefreshLabel, Refresh, RefreshUnit,
        DstLabel, Dst,
        DstStartLabel, StartMonth, StartWeek, StartWeekday, StartTime,
        DstEndLabel, EndMonth, EndWeek, EndWeekday, EndTime,
        DeltaLabel, Delta,
    };

    CSystemTimesetDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;

private:
    void arrangeRows();
    void enableDaylightSaving();
};

} // namespace vx::config::editor
