/*
 * Turns the answer to a file download request into a data object with one property, downloadID,
 * asking the container for an id once the URL handler has accepted the answer.
 */
#include "plugins/EFI/CPCABEFIFileDownloadResponseParser.h"

#include "common/Framework/CObjectMember.h"
#include "common/Framework/CObjectWrapper.h"

bool CPCABEFIFileDownloadResponseParser::parseCABEFIResponse(CKXString const& answerUrl,
                                                             DTeleAppCAB::eEFIResult result,
                                                             CObjectWrapper& resultObject) const {
  if (resultObject.isNull()) {
    return false;
  }
  int downloadID = -1;
  bool acknowledge = false;
  CEFIParameterMap parameters;
  unsigned int const value = static_cast<unsigned int>(result);
  // parseResponseURL also returns true for result 2, without reading the URL, so the value test
  // keeps that result from setting an id.
  if (mURLHandler.parseResponseURL(answerUrl, result, parameters) && (value == 1 || value == 3)) {
    acknowledge = mContainer.setDownloadID();
    if (acknowledge) {
      downloadID = mContainer.getDownloadID();
    }
  }
  resultObject["downloadID"] = downloadID;
  return acknowledge;
}
