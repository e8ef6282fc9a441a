#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The trace scopes of CPQuorinEfiScriptablePlugin, defined in CPQuorinEfiScriptablePlugin.cpp.
KX_DECLARE_TRACE_SCOPES(
    online_Fennick_EFI_CPQuorinEfiScriptablePlugin, constructor, destructor, responseCall,
    setCABEFIFunctionCallData, getRSELockState, getHandBrakeLightStatus, getShowTimeDate,
    getSplitScreenState, getName, setName, requestCABEFIFunction, onResponseEfiFunctionSyncCall,
    onCabXPBRequestFailed, processEfiResponse, startFileDownload,
    addNotificationOnKmlOverlaySummaryUpdate, removeNotificationOnKmlOverlaySummaryUpdate,
    setDownloadID, onAttrCabFileTransferStatusUpdate, onKMLOverlaySummaryUpdated,
    onKmlAppearanceUpdate, onKmlMapModeUpdate, onKmlViewEnabledUpdate, getSystemInformation,
    onLoggedAsUpdate, onHandBrakeUpdate, onParkingBrakeUpdate, piaUploadHeader,
    responseStartCabAgent, onExtCabXPBRequestFailed, onAttrCabAgentStatusUpdate,
    onPIAUploadProfileStateUpdate, onPIADownloadProfileStateUpdate, onResponseUssoLogOut,
    onUssoXPBRequestFailed, ussoLogOut, ussoLogOutSendResult);
