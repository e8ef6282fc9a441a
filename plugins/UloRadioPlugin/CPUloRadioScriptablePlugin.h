#pragma once

#include <memory>

#include "common/Plugin/FennickPlugin.h"
#include "containers/TKXMap.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"

// The page's callback of one request in flight.
class CRequestCallbackData {
 public:
  CRequestCallbackData() {}
  explicit CRequestCallbackData(CObjectWrapper const& callback) : callback(callback) {}

  CObjectWrapper callback;
};

// The status callbacks of the last station request whose station object was accepted, queued
// or not.
class CPlayRadioStationCallback {
 public:
  CObjectWrapper audioStreamStatusCallback;
  CObjectWrapper bufferStatusCallback;
};

// Internet radio: plays a station through the streaming service and builds, removes and
// controls the high-sync connection through the vehicle-data service. Every request is
// answered through its callback: {success} from the service, null at once when it was not
// sent. The stream's buffer and status reach the properties "BufferStatus" and
// "AudioStreamStatus" (null until the first update) and the status callbacks.
class CPUloRadioScriptablePlugin : public TScriptableObjectWithVersion<CPUloRadioScriptablePlugin>,
                                   public IXPBComponentConnectionListener {
 public:
  static char const* const sAudioStreamStatus;
  static char const* const sBufferStatus;

  explicit CPUloRadioScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPUloRadioScriptablePlugin() override;

  // Page methods.
  void setAppCode(int appCode, CObjectWrapper const& callback);
  void playRadioStation(CObjectWrapper const& station, CObjectWrapper const& callback,
                        CObjectWrapper const& audioStreamStatusCallback,
                        CObjectWrapper const& bufferStatusCallback);
  void buildHighSyncConnection(int connectionID, CObjectWrapper const& callback);
  void removeHighSyncConnection(int connectionID, CObjectWrapper const& callback);
  void highSyncConnectionControl(int connectionID, int connectionControl,
                                 CObjectWrapper const& callback);

  // Bus handlers, on the plugin thread.
  void response_RequestResult(DMMQLMAuxiliaryInputStreaming::eResult result);
  void response_BuildHighSyncConnection(bool success);
  void response_RemoveHighSyncConnection(bool success);
  void response_ControlHighSyncConnection(bool success);
  void onDConnTRVFennickXPBRequestFailed(unsigned int requestId, XPB::ResultType result);
  void onDMMQLMAuxiliaryInputStreamingXPBRequestFailed(unsigned int requestId,
                                                       XPB::ResultType result);
  void onBufferStatus_Update(DMMQLMAuxiliaryInputStreaming::tDecoderInformation const& value,
                             XPB::DataStateType state);
  void onAudioStreamStatus_Update(
      DMMQLMAuxiliaryInputStreaming::tCurrentAudioStreamStatus const& value,
      XPB::DataStateType state);

 private:
  typedef TXPBAsyncInvoker<CDMMQLMAuxiliaryInputStreamingXPBProxy, CPUloRadioScriptablePlugin>
      CStreamingInvoker;
  typedef TXPBAsyncInvoker<CDConnTRVFennickXPBProxy, CPUloRadioScriptablePlugin> CFennickInvoker;

  // Answers the sent request `sequenceNr` with {success}, once.
  void response2WebApp(int sequenceNr, bool success, int errorCode);
  // Answers a request that was not sent: `callback` gets null at once.
  // The build and remove requests: connection check, request, trace and filed callback.
  void sendHighSyncConnectionRequest(char const* method, char const* request,
                                     int (CDConnTRVFennickXPBProxy::*send)(unsigned short),
                                     int connectionID, CObjectWrapper const& callback);
  void answerUnsent(CObjectWrapper const& callback);
  // Calls `callback` with `data`.
  static void responseCall(CObjectWrapper const& callback, CObjectWrapper const& data);
  // Keeps `callback` for the sent request `sequenceNr`; a request that was not queued (-1)
  // is answered at once.
  void setRequestCBData(int sequenceNr, CObjectWrapper const& callback);
  // Publishes a status object to its property, then to its callback.
  void publishStatus(char const* property, CObjectWrapper const& status,
                     CObjectWrapper CPlayRadioStationCallback::*callback);

  TKXMap<int, CRequestCallbackData> mRequestCallbacks;
  std::unique_ptr<CStreamingInvoker> mStreamingInvoker;
  std::unique_ptr<CFennickInvoker> mFennickInvoker;
  CPlayRadioStationCallback mStatusCallbacks;
};
