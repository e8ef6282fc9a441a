/*
 * Checks the properties and notifications that a plugin object offers to page script. Tests
 * register page functions through the object's own methods, change properties from the native side
 * and then inspect the recorded calls, the handles and the trace. Many of them let a callback or
 * the page's JSON.stringify act while a change is still being processed: it may remove another
 * callback, set the same property again or destroy the instance. The rest cover reading,
 * enumeration, refused writes and failed conversions.
 */
#include <algorithm>
#include <set>
#include <string>

#include "common/Framework/CScriptableObjectBase.h"
#include "common/Framework/tests/scriptable/ScriptableFixture.h"

namespace {

class PropertyNotificationTest : public ScriptableFixture {
 protected:
  // The name is a variant so that a test can register under a string or an integer. If a current
  // value exists, the callback has already run once when this returns.
  int addOnUpdate(CVariant property, CJSFunction* callback) {
    CVariant handle;
    EXPECT_TRUE(call("addNotificationOnPropertyUpdate",
                     {property, CVariant(static_cast<NPObject*>(callback))}, &handle));
    return handle.toInt();
  }
  // Events and properties have separate callbacks even under the same name, but they draw their
  // handles from one counter.
  int addOnEvent(char const* name, CJSFunction* callback) {
    CVariant handle;
    EXPECT_TRUE(call("addNotificationOnEvent",
                     {CVariant(name), CVariant(static_cast<NPObject*>(callback))}, &handle));
    return handle.toInt();
  }
};

TEST_F(PropertyNotificationTest, VersionIsMajorDotMinor) {
  CVariant const version = property("version");
  EXPECT_TRUE(version.isString());
  EXPECT_EQ("6.1", version.toString());
}

// A read's value line is built for a trace that takes it (here the capture), on its own scope.
TEST_F(PropertyNotificationTest, AReadTracesTheValueItGives) {
  // The value is dropped; the read is made only for the line it traces.
  property("version");
  std::vector<SKXTraceLine> const lines = mTrace.lines();
  auto const line = std::find_if(lines.begin(), lines.end(), [](SKXTraceLine const& l) {
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // The rest of the line depends on the object and is left open.
    return l.text.rfind("Vor_FK_Framework getProperty: \"version\" = \"6.1\" for ", 0) == 0;
  });
  // Stops the test when the line is missing, since the checks below dereference the iterator.
  ASSERT_NE(lines.end(), line);
  EXPECT_EQ(KXTrace::LEVEL_MESSAGE, line->level);
  // The traced name is compared letter by letter, so this text must follow the spelling used in
  // the trace.
  EXPECT_EQ("getPropertyVariantNoMesage", line->method);
}

TEST_F(PropertyNotificationTest, PagesCannotWriteDeleteCallOrConstructThePluginObject) {
  EXPECT_FALSE(mBrowser.setProperty(pluginObject(), "version", CVariant("9.9")));
  EXPECT_FALSE(mBrowser.removeProperty(pluginObject(), "version"));
  EXPECT_FALSE(mBrowser.callDefault(pluginObject()));
  NPVariant result;
  // Goes through the class's own function table, so the refusal is the object's and not the
  // simulated browser's.
  EXPECT_FALSE(pluginObject()->_class->construct(pluginObject(), nullptr, 0, &result));
  EXPECT_EQ("6.1", property("version").toString());
}

TEST_F(PropertyNotificationTest, EveryStoredChangeNotifiesWithTheNewValue) {
  CJSFunction* first = mBrowser.newFunction();
  CJSFunction* second = mBrowser.newFunction();
  CJSFunction* event = mBrowser.newFunction();
  EXPECT_EQ(1, addOnUpdate(CVariant("level"), first));
  EXPECT_EQ(2, addOnUpdate(CVariant("level"), second));
  // The event gets 3 because both kinds of registration share the counter.
  EXPECT_EQ(3, addOnEvent("level", event));
  EXPECT_EQ(0u, first->callCount());  // no value yet

  plugin().setProperty("level", 5);
  // Storing an equal value still notifies: the three calls here give three notifications, not two.
  plugin().setProperty("level", 5);
  // A property may change its type; the callbacks simply receive text after the numbers.
  plugin().setProperty("level", CKXString("high"));
  ASSERT_EQ(3u, first->callCount());
  ASSERT_EQ(3u, second->callCount());
  EXPECT_EQ(5, first->calls()[1].args[0].toInt());
  EXPECT_EQ("high", second->calls()[2].args[0].toString());
  // Setting the property "level" must not reach the callback registered for the event "level".
  EXPECT_EQ(0u, event->callCount());
  EXPECT_EQ("high", property("level").toString());
  CJSObject* payload = mBrowser.newObject();
  // The invoker reaches only the event's callbacks, which is why first still stands at 3 calls
  // below.
  plugin().getCustomNotificationInvoker("level")(CObjectWrapper(instance(), payload));
  ASSERT_EQ(1u, event->callCount());
  EXPECT_EQ(static_cast<NPObject*>(payload), event->calls()[0].args[0].toObject());
  EXPECT_EQ(3u, first->callCount());
}

TEST_F(PropertyNotificationTest, RegistrationCallsBackAtOnceWithTheCurrentValue) {
  plugin().setProperty("level", 7);
  CJSFunction* callback = mBrowser.newFunction();
  EXPECT_EQ(1, addOnUpdate(CVariant("level"), callback));
  // The callback has run although nothing changed after it was registered, so a page needs no
  // separate read for the starting value.
  ASSERT_EQ(1u, callback->callCount());
  EXPECT_EQ(7, callback->calls()[0].args[0].toInt());

  CJSFunction* deprecated = mBrowser.newFunction();
  CVariant handle;
  // The deprecated name does the same work: it takes the next handle and calls back at once, and
  // only adds a trace line.
  ASSERT_TRUE(call("addNotification",
                   {CVariant("level"), CVariant(static_cast<NPObject*>(deprecated))}, &handle));
  EXPECT_EQ(2, handle.toInt());
  EXPECT_EQ(1u, deprecated->callCount());
  EXPECT_TRUE(
      mTrace.containsText("Vor_FK_Framework This function is deprecated. Use "
                          "'addNotificationOnPropertyUpdate' function "
                          "instead"));
}

TEST_F(PropertyNotificationTest, HandlesCountFromOneAreSharedAndNeverReused) {
  CJSFunction* callback = mBrowser.newFunction();
  EXPECT_EQ(1, addOnUpdate(CVariant("a"), callback));
  CVariant refused;
  // A null callback does not make the call fail; it returns -1 and uses up no number, so the next
  // registration gets 2.
  ASSERT_TRUE(call("addNotificationOnEvent", {CVariant("e"), CVariant::null()}, &refused));
  EXPECT_EQ(-1, refused.toInt());
  EXPECT_EQ(2, addOnEvent("e", callback));
  ASSERT_TRUE(call("removeNotification", {CVariant(int32_t(1))}));
  // Handle 1 has been removed but is not given out again, so a page that kept it cannot remove
  // someone else's callback.
  EXPECT_EQ(3, addOnUpdate(CVariant("a"), callback));
  mTrace.clear();
  // Removing a handle for the second time succeeds as a call and only leaves a trace line.
  ASSERT_TRUE(call("removeNotification", {CVariant(int32_t(1))}));
  EXPECT_EQ(1u, linesStartingWith(
                    "Vor_FK_Framework Notification handle 1 is invalid in CPTestScriptablePlugin"));
  // Unlike null, a default-constructed variant makes the call itself fail.
  EXPECT_FALSE(call("addNotificationOnEvent", {CVariant("e"), CVariant()}));
}

TEST_F(PropertyNotificationTest, NumericNamesReachStringAndIntegerRegistrations) {
  CJSFunction* byString = mBrowser.newFunction();
  CJSFunction* byIndex = mBrowser.newFunction();
  addOnUpdate(CVariant("3"), byString);
  addOnUpdate(CVariant(int32_t(3)), byIndex);
  // The text "3" and the integer 3 name the same property, so one change reaches both
  // registrations, and the value can be read by index as well.
  plugin().setProperty("3", 9);
  EXPECT_EQ(1u, byString->callCount());
  EXPECT_EQ(1u, byIndex->callCount());
  CVariant value;
  ASSERT_TRUE(mBrowser.getProperty(pluginObject(), int32_t(3), &value));
  EXPECT_EQ(9, value.toInt());
}

TEST_F(PropertyNotificationTest, CallbackRemovingALaterOneDuringAFiringIsSafe) {
  CJSFunction* remover = mBrowser.newFunction();
  CJSFunction* later = mBrowser.newFunction();
  addOnUpdate(CVariant("x"), remover);
  int const laterHandle = addOnUpdate(CVariant("x"), later);
  NPObject* object = pluginObject();
  // The handler captures locals by reference, so it may run only while this test's variables
  // exist.
  remover->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    return mBrowser.call(object, "removeNotification", {CVariant(int32_t(laterHandle))});
  });
  // The callbacks to call are gathered before the first one runs, so the removed one still gets
  // this change.
  plugin().setProperty("x", 1);
  EXPECT_EQ(1u, later->callCount());  // collected before the firing
  // The removal takes effect from this change on. The remover runs again and asks to remove a
  // handle that is already gone, which does no harm.
  plugin().setProperty("x", 2);
  EXPECT_EQ(1u, later->callCount());
  EXPECT_EQ(2u, remover->callCount());
}

