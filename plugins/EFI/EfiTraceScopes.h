/*
 * Makes one trace scope known for each method name listed, with a separate macro call per name, so
 * code that includes the header can refer to scopes whose definitions live in one source file. The
 * first macro argument is the same class token throughout, and the second tells the scopes apart.
 * The macro at the end fills in that class token, so a method names its scope by its own name
 * only. A new scope therefore needs its line here and its definition in the source file before it
 * is used through the short macro.
 */
#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The trace scopes of CPQuorinEfiScriptablePlugin, defined in CPQuorinEfiScriptablePlugin.cpp.
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, constructor);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, destructor);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, responseCall);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, setCABEFIFunctionCallData);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, getRSELockState);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, getHandBrakeLightStatus);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, getShowTimeDate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, getSplitScreenState);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, getName);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, setName);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, requestCABEFIFunction);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin,
                       onResponseEfiFunctionSyncCall);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onCabXPBRequestFailed);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, processEfiResponse);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, startFileDownload);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin,
                       addNotificationOnKmlOverlaySummaryUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin,
                       removeNotificationOnKmlOverlaySummaryUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, setDownloadID);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin,
                       onAttrCabFileTransferStatusUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onKMLOverlaySummaryUpdated);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onKmlAppearanceUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onKmlMapModeUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onKmlViewEnabledUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, getSystemInformation);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onLoggedAsUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onHandBrakeUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onParkingBrakeUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, piaUploadHeader);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, responseStartCabAgent);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onExtCabXPBRequestFailed);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onAttrCabAgentStatusUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin,
                       onPIAUploadProfileStateUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin,
                       onPIADownloadProfileStateUpdate);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onResponseUssoLogOut);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, onUssoXPBRequestFailed);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, ussoLogOut);
KX_DECLARE_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, ussoLogOutSendResult);

// Puts the long class token in front of a bare method name: EFI_SCOPE(setName) becomes
// KX_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, setName). The argument is a token
// and not a string, so it has to be spelled, case included, as in one of the declarations above.
// The macro is expanded where it is used, so the header that supplies KX_TRACE_SCOPE has to be
// included by then, which the include above takes care of.
#define EFI_SCOPE(method) KX_TRACE_SCOPE(online_Fennick_EFI_CPQuorinEfiScriptablePlugin, method)
