#pragma once

#include "containers/TKXBefore.h"
#include "containers/TKXMap.h"
#include "interfaces/vehicle/DTeleAppCAB.h"
#include "platform/kx/CKXString.h"

// Parameter name to value; names in descending byte order, which is the URL's order.
typedef TKXMap<CKXString, CKXString, TKXBefore<CKXString> > CEFIParameterMap;

// Builds the request URL of one EFI function and reads its answer URLs:
//   function://vnd.TRV.<namespace>/<function>?name=value&...&OK=<ok>&ERR=<error>
// with the answers about:evi.<function>.ok[?name=value&...] and about:evi.<function>.error[...].
//
// A value in a request URL is the page's bytes with six of them percent-encoded: "%" as "%25",
// "&" as "%26", "#" as "%23", NUL as "%00", CR as "%0D" and LF as "%0A"; every other byte,
// "=" and non-ASCII ones included, goes as it is. So the encoding is exact and reversible. It
// assumes a peer that splits the query at "&", each piece at its first "=", ends the URL at
// "#", and turns each "%XX" of a value back into its byte, a "+" staying "+". Names and the
// OK and ERR answer URLs come from the plugin's own tables and are not encoded. Answer values
// are taken as the peer sends them.
class CPCABEFIFunctionURLHandler {
 public:
  CPCABEFIFunctionURLHandler(CKXString const& methodName, CKXString const& efiNamespace,
                             CKXString const& function);

  // Values pass through appendEncodedValue, so no value can add, end or override a parameter;
  // names come from the plugin's own tables and go in as they are.
  CKXString buildRequestURL(CEFIParameterMap const& parameters) const;
  // True for result 2, and for 1 with a well-formed OK answer; fills `parameters` for 1 and 3.
  bool parseResponseURL(CKXString const& answerUrl, DTeleAppCAB::eEFIResult result,
                        CEFIParameterMap& parameters) const;

  // Appends `value` encoded as above.
  static void appendEncodedValue(CKXString& out, CKXString const& value);

  CKXString const& getOkURL() const { return mOkURL; }
  CKXString const& getErrURL() const { return mErrURL; }

 private:
  CKXString mMethodName;
  CKXString mNamespace;
  CKXString mFunction;
  CKXString mOkURL;
  CKXString mErrURL;
};