TEST_F(PropertyNotificationTest, CallbackMayReenterAndSetTheSameProperty) {
  CJSFunction* callback = mBrowser.newFunction();
  addOnUpdate(CVariant("x"), callback);
  callback->setHandler([&](NPObject*, std::vector<CVariant> const& args, CVariant&) {
    // The chain ends by itself: the value 1 sets 2, 2 sets 3, and 3 sets nothing, which makes
    // three calls.
    if (args[0].toInt() < 3) {
      plugin().setProperty("x", args[0].toInt() + 1);
    }
    return true;
  });
  // The two further changes happen inside this call, so all three notifications are over when it
  // returns.
  plugin().setProperty("x", 1);
  EXPECT_EQ(3u, callback->callCount());
  EXPECT_EQ(3, property("x").toInt());
}

TEST_F(PropertyNotificationTest, CallbackDestroyingTheInstanceDuringAFiringIsSafe) {
  CJSFunction* destroyer = mBrowser.newFunction();
  CJSFunction* later = mBrowser.newFunction();
  addOnUpdate(CVariant("x"), destroyer);
  addOnUpdate(CVariant("x"), later);
  destroyer->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // Unlike destroyInstance, this also gives up the page's hold on the object, so the plugin dies
    // while its own method is still on the stack.
    destroyPage();
    return true;
  });
  plugin().setProperty("x", 1);  // the object dies inside this call
  EXPECT_FALSE(mPluginAlive);
  EXPECT_EQ(1u, destroyer->callCount());
  EXPECT_EQ(0u, later->callCount());  // its instance is gone: the call is refused
}

