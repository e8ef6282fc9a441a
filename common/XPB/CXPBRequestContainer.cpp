/*
 * Fills a request container for one call; the processor's serial is kept beside its pointer, so a
 * later processor built at the same address can be told apart.
 */
#include "common/XPB/CXPBRequestContainer.h"

#include "common/XPB/CXPBResponseProcessor.h"

void CXPBRequestContainer::setData(CXPBMethodWrapperBase* method, int clientSequenceNr,
                                   int xpbSequenceNr, CXPBResponseProcessor* responseProcessor) {
  magic = MAGIC_FILLED;
  this->method = method;
  this->clientSequenceNr = clientSequenceNr;
  this->xpbSequenceNr = xpbSequenceNr;
  this->responseProcessor = responseProcessor;
  responseProcessorSerial = responseProcessor != nullptr ? responseProcessor->getSerial() : 0;
}
