// Function tables exchanged by browser and plugin module, their entry types, and the
// module's exported entry points (Unix form).
#ifndef FENNICK_PLATFORM_NPAPI_NPFUNCTIONS_H
#define FENNICK_PLATFORM_NPAPI_NPFUNCTIONS_H

#include <stddef.h>
#include <stdint.h>

#include "platform/npapi/npapi.h"
#include "platform/npapi/npruntime.h"

#ifdef __cplusplus
extern "C" {
#endif

// Plugin side, called by the browser.
typedef NPError (*NPP_NewProcPtr)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
                                  char* argn[], char* argv[], NPSavedData* saved);
// The plugin may hand state back through save, in memory from NPN_MemAlloc; the browser then owns
// it and can pass it as saved to a later NPP_New.
typedef NPError (*NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
// Called again when the window moves or changes size, so an implementation must cope with repeated
// calls for one instance.
typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
// stype is an output: the plugin stores one of the NP_NORMAL to NP_ASFILEONLY values to choose how
// the data is delivered.
typedef NPError (*NPP_NewStreamProcPtr)(NPP instance, NPMIMEType type, NPStream* stream,
                                        NPBool seekable, uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
// fname can be null when the browser could not produce the file.
typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
// Returns how many bytes the plugin can take now. The browser asks this before NPP_Write, and zero
// makes it try again later.
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
// offset is the position of buffer within the stream. The result is the number of bytes consumed;
// a negative one reports an error and ends the stream.
typedef int32_t (*NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                    void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
// notifyData is the pointer given to NPN_GetURLNotify or NPN_PostURLNotify, which lets the plugin
// match the answer to its request.
typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason,
                                     void* notifyData);
// What value points to depends on variable: for NPPVpluginNameString it is a char* to fill in, for
// NPPVpluginScriptableNPObject an NPObject*, which the plugin must retain for the caller.
typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);
typedef NPBool (*NPP_GotFocusPtr)(NPP instance, NPFocusDirection direction);
typedef void (*NPP_LostFocusPtr)(NPP instance);
// The redirect waits for the plugin to call NPN_URLRedirectResponse with the same notifyData.
typedef void (*NPP_URLRedirectNotifyPtr)(NPP instance, const char* url, int32_t status,
                                         void* notifyData);
typedef NPError (*NPP_ClearSiteDataPtr)(const char* site, uint64_t flags, uint64_t maxAge);
// The array ends with a null pointer. The array and its strings must come from NPN_MemAlloc,
// because the browser frees them.
typedef char** (*NPP_GetSitesWithDataPtr)(void);
typedef void (*NPP_DidCompositePtr)(NPP instance);

// Browser side, called by the plugin.
typedef NPError (*NPN_GetURLProcPtr)(NPP instance, const char* url, const char* window);
// With file set, buf names a file whose contents are posted; otherwise it holds the data itself,
// len bytes long.
typedef NPError (*NPN_PostURLProcPtr)(NPP instance, const char* url, const char* window,
                                      uint32_t len, const char* buf, NPBool file);
typedef NPError (*NPN_RequestReadProcPtr)(NPStream* stream, NPByteRange* rangeList);
typedef NPError (*NPN_NewStreamProcPtr)(NPP instance, NPMIMEType type, const char* window,
                                        NPStream** stream);
typedef int32_t (*NPN_WriteProcPtr)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPN_StatusProcPtr)(NPP instance, const char* message);
typedef const char* (*NPN_UserAgentProcPtr)(NPP instance);
// Memory that changes owner between browser and plugin must come from this allocator and go back
// through NPN_MemFree; mixing it with malloc and free can corrupt the heap.
typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
typedef void (*NPN_MemFreeProcPtr)(void* ptr);
typedef uint32_t (*NPN_MemFlushProcPtr)(uint32_t size);
typedef void (*NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
typedef void* (*NPN_GetJavaEnvProcPtr)(void);
typedef void* (*NPN_GetJavaPeerProcPtr)(NPP instance);
typedef NPError (*NPN_GetURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                           void* notifyData);
typedef NPError (*NPN_PostURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                            uint32_t len, const char* buf, NPBool file,
                                            void* notifyData);
typedef NPError (*NPN_GetValueProcPtr)(NPP instance, NPNVariable variable, void* value);
// Takes an NPPVariable, whereas NPN_GetValue takes an NPNVariable: the plugin reads the browser's
// variables but sets its own. The two enums reuse numbers, so a mix-up would select another
// variable.
typedef NPError (*NPN_SetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef void (*NPN_InvalidateRectProcPtr)(NPP instance, NPRect* rect);
typedef void (*NPN_InvalidateRegionProcPtr)(NPP instance, NPRegion region);
typedef void (*NPN_ForceRedrawProcPtr)(NPP instance);
// Equal names yield the same identifier, so identifiers can be compared directly, and they need no
// release.
typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
typedef void (*NPN_GetStringIdentifiersProcPtr)(const NPUTF8** names, int32_t nameCount,
                                                NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t intid);
typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier identifier);
// The caller owns the returned string and frees it with NPN_MemFree.
typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier identifier);
typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier identifier);
// The new object starts with one reference, held by the caller. Each further retain needs its own
// release, and the object is freed when the count reaches zero.
typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP npp, NPClass* aClass);
typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject* obj);
typedef void (*NPN_ReleaseObjectProcPtr)(NPObject* obj);
// A true result means the call succeeded. The caller then owns what result holds and gives it up
// with NPN_ReleaseVariantValue; args remain the caller's.
typedef bool (*NPN_InvokeProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName,
                                  const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultProcPtr)(NPP npp, NPObject* obj, const NPVariant* args,
                                         uint32_t argCount, NPVariant* result);
