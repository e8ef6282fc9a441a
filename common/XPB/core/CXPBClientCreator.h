#pragma once

#include "containers/TKXVector.h"

class CXPBClientBase;
class CXPBConnection;

// Creates the client of one interface. Every creator enters the registry when it is
// constructed (at library load) and leaves it when destroyed (at unload).
class CXPBClientCreator {
 public:
  CXPBClientCreator();
  virtual ~CXPBClientCreator();
  CXPBClientCreator(CXPBClientCreator const&) = delete;
  CXPBClientCreator& operator=(CXPBClientCreator const&) = delete;

  virtual CXPBClientBase* createClient(CXPBConnection& connection) = 0;

  // The registry, in registration order; built on first use.
  static TKXVector<CXPBClientCreator*>& getClientCreators();
  // One client per registered creator, in registry order (null entries kept).
  static TKXVector<CXPBClientBase*> createAllClients(CXPBConnection& connection);
};
