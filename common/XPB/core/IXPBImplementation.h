#pragma once

#include "platform/kx/CKXString.h"

class CXPBClientBase;
class CXPBMethodWrapperBase;
class CXPBRequestContainer;

// A client's bus side as the client base sees it.
class IXPBImplementation {
 public:
  virtual ~IXPBImplementation() {}
  virtual void setXPBClient(CXPBClientBase* client) = 0;
  virtual bool isConnected() const = 0;
  // Posts the container to the bus thread; 0 when it was not posted (the caller keeps it).
  virtual int callRequestAsync(CXPBRequestContainer* container) = 0;
  // Posts `task` to the bus thread, which runs its invoke() once and deletes it (a task
  // that will never run is deleted without running); 0 when it was not posted (the caller
  // keeps it).
  virtual int runOnBusThread(CXPBMethodWrapperBase* task) = 0;
  virtual void setNotification(unsigned int updateId) = 0;
  virtual void clearNotification(unsigned int updateId) = 0;
  virtual CKXString getXPBDescription() const = 0;
};

// The same, with the proxy P of the interface.
template <class P>
class ITXPBImplementation : public IXPBImplementation {
 public:
  virtual P* getCallTarget() = 0;
};
