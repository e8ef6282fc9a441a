/*
 * Implements identifiers, memory, reference counts and deferred calls for plugins without needing
 * a page. An identifier is the address of an interned record, so equal names give equal pointers
 * and the records are never freed. Blocks and strings come from malloc, and objects without class
 * hooks do too, so the release functions fit what was allocated here. Deferred tasks go into one
 * queue under a mutex, and each post schedules one idle callback that takes one task. The
 * identifier tables and reference counts have no lock and belong to the plugin thread.
 */
#include "tools/pagehost/extension/CNPRuntime.h"

#include <stdlib.h>
#include <string.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace PageHost {
namespace NPRuntime {
namespace {

struct SIdentifier {
  bool isString;
  int32_t value;
  std::string text;
};

// The map holds pointers rather than records because the record's address is handed out as the
// identifier.
std::map<std::string, std::unique_ptr<SIdentifier>>& stringIdentifiers() {
  static std::map<std::string, std::unique_ptr<SIdentifier>> table;
  return table;
}

std::map<int32_t, std::unique_ptr<SIdentifier>>& intIdentifiers() {
  static std::map<int32_t, std::unique_ptr<SIdentifier>> table;
  return table;
}

SIdentifier const* toIdentifier(NPIdentifier identifier) {
  return static_cast<SIdentifier const*>(identifier);
}

// Guards sQueue only. It is not held while a task runs, so a task may itself post.
std::mutex sQueueMutex;
std::deque<std::function<void()>> sQueue;

bool takeFront(std::function<void()>& task) {
  std::lock_guard<std::mutex> lock(sQueueMutex);
  if (sQueue.empty()) return false;
  task = std::move(sQueue.front());
  sQueue.pop_front();
  return true;
}

// Finds the queue empty when runQueued() has already run the task this callback was scheduled for;
// that is harmless. Each callback fires once and is then removed.
gboolean runOne(gpointer) {
  std::function<void()> task;
  if (takeFront(task)) task();
  return G_SOURCE_REMOVE;
}

}  // namespace

NPIdentifier stringIdentifier(char const* name) {
  if (name == nullptr) return nullptr;
  // The lookup inserts an empty pointer for a new name, and the next line fills it in.
  std::unique_ptr<SIdentifier>& entry = stringIdentifiers()[name];
  if (!entry) entry.reset(new SIdentifier{true, 0, name});
  return entry.get();
}

NPIdentifier intIdentifier(int32_t value) {
  std::unique_ptr<SIdentifier>& entry = intIdentifiers()[value];
  if (!entry) entry.reset(new SIdentifier{false, value, std::to_string(value)});
  return entry.get();
}

bool isStringIdentifier(NPIdentifier identifier) {
  return identifier != nullptr && toIdentifier(identifier)->isString;
}

char const* identifierText(NPIdentifier identifier) {
  return identifier == nullptr ? "" : toIdentifier(identifier)->text.c_str();
}

// INT32_MIN stands for "not an integer", for null and string identifiers alike.
int32_t identifierInt(NPIdentifier identifier) {
  if (identifier == nullptr || toIdentifier(identifier)->isString) return INT32_MIN;
  return toIdentifier(identifier)->value;
}

NPIdentifier propertyIdentifier(char const* name) {
  size_t const length = strlen(name);
  // Only the canonical form counts as an index: "0" and "12" do, "" and "012" do not. Ten digits
  // are enough for INT32_MAX, 2147483647, and keep strtoll far from overflow.
  bool index = length > 0 && length <= 10 && (name[0] != '0' || length == 1);
  for (size_t i = 0; index && i < length; ++i) index = name[i] >= '0' && name[i] <= '9';
  if (index) {
    long long const value = strtoll(name, nullptr, 10);
    // "2147483648" has ten digits but does not fit, so it stays a string identifier.
    if (value <= INT32_MAX) return intIdentifier(static_cast<int32_t>(value));
  }
  return stringIdentifier(name);
}

void* memAlloc(uint32_t size) {
  // malloc(0) may return null, which callers would take for a lack of memory.
  return malloc(size == 0 ? 1 : size);
}

void memFree(void* block) {
  free(block);
}

// The copy has no terminator; its length is in the variant. If memory runs out the variant is void
// and so still releasable.
bool setString(NPVariant& variant, char const* text, size_t length) {
  char* copy = static_cast<char*>(memAlloc(static_cast<uint32_t>(length)));
  if (copy == nullptr) {
    VOID_TO_NPVARIANT(variant);
    return false;
  }
  if (length > 0) memcpy(copy, text, length);
  STRINGN_TO_NPVARIANT(copy, static_cast<uint32_t>(length), variant);
  return true;
}

NPObject* createObject(NPP npp, NPClass* npClass) {
  if (npClass == nullptr) return nullptr;
  NPObject* object = npClass->allocate != nullptr
                         ? npClass->allocate(npp, npClass)
                         : static_cast<NPObject*>(malloc(sizeof(NPObject)));
  if (object == nullptr) return nullptr;
  // Set after the allocate hook, so whatever the hook put in these two members is overwritten. The
  // caller holds the one reference.
  object->_class = npClass;
  object->referenceCount = 1;
  return object;
}

NPObject* retainObject(NPObject* object) {
  if (object != nullptr) ++object->referenceCount;
  return object;
}

void releaseObject(NPObject* object) {
  // A count already at zero is left alone, since lowering it would wrap it round to a huge number.
  if (object == nullptr || object->referenceCount == 0) return;
  if (--object->referenceCount > 0) return;
  if (object->_class != nullptr && object->_class->deallocate != nullptr) {
    object->_class->deallocate(object);
  } else {
    free(object);
  }
}

void releaseVariantValue(NPVariant* variant) {
  if (variant == nullptr) return;
  if (NPVARIANT_IS_STRING(*variant)) {
    memFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
  } else if (NPVARIANT_IS_OBJECT(*variant)) {
    releaseObject(variant->value.objectValue);
  }
  // With the variant void, releasing it a second time does nothing.
  VOID_TO_NPVARIANT(*variant);
}

void post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(sQueueMutex);
    sQueue.push_back(std::move(task));
  }
  // Scheduled only after the task is in the queue, so the callback cannot run too early and miss
  // it.
  g_idle_add(runOne, nullptr);
}

void runQueued() {
  size_t count;
  {
    std::lock_guard<std::mutex> lock(sQueueMutex);
    // The count is fixed up front, so tasks posted by these tasks are left for their own
    // callbacks. With two queued and the first posting a third, two run and one remains; a task
    // that keeps posting cannot hold up the shut-down.
    count = sQueue.size();
  }
  std::function<void()> task;
  while (count-- > 0 && takeFront(task)) task();
}

}  // namespace NPRuntime
}  // namespace PageHost
