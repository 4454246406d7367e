#include "discovery/DeviceTable.h"