TEST_F(PropertyNotificationTest, PageCallDestroyingTheInstanceReturnsSafely) {
  CJSFunction* destroyer = mBrowser.newFunction();
  addOnUpdate(CVariant("x"), destroyer);
  destroyer->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    // Only the instance ends here; the page's reference keeps the plugin object alive until after
    // the call.
    destroyInstance();
    return true;
  });
  // The property has to change inside a call that came from the page, so the instance ends beneath
  // a running invoke.
  plugin().mHook = [](CPTestScriptablePlugin& self) { self.setProperty("x", 2); };
  EXPECT_TRUE(call("runHook"));
  EXPECT_EQ(1u, destroyer->callCount());
  EXPECT_TRUE(mPluginAlive);  // the page still holds the object
}

TEST_F(PropertyNotificationTest, PageCallWhoseCallbackFreesTheObjectReturnsSafely) {
  CJSFunction* destroyer = mBrowser.newFunction();
  addOnUpdate(CVariant("x"), destroyer);
  destroyer->setHandler([&](NPObject*, std::vector<CVariant> const&, CVariant&) {
    destroyPage();
    return true;
  });
  plugin().mHook = [](CPTestScriptablePlugin& self) { self.setProperty("x", 2); };
  // The raw pointer dangles once the callback has run, so nothing below the call uses it.
  NPObject* object = pluginObject();
  NPVariant result;
  // The native method had already run, so invoke must still report success although the object it
  // was called on has been freed.
  EXPECT_TRUE(
      object->_class->invoke(object, mBrowser.stringIdentifier("runHook"), nullptr, 0, &result));
  EXPECT_FALSE(mPluginAlive);
}

