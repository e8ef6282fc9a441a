/*
 * Supplies the role names and client creators of the two test proxies, and a value reader that can
 * be held in a latch.
 */
#include "common/XPB/invokers/tests/InvokerTestProxy.h"

#include "testing/services/CTestLatch.h"

char const* const CInvokerTestProxy::SERVICE_NAME = "InvokerTestService";
char const* const CInvokerTestProxy::ROLE_NAME = "InvokerTestRole";

template <>
char const* TRoleName<CInvokerTestProxy>::getRoleName() {
  return CInvokerTestProxy::ROLE_NAME;
}
template <>
char const* TRoleName<CAbsentTestProxy>::getRoleName() {
  return "AbsentRole";
}

FENNICK_XPB_DEFINE_CLIENT_CREATOR(CInvokerTestProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CAbsentTestProxy);

CTestLatch* SLatchedText::sLatch = nullptr;

void TXPBValueReader<SLatchedText>::read(CXPBIStream const& stream, SLatchedText& value) {
  // Passed before the read, so a held thread has not yet filled in the text; with no latch set the
  // reader goes straight on.
  if (SLatchedText::sLatch != nullptr) SLatchedText::sLatch->pass();
  stream.read(value.text);
}
