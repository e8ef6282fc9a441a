#pragma once

#include "plugins/EFI/CPCABEFIFunctionURLHandler.h"
#include "plugins/EFI/IPCABEFIInterfaces.h"

// The answer parser of the file download: data {downloadID}, the container's id for an OK
// answer that the container accepts, else -1.
class CPCABEFIFileDownloadResponseParser : public IPCABEFIResponseParser {
 public:
  CPCABEFIFileDownloadResponseParser(IPCABEFIDownloadIDContainer& container,
                                     CPCABEFIFunctionURLHandler const& urlHandler)
      : mContainer(container), mURLHandler(urlHandler) {}

  bool parseCABEFIResponse(CKXString const& answerUrl, DTeleAppCAB::eEFIResult result,
                           CObjectWrapper& resultObject) const override;

 private:
  IPCABEFIDownloadIDContainer& mContainer;
  CPCABEFIFunctionURLHandler const& mURLHandler;
};
