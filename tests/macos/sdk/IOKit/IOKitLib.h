#pragma once
// Stands in for the SDK header of this name in the syntax check; see ../AppleInterfaces.h.
#include "../AppleInterfaces.h"
