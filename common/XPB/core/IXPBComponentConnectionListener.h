#pragma once

// Told when the bus peer behind a client connects or disconnects. Called on the bus
// thread with the client's listener lock held: a listener must not add or remove
// listeners of the same client from inside the call.
class IXPBComponentConnectionListener {
 public:
  virtual ~IXPBComponentConnectionListener() {}
  virtual void componentConnected() {}
  virtual void componentDisconnected() {}
};