typedef bool (*NPN_EvaluateProcPtr)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
typedef bool (*NPN_GetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       NPVariant* result);
typedef bool (*NPN_SetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       const NPVariant* value);
typedef bool (*NPN_RemovePropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasMethodProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName);
// Releases the string or object inside the variant, not the NPVariant structure itself.
typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant* variant);
typedef void (*NPN_SetExceptionProcPtr)(NPObject* obj, const NPUTF8* message);
typedef void (*NPN_PushPopupsEnabledStateProcPtr)(NPP npp, NPBool enabled);
typedef void (*NPN_PopPopupsEnabledStateProcPtr)(NPP npp);
// On success the caller owns the identifier array and frees it with NPN_MemFree.
typedef bool (*NPN_EnumerateProcPtr)(NPP npp, NPObject* obj, NPIdentifier** identifier,
                                     uint32_t* count);
// May be called from another thread; func then runs later on the browser's plugin thread, so
// userData must stay valid until then.
typedef void (*NPN_PluginThreadAsyncCallProcPtr)(NPP instance, void (*func)(void*), void* userData);
typedef bool (*NPN_ConstructProcPtr)(NPP npp, NPObject* obj, const NPVariant* args,
                                     uint32_t argCount, NPVariant* result);
// The browser allocates value and the caller frees it with NPN_MemFree; take its length from len.
typedef NPError (*NPN_GetValueForURLPtr)(NPP npp, NPNURLVariable variable, const char* url,
                                         char** value, uint32_t* len);
typedef NPError (*NPN_SetValueForURLPtr)(NPP npp, NPNURLVariable variable, const char* url,
                                         const char* value, uint32_t len);
typedef NPError (*NPN_GetAuthenticationInfoPtr)(NPP npp, const char* protocol, const char* host,
                                                int32_t port, const char* scheme, const char* realm,
                                                char** username, uint32_t* ulen, char** password,
                                                uint32_t* plen);
// The interval is in milliseconds. The returned id is what timerFunc receives and what
// NPN_UnscheduleTimer takes to stop a repeating timer.
typedef uint32_t (*NPN_ScheduleTimerPtr)(NPP instance, uint32_t interval, NPBool repeat,
                                         void (*timerFunc)(NPP npp, uint32_t timerID));
typedef void (*NPN_UnscheduleTimerPtr)(NPP instance, uint32_t timerID);
typedef NPError (*NPN_PopUpContextMenuPtr)(NPP instance, NPMenu* menu);
typedef NPBool (*NPN_ConvertPointPtr)(NPP instance, double sourceX, double sourceY,
                                      NPCoordinateSpace sourceSpace, double* destX, double* destY,
                                      NPCoordinateSpace destSpace);
