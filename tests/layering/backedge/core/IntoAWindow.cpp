#include "batch/BatchEngine.h"
#include "batch/ui/AddressButtons.h"
