#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Framework/tests/scriptable/CPTestScriptablePlugin.h"
#include "platform/npapi/npfunctions.h"
#include "testing/host/CJSArray.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CJSObject.h"
#include "testing/host/CJSWindow.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"
#include "testing/host/CVariant.h"
#include "testing/plugin/CPluginTestFixture.h"

using TestHost::CJSArray;
using TestHost::CJSFunction;
using TestHost::CJSObject;
using TestHost::CTestBrowser;
using TestHost::CVariant;

// One page with one embedded test plugin object of the module linked into the test, driven
// through the test browser. The browser checks threads, references and memory, and fails
// the test on any violation or leak when it dies. Queued async calls of destroyed instances
// are dropped, as browsers do.
class ScriptableFixture : public CPluginTestFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The page's scriptable object and its native side.
  NPObject* pluginObject() const { return mPluginObject; }
  CPTestScriptablePlugin& plugin() const { return *mPlugin; }
  CPluginInstanceProxy const& instance() const { return mPlugin->getInstance(); }

  // A page call of a plugin method; `result` gets what the plugin returned.
  bool call(char const* method, std::vector<CVariant> const& args = {}, CVariant* result = nullptr);
  CVariant property(char const* name);

  // NPP_Destroy: the instance releases its reference to the plugin object.
  void destroyInstance();
  // Also drops the page's reference, so that the plugin object dies at once.
  void destroyPage();

  // Lines whose text starts with `prefix`.
  size_t linesStartingWith(std::string const& prefix) const;

  NPPluginFuncs const& pluginFuncs() const { return mModule->pluginFuncs(); }

  TestHost::CTestInstance* mInstance = nullptr;
  CVariant mPageObject;  // the page's reference
  NPObject* mPluginObject = nullptr;
  CPTestScriptablePlugin* mPlugin = nullptr;
  bool mPluginAlive = false;
};
