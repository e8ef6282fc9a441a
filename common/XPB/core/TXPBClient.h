#pragma once

#include "common/XPB/core/CXPBClientBase.h"
#include "common/XPB/core/IXPBImplementation.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "platform/kx/CKXTraceScope.h"

template <class P>
class TXPBClientCreator;

// The client of interface P: routing in CXPBClientBase, the bus side in its implementation
// (a TRealXPBImplementation<P>), which it owns.
template <class P>
class TXPBClient : public CXPBClientBase {
 public:
  explicit TXPBClient(ITXPBImplementation<P>* implementation) : implementation(implementation) {
    CKXTraceScope scope(KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBClient, constructor));
    scope.sendFormattedMessage(
        "Vor_FK_XPB Constructing client with id=%p for XPB %s", getClientID(),
        implementation != nullptr ? implementation->getXPBDescription().c_str() : "");
    if (implementation != nullptr) implementation->setXPBClient(this);
  }

  // Deleting the implementation removes the proxy from the connection.
  ~TXPBClient() override {
    delete implementation;
    implementation = nullptr;
  }

  void const* getClientID() const override { return &TXPBClientCreator<P>::sCreator; }
  IXPBImplementation* getXPBImplementation() override { return implementation; }
  IXPBImplementation const* getXPBImplementation() const override { return implementation; }

  // The proxy whose request members the invokers call.
  P* getCallTarget() { return implementation->getCallTarget(); }

 private:
  ITXPBImplementation<P>* implementation;
};
