#include "discovery/DeviceTable.h"
#include "discovery/ui/CReportCtrl.h"
