/*
 * Holds the single definition of the live-object counter of CRecordingWrapper, starting at zero.
 */
#include "common/XPB/core/tests/XPBCoreTestSupport.h"

std::atomic<int> CRecordingWrapper::sLive{0};
