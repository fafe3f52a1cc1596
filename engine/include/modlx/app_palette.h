// The application's colour palette, written by the host and read by the
// pickers and previews that paint colours on palette devices.  (Accessors
// of the application record, kept beside records.h.)
#pragma once

#include "gdi/gdi.h"
#include "modlx/api.h"

// The application's colour palette, selected into palette devices when
// colour swatches and previews are painted; null when the host set none.
MODLX_API HPALETTE MODLX_CALL AppGetPalette(const AppRecord* app);
// Stores the host's palette (the host keeps it and deletes it); returns the application.
MODLX_API AppRecord* MODLX_CALL AppSetPalette(AppRecord* app, HPALETTE palette);
