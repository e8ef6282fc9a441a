#pragma once

#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"

// The module's NPP_New, entered in the plugin function table by NP_Initialize. The module's
// exported entry points are declared in platform/npapi/npfunctions.h.
NPError NPPNew(NPMIMEType pluginType, NPP instance, uint16 mode, int16 argc, char* argn[],
               char* argv[], NPSavedData* saved);
