#pragma once

#include "platform/xpb/CXPBConnection.h"

// A proxy of interface P whose connection callbacks do nothing.
template <class P>
class TTestProxy : public P {
 public:
  TTestProxy() : P("TestRole") {}
  // Leaves the bus before the derived members go.
  ~TTestProxy() override {
    if (CXPBConnection* connection = this->getConnection()) connection->remove(*this);
  }
  void componentConnected() override {}
  void componentDisconnected() override {}
};
