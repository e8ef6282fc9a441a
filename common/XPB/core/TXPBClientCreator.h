#pragma once

#include "common/XPB/core/CXPBClientCreator.h"
#include "common/XPB/core/TRealXPBImplementation.h"
#include "common/XPB/core/TXPBClient.h"

// The creator of interface P. Its one object, sCreator, is the client id of P. sCreator is
// defined once per proxy with FENNICK_XPB_DEFINE_CLIENT_CREATOR, in one file that lists the
// creators in registry order (definitions in one file are constructed in their order).
template <class P>
class TXPBClientCreator : public CXPBClientCreator {
 public:
  CXPBClientBase* createClient(CXPBConnection& connection) override {
    TRealXPBImplementation<P>* implementation = new TRealXPBImplementation<P>(connection);
    return new TXPBClient<P>(implementation);
  }

  static TXPBClientCreator sCreator;
};

// Declares sCreator of P where it is used outside its defining file.
#define FENNICK_XPB_DECLARE_CLIENT_CREATOR(P) \
  template <>                                 \
  TXPBClientCreator<P> TXPBClientCreator<P>::sCreator

#define FENNICK_XPB_DEFINE_CLIENT_CREATOR(P) \
  template <>                                \
  TXPBClientCreator<P> TXPBClientCreator<P>::sCreator {}
