#pragma once

// Everything of the vandrell::ui toolkit in one include.
#include "toolkit/Animation.h"
#include "toolkit/Caret.h"
#include "toolkit/CodeEntry.h"
#include "toolkit/FocusGroup.h"
#include "toolkit/FocusRing.h"
#include "toolkit/HubButton.h"
#include "toolkit/IconButton.h"
#include "toolkit/Icons.h"
#include "toolkit/LookAndFeel.h"
#include "toolkit/ReadingOrder.h"
#include "toolkit/Segmented.h"
#include "toolkit/Spinner.h"
#include "toolkit/Switch.h"
#include "toolkit/TextInput.h"
#include "toolkit/TooltipWindow.h"
#include "toolkit/Theme.h"
