/*
 * Defines the static atomic counter declared in the header, starting at 0.
 */
#include "common/XPB/tests/core/XPBCoreTestSupport.h"

std::atomic<int> CRecordingWrapper::sLive{0};
