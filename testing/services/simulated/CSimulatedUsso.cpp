/*
 * Answers account requests from the scenario: answer() selects by method id what to read from the
 * request and which response to write. The handle and the test text are echoed from the request,
 * while results, the authentication flag and the user names come from mScenario.
 */
#include "testing/services/simulated/CSimulatedUsso.h"

#include "interfaces/vehicle/SPUssoServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = SPUssoServiceCodec;
using namespace SPUsso;

CSimulatedUsso::CSimulatedUsso(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedUsso::~CSimulatedUsso() {
  // Called here because answer() is an override of this class: once this destructor has finished,
  // a virtual call would no longer reach it.
  down();
}

// Requests that carry a handle get it back with the scenario's result.
void CSimulatedUsso::answer(CReceivedRequest const& request, CXPBOStream& out,
                            std::vector<unsigned int>& changed) {
  CXPBIStream in;
  request.open(in);
  unsigned long long handle = 0;
  switch (request.methodId) {
    case UPD_ID_requestTEST: {
      CKXString text;
      Codec::readRequestTEST(in, text);
      Codec::writeResponseTestResponse(out, text);
      return;
    }
    case UPD_ID_requestDoUSSOAuthentication:
    case UPD_ID_requestCancelUSSOAuthentication:
    case UPD_ID_requestLogOut:
    case UPD_ID_requestDeletePersonalData:
    case UPD_ID_requestLogIn:
      // Each of them begins with the handle.
      in.read(handle);
      // The five requests share the log-out response writer.
      Codec::writeResponseLogOut(out, handle, mScenario.result);
      return;
    case UPD_ID_requestUserAuthenticated:
    case UPD_ID_requestAuthenticateUser:
    case UPD_ID_requestAuthenticateUserAutoLogin:
      Codec::writeResponseUserAuthenticated(out, mScenario.authenticated);
      return;
    case UPD_ID_requestInitializeUSSOAttributes:
      // Writes no response; it only names the attribute as changed.
      changed.push_back(UPD_ID_autologinActivated);
      return;
    case UPD_ID_requestGetLastUserNames:
      Codec::writeResponseGetLastUserNames(out, mScenario.lastUserNames);
      return;
    default:
      return;
  }
}
