#include "tests/support/Headless.h"
