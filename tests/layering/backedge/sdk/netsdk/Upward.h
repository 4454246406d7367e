#include "platform/Clock.h"
#include "access/DeviceAccess.h"
