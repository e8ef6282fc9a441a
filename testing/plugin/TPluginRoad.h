#pragma once

// The road tests of the interfaces: requests from the plugin thread through the invokers and
// the library's bus thread to simulated services, and their answers back to the handlers of a
// target built on a live plugin instance.

#include <memory>
#include <vector>

#include "common/Framework/NPEntryPoints.h"
#include "common/Plugin/FennickPlugin.h"
#include "common/XPB/core/TRoleName.h"
#include "common/XPB/core/TXPBClientCreator.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedService.h"

// A thin subclass of a generated proxy with a role of its own, so that the library's own
// clients of the interface stay out of the way.
#define FENNICK_ROAD_PROXY(Road, Generated, role) \
  class Road : public Generated {                 \
   public:                                        \
    using Generated::Generated;                   \
  };                                              \
  template <>                                     \
  char const* TRoleName<Road>::getRoleName() {    \
    return role;                                  \
  }                                               \
  FENNICK_XPB_DEFINE_CLIENT_CREATOR(Road)

// A member of the generated proxy, named as a member of the road proxy D.
template <class D, class B, class R, class... A>
R (D::*onRoad(R (B::*member)(A...)))
(A...) {
  return member;
}

// What a handler saw: its value and the client sequence number of the request it answers.
struct SSeen {
  long long value = -1;
  int sequenceNr = -2;
};

// The page's plugin object of a road test, registered by the test under a MIME type of its
// own: gives the test a live plugin instance.
class CPRoadPlugin : public TScriptableObjectWithVersion<CPRoadPlugin> {
 public:
  explicit CPRoadPlugin(CPluginInstanceProxy const& instance)
      : TScriptableObjectWithVersion(instance, *this, "CPRoadPlugin", CKXVersion(1, 0, 0)) {}
};

// The module linked in, the road plugin of `mimeType` on the page, the derived fixture's
// simulated services (peers()) as the peers, and a Target of handlers on the plugin instance.
// At tear-down the target goes first and the peers last.
template <class Target>
class TPluginRoad : public CPluginTestFixture {
 protected:
  explicit TPluginRoad(char const* mimeType) : mMimeType(mimeType) {}

  virtual std::vector<CSimulatedService*> peers() = 0;

  // False at the first peer that does not come up.
  bool bringUpPeers() {
    for (CSimulatedService* peer : peers()) {
      if (!peer->up()) return false;
    }
    return true;
  }
  // Starts the module and embeds the road plugin; null when either fails.
  CPRoadPlugin* embedRoadPlugin() {
    start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue});
    if (HasFatalFailure()) return nullptr;
    mPage = embed(mMimeType);
    return static_cast<CPRoadPlugin*>(CScriptableObjectBase::dynamicCast(mPage.toObject()));
  }
  // Once the bus is idle.
  void buildTarget(CPRoadPlugin& plugin) {
    idle();
    mTarget.reset(new Target(plugin.getInstance()));
  }

  void TearDown() override {
    mTarget.reset();
    mPage = CVariant();
    CPluginTestFixture::TearDown();
    for (CSimulatedService* peer : peers()) peer->down();
    idle();
  }

  CVariant mPage;
  std::unique_ptr<Target> mTarget;

 private:
  char const* mMimeType;
};
