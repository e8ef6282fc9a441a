#pragma once

#include <atomic>

#include "common/XPB/core/ISequenceNumberKeeper.h"
#include "common/XPB/core/NXPBCommonHelpers.h"

class CCallbacksMap;
class CXPBClientBase;
class CXPBIStream;

// One invoker's router of answers: finds the handler of a message in the invoker's
// callbacks map, fills the response parameters and calls the handler's wrapper. Registers
// with its client for its whole life. As the invoker's sequence-number keeper it holds the
// client sequence number of the request a plugin-thread handler is answering.
class CXPBResponseProcessor : public ISequenceNumberKeeper {
 public:
  CXPBResponseProcessor(CCallbacksMap& map, CXPBClientBase* client);
  // Leaves the client, which drops the processor's subscriptions and records.
  ~CXPBResponseProcessor() override;
  CXPBResponseProcessor(CXPBResponseProcessor const&) = delete;
  CXPBResponseProcessor& operator=(CXPBResponseProcessor const&) = delete;

  void setClientSequenceNr(int clientSequenceNr) override;
  int getClientSequenceNr() const override;

  // Delivery of an attribute value of `size` bytes (at most what the stream holds), with the
  // data state of the stream's result code.
  virtual void updateAttribute(unsigned int updateId, CXPBIStream const& stream, int size);

  // `id` 0: the message's own update id; `size` 0: the stream's own data size. False when
  // the handler of a response or information could not decode the payload, so that nothing
  // was delivered.
  bool processResponse(CXPBIStream& stream, NXPBCommonHelpers::CRequestData const& record, int size,
                       unsigned int id);

  // Unique among all processors ever built in the process; never 0.
  unsigned long long getSerial() const { return mSerial; }

 private:
  CCallbacksMap* callbacksMap;
  std::atomic<int> clientSequenceNr;
  CXPBClientBase* client;
  unsigned long long const mSerial;
};
