// A failure message of the download manager carries an i32, which that proxy's own dispatcher
// reads; every other proxy's dispatcher reads nothing from a failure.
#include <gtest/gtest.h>

#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"
#include "testing/services/TProxyOnBus.h"

namespace {

template <class P>
class TFailureRecorder : public TTestProxy<P> {
 public:
  XPB::ResultType failed = XPB::RESULT_OK;
};

class CDummRecorder : public TFailureRecorder<CDConnTRVDUMMXPBProxy> {
 public:
  void requestAbortDownloadFailed(XPB::ResultType result) override { failed = result; }
  int failureValue() const { return mFailureValue; }
};

class CRdcRecorder : public TFailureRecorder<CSPRdcXPBProxy> {
 public:
  void requestReadAppListFailed(XPB::ResultType result) override { failed = result; }
};

// A failure of request `requestId` with the payload.
void loadFailure(CXPBIStream& stream, unsigned int requestId, Bytes const& payload) {
  loadBytes(stream, payload);
  stream.setHeader(XPB::RESULT_BUSY, requestId, 7);
}

TEST(FailurePayload, DownloadManagerReadsItsI32) {
  CDummRecorder dumm;
  CXPBIStream stream;
  loadFailure(stream, DConnTRVDUMM::UPD_ID_requestAbortDownload, le32(0xFFFFFFFBu));
  dumm.processResponse(stream);
  EXPECT_EQ(dumm.failed, XPB::RESULT_BUSY);
  EXPECT_EQ(dumm.failureValue(), -5);
  EXPECT_EQ(stream.getRemaining(), 0u);
}

TEST(FailurePayload, OtherProxiesReadNothing) {
  CRdcRecorder rdc;
  CXPBIStream stream;
  loadFailure(stream, SPRdc::UPD_ID_requestReadAppList, le32(0xFFFFFFFBu));
  rdc.processResponse(stream);
  EXPECT_EQ(rdc.failed, XPB::RESULT_BUSY);
  EXPECT_EQ(stream.getRemaining(), 4u);
}

}  // namespace