typedef NPBool (*NPN_HandleEventPtr)(NPP instance, void* event, NPBool handled);
typedef NPBool (*NPN_UnfocusInstancePtr)(NPP instance, NPFocusDirection direction);
typedef void (*NPN_URLRedirectResponsePtr)(NPP instance, void* notifyData, NPBool allow);

// The plugin fills this table during NP_Initialize. Field order and types are a binary contract,
// so inserting, removing or reordering a slot would make the browser call the wrong function. size
// counts the bytes of the table and tells the other side which trailing slots exist.
typedef struct _NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPP_NewProcPtr newp;
  NPP_DestroyProcPtr destroy;
  NPP_SetWindowProcPtr setwindow;
  NPP_NewStreamProcPtr newstream;
  NPP_DestroyStreamProcPtr destroystream;
  NPP_StreamAsFileProcPtr asfile;
  NPP_WriteReadyProcPtr writeready;
  NPP_WriteProcPtr write;
  NPP_PrintProcPtr print;
  NPP_HandleEventProcPtr event;
  NPP_URLNotifyProcPtr urlnotify;
  // An untyped pointer that still has to occupy its slot, or getvalue and the slots after it would
  // shift.
  void* javaClass;
  NPP_GetValueProcPtr getvalue;
  NPP_SetValueProcPtr setvalue;
  NPP_GotFocusPtr gotfocus;
  NPP_LostFocusPtr lostfocus;
  NPP_URLRedirectNotifyPtr urlredirectnotify;
  NPP_ClearSiteDataPtr clearsitedata;
  NPP_GetSitesWithDataPtr getsiteswithdata;
  // Lies past NP_PLUGIN_FUNCS_REQUIRED_SIZE, so a table of just that size ends before it.
  NPP_DidCompositePtr didComposite;
} NPPluginFuncs;

// The browser fills this table and passes it to NP_Initialize. The same layout rule applies: slots
// are found by offset, so additions belong at the end.
typedef struct _NPNetscapeFuncs {
  uint16_t size;
  uint16_t version;
  NPN_GetURLProcPtr geturl;
  NPN_PostURLProcPtr posturl;
  NPN_RequestReadProcPtr requestread;
  NPN_NewStreamProcPtr newstream;
  NPN_WriteProcPtr write;
  NPN_DestroyStreamProcPtr destroystream;
  NPN_StatusProcPtr status;
  NPN_UserAgentProcPtr uagent;
  NPN_MemAllocProcPtr memalloc;
  NPN_MemFreeProcPtr memfree;
  NPN_MemFlushProcPtr memflush;
  NPN_ReloadPluginsProcPtr reloadplugins;
  NPN_GetJavaEnvProcPtr getJavaEnv;
  NPN_GetJavaPeerProcPtr getJavaPeer;
  NPN_GetURLNotifyProcPtr geturlnotify;
  NPN_PostURLNotifyProcPtr posturlnotify;
  NPN_GetValueProcPtr getvalue;
  NPN_SetValueProcPtr setvalue;
  NPN_InvalidateRectProcPtr invalidaterect;
  NPN_InvalidateRegionProcPtr invalidateregion;
  NPN_ForceRedrawProcPtr forceredraw;
  NPN_GetStringIdentifierProcPtr getstringidentifier;
  NPN_GetStringIdentifiersProcPtr getstringidentifiers;
  NPN_GetIntIdentifierProcPtr getintidentifier;
  NPN_IdentifierIsStringProcPtr identifierisstring;
  NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
  NPN_IntFromIdentifierProcPtr intfromidentifier;
  NPN_CreateObjectProcPtr createobject;
  NPN_RetainObjectProcPtr retainobject;
  NPN_ReleaseObjectProcPtr releaseobject;
  NPN_InvokeProcPtr invoke;
  NPN_InvokeDefaultProcPtr invokeDefault;
  NPN_EvaluateProcPtr evaluate;
  NPN_GetPropertyProcPtr getproperty;
  NPN_SetPropertyProcPtr setproperty;
  NPN_RemovePropertyProcPtr removeproperty;
  NPN_HasPropertyProcPtr hasproperty;
  NPN_HasMethodProcPtr hasmethod;
  NPN_ReleaseVariantValueProcPtr releasevariantvalue;
  NPN_SetExceptionProcPtr setexception;
  NPN_PushPopupsEnabledStateProcPtr pushpopupsenabledstate;
  NPN_PopPopupsEnabledStateProcPtr poppopupsenabledstate;
  NPN_EnumerateProcPtr enumerate;
  NPN_PluginThreadAsyncCallProcPtr pluginthreadasynccall;
  NPN_ConstructProcPtr construct;
  NPN_GetValueForURLPtr getvalueforurl;
  NPN_SetValueForURLPtr setvalueforurl;
  NPN_GetAuthenticationInfoPtr getauthenticationinfo;
  NPN_ScheduleTimerPtr scheduletimer;
  NPN_UnscheduleTimerPtr unscheduletimer;
  NPN_PopUpContextMenuPtr popupcontextmenu;
  NPN_ConvertPointPtr convertpoint;
  // From here on the slots lie past NP_BROWSER_FUNCS_REQUIRED_SIZE. A table of just that size does
  // not contain them, so compare size before reading one.
  NPN_HandleEventPtr handleevent;
  NPN_UnfocusInstancePtr unfocusinstance;
  NPN_URLRedirectResponsePtr urlredirectresponse;
  // Declared as plain pointers, these three keep their places in the layout but cannot be called
  // without a cast.
  void* initasyncsurface;
  void* finalizeasyncsurface;
  void* setcurrentasyncsurface;
} NPNetscapeFuncs;

