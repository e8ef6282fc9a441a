#pragma once

// Told the client sequence number of the request that a handler answers.
class ISequenceNumberKeeper {
 public:
  virtual ~ISequenceNumberKeeper() {}
  virtual void setClientSequenceNr(int clientSequenceNr) = 0;
  virtual int getClientSequenceNr() const = 0;
};
