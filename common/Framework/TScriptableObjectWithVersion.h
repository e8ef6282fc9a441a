#pragma once

#include "common/Framework/TScriptableObject.h"
#include "platform/kx/CKXVersion.h"

// Publishes "version" ("%d.%d" of major and minor) on `object` and traces the construction.
void publishScriptableObjectVersion(CScriptableObjectBase& object, CKXVersion const& version);
void traceScriptableObjectVersionDestructor();

// Direct base of every plugin class T: registers the notification and trace methods and
// publishes the JavaScript property "version".
//
//   class CPExampleScriptablePlugin
//       : public TScriptableObjectWithVersion<CPExampleScriptablePlugin> {
//    public:
//     explicit CPExampleScriptablePlugin(CPluginInstanceProxy const& instance)
//         : TScriptableObjectWithVersion(instance, *this, "CPExampleScriptablePlugin",
//                                        CKXVersion(1, 0, 0)) {
//       registerScriptableMethod("getName", &CPExampleScriptablePlugin::getName);
//     }
//     CKXString getName() const;
//   };
template <typename T>
class TScriptableObjectWithVersion : public TScriptableObject<T> {
 public:
  TScriptableObjectWithVersion(CPluginInstanceProxy const& instance, T& object,
                               CKXString const& className, CKXVersion const& version)
      : TScriptableObject<T>(instance, object, className, true, true) {
    publishScriptableObjectVersion(*this, version);
  }
  ~TScriptableObjectWithVersion() override { traceScriptableObjectVersionDestructor(); }
};