// Bytes of each table that the library relies on: the browser table up to and including
// convertpoint, the plugin table up to and including getsiteswithdata. 212 and 80 on a
// 32-bit target, 424 and 160 on a 64-bit one.
#define NP_BROWSER_FUNCS_REQUIRED_SIZE \
  (offsetof(NPNetscapeFuncs, convertpoint) + sizeof(NPN_ConvertPointPtr))
// Adding the size of the last slot to its offset includes that slot in full. The two 16-bit fields
// take 4 bytes, padded to 8 on a 64-bit target, and 19 pointers follow: 4 + 19 * 4 = 80 and 8 + 19
// * 8 = 160. The browser table has 52 pointers up to convertpoint: 4 + 52 * 4 = 212 and 8 + 52 * 8
// = 424.
#define NP_PLUGIN_FUNCS_REQUIRED_SIZE \
  (offsetof(NPPluginFuncs, getsiteswithdata) + sizeof(NPP_GetSitesWithDataPtr))

// Keeps the symbol exported even when the library is built with hidden visibility as its default;
// the browser finds entry points by name.
#define NP_VISIBLE __attribute__((visibility("default")))

// Module entry points, exported by the plugin library.
NP_VISIBLE NPError NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs);
// Called once the browser is done with the module, after its instances are destroyed.
NP_VISIBLE NPError NP_Shutdown(void);
// The browser may ask for this before NP_Initialize, so an implementation cannot rely on the
// browser table.
NP_VISIBLE const char* NP_GetMIMEDescription(void);
// Serves values of the module as a whole, such as its name, so no instance is passed.
NP_VISIBLE NPError NP_GetValue(void* future, NPPVariable variable, void* value);

// Pointer types for looking the entry points up at run time. They must follow the prototypes above
// by hand, as the compiler cannot check a cast from a looked-up symbol.
typedef NPError (*NP_InitializeFunc)(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs);
typedef NPError (*NP_ShutdownFunc)(void);
typedef const char* (*NP_GetMIMEDescriptionFunc)(void);
typedef NPError (*NP_GetValueFunc)(void* future, NPPVariable variable, void* value);

// Private function of the head unit's browser, called directly rather than through the
// table: writes the id of the browser view that shows the instance; 0 on success.
NP_VISIBLE int NPN_GetView_private(NPP instance, int* windowId);

#ifdef __cplusplus
}
#endif

#endif  // FENNICK_PLATFORM_NPAPI_NPFUNCTIONS_H
