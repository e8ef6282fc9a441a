#pragma once

class CXPBMethodWrapperBase;
class CXPBResponseProcessor;
class ISequenceNumberKeeper;

// One request, or one posted handler call, in flight between the threads. Owns nothing:
// whoever ends it deletes the method wrapper first, then the container.
class CXPBRequestContainer {
 public:
  static const int MAGIC_NEW = -5678;
  static const int MAGIC_FILLED = -98765;

  CXPBRequestContainer()
      : magic(MAGIC_NEW),
        method(nullptr),
        clientSequenceNr(0),
        xpbSequenceNr(0),
        keeper(nullptr),
        responseProcessor(nullptr),
        responseProcessorSerial(0) {}

  // Also sets the magic. The processor, when given, is alive and registered at this call
  // (the requesting thread owns it); its serial is kept so that the answer can be told
  // apart from one meant for a later processor built at the same address.
  void setData(CXPBMethodWrapperBase* method, int clientSequenceNr, int xpbSequenceNr,
               CXPBResponseProcessor* responseProcessor);
  void setData(CXPBMethodWrapperBase* method) { this->method = method; }
  void setData(int clientSequenceNr, int xpbSequenceNr) {
    this->clientSequenceNr = clientSequenceNr;
    this->xpbSequenceNr = xpbSequenceNr;
  }
  void setData(ISequenceNumberKeeper* keeper) { this->keeper = keeper; }

  int getMagic() const { return magic; }
  CXPBMethodWrapperBase* getMethod() { return method; }
  int getClientSequenceNr() const { return clientSequenceNr; }
  int getXPBSequenceNr() const { return xpbSequenceNr; }
  ISequenceNumberKeeper* getSequenceNrKeeper() { return keeper; }
  CXPBResponseProcessor* getResponseProcessor() const { return responseProcessor; }
  unsigned long long getResponseProcessorSerial() const { return responseProcessorSerial; }

 private:
  int magic;
  CXPBMethodWrapperBase* method;
  int clientSequenceNr;
  int xpbSequenceNr;
  ISequenceNumberKeeper* keeper;
  CXPBResponseProcessor* responseProcessor;
  unsigned long long responseProcessorSerial;
};