// None can be delivered once the instance is gone: its end releases every callback, so that a
// plugin object that is its own callback dies with the page's last reference.
TEST_F(PropertyNotificationTest, TheInstancesEndReleasesEveryCallback) {
  CJSFunction* callback = mBrowser.newFunction();
  // The plugin object is registered as its own callback, so it holds references to itself; unless
  // these are released, its count could not reach zero.
  ASSERT_TRUE(call("addNotificationOnEvent", {CVariant("e"), mPageObject}));
  ASSERT_TRUE(call("addNotificationOnPropertyUpdate", {CVariant("x"), mPageObject}));
  addOnEvent("e", callback);
  // Includes the reference held by the registration; the end of the instance must take away
  // exactly that one.
  uint32_t const held = callback->referenceCount;
  destroyInstance();
  EXPECT_EQ(held - 1, callback->referenceCount);
  EXPECT_TRUE(mPluginAlive);  // the page still holds the object
  // Drops the page's reference. With the self-references already released this is the last one,
  // and the plugin is destroyed here.
  mPageObject = CVariant();
  // The fixture's raw pointer no longer refers to a living object.
  mPluginObject = nullptr;
  EXPECT_FALSE(mPluginAlive);
}

TEST_F(PropertyNotificationTest, VectorPropertyIsAPageArray) {
  TKXVector<CObjectWrapper> list;
  list.push_back(CObjectWrapper(instance(), mBrowser.newObject()));
  // An empty wrapper still takes a place in the array, so the length is 2.
  list.push_back(CObjectWrapper());
  plugin().setProperty("list", list);
  CVariant const array = property("list");
  ASSERT_TRUE(array.isObject());
  CVariant length;
  ASSERT_TRUE(mBrowser.getProperty(array.toObject(), "length", &length));
  EXPECT_EQ(2, length.toInt());

  // With the page's Array function failing, no new array can be built. The property must keep the
  // earlier one, which the last check shows by comparing object pointers.
  mBrowser.window().arrayFunction()->setFails(true);
  plugin().setProperty("list", list);
  EXPECT_TRUE(
      mTrace.containsText("Vor_FK_Framework setProperty: TValueConverter failed to convert "
                          "TKXVector value to NPVariant"));
  EXPECT_EQ(array.toObject(), property("list").toObject());
}

TEST_F(PropertyNotificationTest, EnumerateListsMethodsThenPropertiesOnly) {
  plugin().setProperty("level", 1);
  NPIdentifier* names = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(pluginObject()->_class->enumerate(pluginObject(), &names, &count));
  // 4 notification methods, 28 registrations of the test class, "version" and "level".
  ASSERT_EQ(34u, count);
  // A name is listed once for each registration, so the three overloads of "pick" appear three
  // times.
  int picks = 0;
  for (uint32_t i = 0; i < count; ++i) {
    picks += names[i] == mBrowser.stringIdentifier("pick") ? 1 : 0;
    // The trace methods can be called but are left out of the listing.
    EXPECT_NE(mBrowser.stringIdentifier("traceMessage"), names[i]);
  }
  EXPECT_EQ(3, picks);
  // The properties fill the last two places; comparing them as a set leaves their order among
  // themselves open.
  std::set<NPIdentifier> const properties = {names[count - 2], names[count - 1]};
  EXPECT_EQ((std::set<NPIdentifier>{mBrowser.stringIdentifier("version"),
                                    mBrowser.stringIdentifier("level")}),
            properties);
  // The list was allocated for the caller, who has to give it back to the browser's memory.
  mBrowser.memory().release(names);

  // The object refuses to enumerate when either output pointer is null.
  EXPECT_FALSE(pluginObject()->_class->enumerate(pluginObject(), nullptr, &count));
  EXPECT_FALSE(pluginObject()->_class->enumerate(pluginObject(), &names, nullptr));
}

