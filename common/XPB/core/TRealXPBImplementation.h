#pragma once

#include "common/XPB/core/CXPBClientBase.h"
#include "common/XPB/core/CXPBMethodWrapperBase.h"
#include "common/XPB/core/CXPBRequestContainer.h"
#include "common/XPB/core/IXPBImplementation.h"
#include "common/XPB/core/TRoleName.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "common/XPB/wire/XPBProxySupport.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBConnection.h"

// The bus side of the client of interface P: the generated proxy P, joined to the bus under
// its role name, and the glue that hands everything the bus delivers to the client base.
// Requests cross to the bus thread as internal events with the code REQUEST_EVENT_CODE, the
// client base's own bus-thread tasks with TASK_EVENT_CODE.
template <class P>
class TRealXPBImplementation : public ITXPBImplementation<P>, public P {
 public:
  static const int REQUEST_EVENT_CODE = -98765;
  static const int TASK_EVENT_CODE = -98766;

  explicit TRealXPBImplementation(CXPBConnection& connection)
      : P(TRoleName<P>::getRoleName()), mClient(nullptr), mConnection(&connection) {
    mConnection->add(*this);
  }

  // Leaves the bus before the proxy is destroyed; requests still queued for it are
  // released (releaseInternalEvent).
  ~TRealXPBImplementation() override { mConnection->remove(*this); }

  TRealXPBImplementation(TRealXPBImplementation const&) = delete;
  TRealXPBImplementation& operator=(TRealXPBImplementation const&) = delete;

  void setXPBClient(CXPBClientBase* client) override { mClient = client; }
  bool isConnected() const override { return CXPBClient::isConnected(); }

  int callRequestAsync(CXPBRequestContainer* container) override {
    return this->postInternalEvent(REQUEST_EVENT_CODE, container);
  }
  int runOnBusThread(CXPBMethodWrapperBase* task) override {
    return this->postInternalEvent(TASK_EVENT_CODE, task);
  }

  void setNotification(unsigned int updateId) override { CXPBClient::setNotification(updateId); }
  void clearNotification(unsigned int updateId) override {
    CXPBClient::clearNotification(updateId);
  }

  CKXString getXPBDescription() const override {
    CKXString description;
    description.format("%s_%d.%d", CXPBClient::getName(),
                       static_cast<int>(CXPBClient::getMajorVersion()),
                       static_cast<int>(CXPBClient::getMinorVersion()));
    return description;
  }

  P* getCallTarget() override { return this; }

  void componentConnected() override {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TRealXPBImplementation, componentConnected));
    if (mClient == nullptr) {
      scope.sendFormattedError("Vor_FK_XPB XPB Client is null");
      return;
    }
    mClient->componentConnected();
  }

  void componentDisconnected() override {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TRealXPBImplementation, componentDisconnected));
    if (mClient == nullptr) {
      scope.sendFormattedError("Vor_FK_XPB XPB Client is null");
      return;
    }
    mClient->componentDisconnected();
  }

  // Runs one request on the bus thread, records its sequence numbers and ends the
  // container with its wrapper.
  void processInternalEvent(int code, void* data) override {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TRealXPBImplementation, processInternalEvent));
    if (code == TASK_EVENT_CODE && data != nullptr) {
      CXPBMethodWrapperBase* task = static_cast<CXPBMethodWrapperBase*>(data);
      task->invoke();
      delete task;
      return;
    }
    if (code != REQUEST_EVENT_CODE || data == nullptr) {
      scope.sendFormattedError(
          "Vor_FK_XPB processInternalEvent(), Invalid parameters code = %d, data = <%p>, pid = "
          "%d, tid = %d",
          code, data, KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
      return;
    }
    CXPBRequestContainer* container = static_cast<CXPBRequestContainer*>(data);
    CXPBMethodWrapperBase* method = container->getMethod();
    int const clientSequenceNr = container->getClientSequenceNr();
    CXPBResponseProcessor* processor = container->getResponseProcessor();
    if (method == nullptr) {
      scope.sendFormattedError(
          "Vor_FK_XPB processInternalEvent(), Method is null, clientSequenceNr = %d, pid = %d, "
          "tid = %d",
          clientSequenceNr, KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
      delete container;
      return;
    }
    // Set by XPBWire::sendRequest (common/XPB/wire/XPBProxySupport.h): the request's id, and
    // whether and why the proxy could not send it.
    XPBWire::unsentRequest().unsent = false;
    int const xpbSequenceNr = method->invoke();
    scope.sendFormattedMessage(
        "Vor_FK_XPB processInternalEvent(), Method = <%p>, clientSequenceNr = %d, xpbSequenceNr "
        "= %d, pid = %d, tid = %d",
        static_cast<void*>(method), clientSequenceNr, xpbSequenceNr,
        KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
    if (xpbSequenceNr != -1) {
      if (mClient != nullptr) {
        mClient->putSequenceNrMap(
            xpbSequenceNr,
            NXPBCommonHelpers::CRequestData(clientSequenceNr, xpbSequenceNr, processor),
            container->getResponseProcessorSerial(), XPBWire::unsentRequest().methodId);
      } else {
        scope.sendFormattedError("Vor_FK_XPB XPB Client is null");
      }
    } else {
      scope.sendFormattedWarning(
          "Vor_FK_XPB processInternalEvent(), invoke method failed, pid = %d, tid = %d",
          KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
      // Never sent, so never answered: its requester hears of it as a failure.
      XPBWire::SUnsentRequest const unsent = XPBWire::unsentRequest();
      if (unsent.unsent && mClient != nullptr && processor != nullptr) {
        mClient->answerUnsentRequest(
            unsent.methodId, NXPBCommonHelpers::CRequestData(clientSequenceNr, -1, processor),
            container->getResponseProcessorSerial(), unsent.reason);
      }
    }
    delete method;
    delete container;
  }

  // A request that will never run: ended as if it had.
  void releaseInternalEvent(int code, void* data) override {
    if (code == TASK_EVENT_CODE && data != nullptr) {
      delete static_cast<CXPBMethodWrapperBase*>(data);
      return;
    }
    if (code != REQUEST_EVENT_CODE || data == nullptr) return;
    CXPBRequestContainer* container = static_cast<CXPBRequestContainer*>(data);
    delete container->getMethod();
    delete container;
  }

  void processResponse(CXPBIStream& stream) override {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TRealXPBImplementation, processResponse));
    if (mClient == nullptr) {
      scope.sendFormattedError("Vor_FK_XPB XPB Client is null");
      return;
    }
    mClient->processResponse(stream);
  }

 private:
  CXPBClientBase* mClient;
  CXPBConnection* mConnection;
};
