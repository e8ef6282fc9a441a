#pragma once

#include <glib.h>

#include <functional>

#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"
#include "platform/npapi/npruntime.h"

namespace PageHost {

// The parts of the browser side of NPAPI that need no page: identifiers, memory, objects and
// variants, and the plugin thread's queue. The plugin thread is the web process main thread.
namespace NPRuntime {

// Interned for the life of the process, as browsers do. Integer and string identifiers are
// distinct ("12" and 12 are not the same).
NPIdentifier stringIdentifier(char const* name);
NPIdentifier intIdentifier(int32_t value);
bool isStringIdentifier(NPIdentifier identifier);
// The name of a string identifier, or the decimal text of an integer one.
char const* identifierText(NPIdentifier identifier);
int32_t identifierInt(NPIdentifier identifier);
// A JavaScript property name: array indexes become integer identifiers.
NPIdentifier propertyIdentifier(char const* name);

void* memAlloc(uint32_t size);
void memFree(void* block);
// A NPN_MemAlloc copy of the bytes as an NPString variant.
bool setString(NPVariant& variant, char const* text, size_t length);

NPObject* createObject(NPP npp, NPClass* npClass);
NPObject* retainObject(NPObject* object);
void releaseObject(NPObject* object);
void releaseVariantValue(NPVariant* variant);

// Runs `task` later on the main loop, in the order posted; never inside the posting call.
// Safe from any thread.
void post(std::function<void()> task);
// Runs every task queued now (at shut-down), in order.
void runQueued();

}  // namespace NPRuntime
}  // namespace PageHost
