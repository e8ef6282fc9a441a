/*
 * Fills a request container for its trip between threads, reading the processor's serial while
 * that processor is still alive.
 */
#include "common/XPB/core/CXPBRequestContainer.h"

#include "common/XPB/core/CXPBResponseProcessor.h"

void CXPBRequestContainer::setData(CXPBMethodWrapperBase* method, int clientSequenceNr,
                                   int xpbSequenceNr, CXPBResponseProcessor* responseProcessor) {
  magic = MAGIC_FILLED;
  this->method = method;
  this->clientSequenceNr = clientSequenceNr;
  this->xpbSequenceNr = xpbSequenceNr;
  this->responseProcessor = responseProcessor;
  // Real serials start at 1, so 0 matches no processor.
  responseProcessorSerial = responseProcessor != nullptr ? responseProcessor->getSerial() : 0;
}