TEST_F(PropertyNotificationTest, TraceMethodsAreMethodsButNoProperties) {
  EXPECT_TRUE(mBrowser.hasMethod(pluginObject(), "traceMessage"));
  mTrace.clear();
  // Asking for a known method as a property gives false without a trace line, whereas the unknown
  // name below leaves one.
  EXPECT_FALSE(mBrowser.hasProperty(pluginObject(), "traceMessage"));
  EXPECT_FALSE(mBrowser.hasProperty(pluginObject(), "takeInt"));
  EXPECT_TRUE(mTrace.texts().empty());
  EXPECT_FALSE(mBrowser.hasProperty(pluginObject(), "nothing"));
  EXPECT_EQ(1u, linesStartingWith("Vor_FK_Framework hasProperty: Property \"nothing\" ("));
  EXPECT_TRUE(call("traceMessage", {CVariant("hello")}));
  // The page's text is traced unchanged, under a scope of its own that sets it apart from the
  // framework's lines.
  EXPECT_TRUE(mTrace.contains(KXTrace::LEVEL_MESSAGE, "online_Fennick", "WebPageTrace", "hello"));
}

// The old value's log text comes from the page's JSON.stringify, which runs page script that
// may call the plugin again and change its table before the old value is removed.
TEST_F(PropertyNotificationTest, PageScriptRunForTheOldValuesLogTextMayChangeTheTable) {
  plugin().setProperty("x", 1);
  bool reentered = false;
  mBrowser.window().stringifyFunction()->setHandler(
      [&](NPObject*, std::vector<CVariant> const&, CVariant& result) {
        // The nested changes may ask for texts too; the guard lets the insertions happen only once
        // and keeps the handler from running into itself.
        if (!reentered) {
          reentered = true;
          // Twenty new entries change the table a good deal, so a position or reference kept
          // across the script call would no longer be reliable.
          for (int i = 0; i < 20; ++i) {
            plugin().setProperty(("p" + std::to_string(i)).c_str(), i);
          }
        }
        result = CVariant("1");
        return true;
      });
  // Replacing an existing value asks for the old one's text, and that starts the handler before
  // the new value is stored.
  plugin().setProperty("x", 2);
  EXPECT_TRUE(reentered);
  EXPECT_EQ(2, property("x").toInt());
  for (int i = 0; i < 20; ++i) {
    // The entries added in the middle of the change must have survived it along with the new value
    // of "x".
    EXPECT_EQ(i, property(("p" + std::to_string(i)).c_str()).toInt()) << i;
  }
}

TEST_F(PropertyNotificationTest, FailedCopyKeepsTheOldValue) {
  plugin().setProperty("name", CKXString("old"));
  CJSFunction* callback = mBrowser.newFunction();
  addOnUpdate(CVariant("name"), callback);
  // Registration has already called back with "old"; clearing that call lets the final count show
  // only what the failed change did.
  callback->clearCalls();
  // The conversion's block is the first allocation, the table's copy the second.
  mBrowser.memory().failNthAllocation(2);
  plugin().setProperty("name", CKXString("new"));
  mBrowser.memory().failNthAllocation(0);
  // The copy is made before the old value is given up, so a failure leaves the property as it was,
  // and with nothing stored there is no notification.
  EXPECT_EQ("old", property("name").toString());
  EXPECT_EQ(0u, callback->callCount());
}

}  // namespace
