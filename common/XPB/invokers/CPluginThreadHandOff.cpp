/*
 * Finishes one posted call, either by running it on the plugin thread or by freeing it unrun.
 * run() and discard() both get the hand-off as an untyped pointer and take over the hand-off, its
 * container and the method wrapper, so only one of them may be called for a hand-off, and only
 * once. run() asks the liveness token before it touches the keeper or invokes the method, and
 * frees everything whatever the answer.
 */
#include "common/XPB/invokers/CPluginThreadHandOff.h"

#include "common/Framework/CScriptableObjectHold.h"
#include "common/XPB/core/CXPBMethodWrapperBase.h"
#include "common/XPB/core/CXPBRequestContainer.h"
#include "common/XPB/core/ISequenceNumberKeeper.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"

#define KX_TRACE_PATH online_Fennick_common_XPB_TPluginAsyncInvoker

void CPluginThreadHandOff::run(void* data) {
  CKXTraceScope scope(KX_SCOPE(method));
  CPluginThreadHandOff* handOff = static_cast<CPluginThreadHandOff*>(data);
  CXPBRequestContainer* container = handOff != nullptr ? handOff->container : nullptr;
  if (container == nullptr) {
    scope.sendFormattedError(
        "Vor_FK_XPB TPluginAsyncInvoker::onPluginThreadCallback Data is null. pid=%d, tid=%d",
        KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
    // The hand-off itself may be null here, which delete accepts.
    delete handOff;
    return;
  }
  // Fetched before the liveness check, because the wrapper has to be freed even when the target is
  // gone.
  CXPBMethodWrapperBase* method = container->getMethod();
  // The keeper and the method's target die with the object the token names.
  if (handOff->target.isAlive()) {
    // The call may run page script that frees the plugin object: it stays alive until the
    // call has returned.
    CScriptableObjectHold const hold(handOff->target.getHeldPlugin(),
                                     handOff->target.getHeldObject());
    ISequenceNumberKeeper* keeper = container->getSequenceNrKeeper();
    // Comes before invoke(), so that code reached by the call already finds the number of the
    // request being answered.
    if (keeper != nullptr) keeper->setClientSequenceNr(container->getClientSequenceNr());
    if (method != nullptr) {
      scope.sendFormattedMessage(
          "Vor_FK_XPB TPluginAsyncInvoker::onPluginThreadCallback(), clientSeqNr=%d, xpbSeqNr=%d, "
          "pid=%d, tid=%d",
          container->getClientSequenceNr(), container->getXPBSequenceNr(),
          KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
      method->invoke();
    } else {
      scope.sendFormattedWarning(
          "Vor_FK_XPB TPluginAsyncInvoker::onPluginThreadCallback() null method. pid=%d, tid=%d",
          KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
    }
  }
  // The call may have destroyed the target, so only what the hand-off owns is used from here on.
  // Its own token copy keeps the shared flag in memory until the hand-off is deleted.
  delete method;
  delete container;
  delete handOff;
}

void CPluginThreadHandOff::discard(void* data) {
  CPluginThreadHandOff* handOff = static_cast<CPluginThreadHandOff*>(data);
  if (handOff == nullptr) return;
  // The wrapper is reached through the container, so it has to be deleted first.
  if (handOff->container != nullptr) delete handOff->container->getMethod();
  delete handOff->container;
  delete handOff;
}
