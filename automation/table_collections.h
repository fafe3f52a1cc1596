// The instances of the table-backed collection template that this part of
// the server builds: the application's RegenMethods, NamedColors, Filters
// and Properties (system variables) and the drawing's Properties (drawing
// variables), with their kept-child makers and the parameters of each.
#pragma once

#include "enumtbl.h"

namespace norvax {

extern const TableParams kRegenMethodsParams;
extern const TableParams kNamedColorsParams;
extern const TableParams kFiltersParams;
extern const TableParams kAppPropertiesParams;
extern const TableParams kDrawingPropertiesParams;

HRESULT MakeRegenMethods(ApplicationObject* owner, IUnknown** out);
HRESULT MakeNamedColors(ApplicationObject* owner, IUnknown** out);
HRESULT MakeFilters(ApplicationObject* owner, IUnknown** out);
HRESULT MakeAppProperties(ApplicationObject* owner, IUnknown** out);
HRESULT MakeDrawingProperties(DrawingObject* owner, IUnknown** out);

// Installs the makers above in the Application and Drawing objects' kept
// children tables (InstallObjectMakers calls it).
void InstallTableCollections();

}  // namespace norvax
