// The whole class library.
#pragma once

#include "mfc/afxmsg.h"
#include "mfc/app.h"
#include "mfc/collections.h"
#include "mfc/commctrl.h"
#include "mfc/controls.h"
#include "mfc/cstring.h"
#include "mfc/dialog.h"
#include "mfc/exceptions.h"
#include "mfc/file.h"
#include "mfc/filedialog.h"
#include "mfc/module.h"
#include "mfc/object.h"
#include "mfc/prompts.h"
#include "mfc/propsheet.h"
#include "mfc/wnd.h"
