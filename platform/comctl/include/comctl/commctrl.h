// Every family of the common controls in one include.
#pragma once

#include "comctl/common.h"
#include "comctl/imagelist.h"
#include "comctl/listview.h"
#include "comctl/progress.h"
#include "comctl/statusbar.h"
#include "comctl/tab.h"
#include "comctl/toolbar.h"
#include "comctl/trackbar.h"
#include "comctl/treeview.h"
#include "comctl/updown.h"
