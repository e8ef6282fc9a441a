/*
 * Routes traffic between clients and services that share a service name and a role name. Requests
 * and subscription changes run straight into the service on the caller's thread, while frames and
 * up or down changes go the other way through the queue of the client's connection. One mutex
 * guards the registry; it is released around calls into a service, and a count of running calls
 * keeps the service's entry alive meanwhile. Where both are needed, the bus mutex is taken before
 * a connection's mutex, so code holding a connection's mutex must not call in here.
 */
#include "platform/xpb/CXPBBus.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBOStream.h"
#include "platform/xpb/XPBConnectionImpl.h"
#include "platform/xpb/XPBFrame.h"

namespace {

struct SClientEntry {
  CXPBClient* client;
  std::shared_ptr<CXPBConnection::SImpl> queue;
};

// Allocated one by one, so the address stays valid when the services vector grows while a call
// into the service runs unlocked.
struct SServiceEntry {
  CXPBService* service;
  bool up = false;
  int callsUnderWay = 0;
  std::set<std::pair<int, unsigned int>> subscriptions;  // (client handle, update id)
};

struct SBusState {
  std::mutex mutex;
  std::condition_variable callEnded;
  std::vector<std::shared_ptr<CXPBConnection::SImpl>> connections;
  std::map<int, SClientEntry> clients;
  std::vector<SServiceEntry*> services;
  int nextHandle = 1;
  int nextSequenceNr = 1;
};

// Lives for the whole process: connections and services may be static objects too.
SBusState& bus() {
  static SBusState* const state = new SBusState;
  return *state;
}

bool sameNames(CXPBClient const& client, CXPBService const& service) {
  return std::strcmp(client.getServiceName(), service.getServiceName()) == 0 &&
         std::strcmp(client.getRoleName(), service.getRoleName()) == 0;
}

SServiceEntry* findEntry(SBusState& state, CXPBService const& service) {
  for (SServiceEntry* entry : state.services) {
    if (entry->service == &service) return entry;
  }
  return nullptr;
}

SServiceEntry* findUpService(SBusState& state, CXPBClient const& client) {
  for (SServiceEntry* entry : state.services) {
    if (entry->up && sameNames(client, *entry->service)) return entry;
  }
  return nullptr;
}

// Marks a call into a service as under way while the bus mutex is released.
class CServiceCall {
 public:
  // The caller must hold lock. The count rises before the unlock, or detachService() could delete
  // the entry in the gap.
  CServiceCall(SBusState& state, SServiceEntry& entry, std::unique_lock<std::mutex>& lock)
      : mState(state), mEntry(entry), mLock(lock) {
    ++mEntry.callsUnderWay;
    mLock.unlock();
  }
  ~CServiceCall() {
    // The count is guarded by the bus mutex, so that is taken again first; the caller then goes on
    // with the lock held, also after an exception.
    mLock.lock();
    if (--mEntry.callsUnderWay == 0) mState.callEnded.notify_all();
  }

 private:
  SBusState& mState;
  SServiceEntry& mEntry;
  std::unique_lock<std::mutex>& mLock;
};

}  // namespace

bool CXPBBus::waitUntilIdle(unsigned int timeoutMs) {
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  SBusState& state = bus();
  // Idle once one pass finds every connection idle: a delivery on one connection may queue
  // work on another.
  for (;;) {
    std::vector<std::shared_ptr<CXPBConnection::SImpl>> connections;
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      // Copying the list keeps each connection's state alive and frees the bus mutex for the wait,
      // since a running delivery may itself need the bus.
      connections = state.connections;
    }
    bool allIdle = true;
    for (auto const& connection : connections) {
      {
        std::lock_guard<std::mutex> lock(connection->mutex);
        if (connection->isIdleLocked()) continue;
      }
      // Stays false even if the wait succeeds, which forces another pass. With A found idle and B
      // busy, B's last delivery may queue work on A; the next pass sees it.
      allIdle = false;
      if (!connection->waitIdle(deadline)) return false;
    }
    if (allIdle) return true;
  }
}

void CXPBBus::attachConnection(CXPBConnection& connection) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.connections.push_back(connection.impl());
}

void CXPBBus::detachConnection(CXPBConnection& connection) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto& list = state.connections;
  list.erase(std::remove(list.begin(), list.end(), connection.impl()), list.end());
}

int CXPBBus::attachClient(CXPBClient& client, CXPBConnection& connection) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  int const handle = state.nextHandle;
  // Wraps from 0x7FFFFFFF to 1, as 0 means not added.
  state.nextHandle = handle == 0x7FFFFFFF ? 1 : handle + 1;
  client.mSourceParty.processId = static_cast<int>(getpid());
  client.mSourceParty.handle = handle;
  client.mHandle.store(handle, std::memory_order_release);
  state.clients[handle] = SClientEntry{&client, connection.impl()};
  // Registration comes before the event below, because queueConnection() drops events for a handle
  // it does not know. A service that was already up is thus still announced to a late client.
  connection.impl()->addClient(handle, client);
  if (findUpService(state, client) != nullptr) connection.impl()->queueConnection(handle, true);
  return handle;
}

void CXPBBus::detachClient(int handle) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.clients.erase(handle);
  for (SServiceEntry* entry : state.services) {
    auto& subscriptions = entry->subscriptions;
    // For handle 4 in (3,7), (4,1), (4,9), (5,2) the scan starts at (4,1), erases two pairs and
    // stops at (5,2). The service gets no onUnsubscribe() for them.
    for (auto it = subscriptions.lower_bound({handle, 0u});
         it != subscriptions.end() && it->first == handle;) {
      it = subscriptions.erase(it);
    }
  }
}

// Returns the new sequence number, or -1 if the client is not added or no matching service is up.
// onRequest() runs before this returns, so an answer can be queued before the caller knows the
// number.
int CXPBBus::sendRequest(CXPBClient& client, CXPBOStream& stream) {
  SBusState& state = bus();
  std::unique_lock<std::mutex> lock(state.mutex);
  int const handle = client.getClientHandle();
  if (handle == 0 || state.clients.count(handle) == 0) return -1;
  SServiceEntry* entry = findUpService(state, client);
  if (entry == nullptr) return -1;
  int const sequenceNr = state.nextSequenceNr;
  state.nextSequenceNr = sequenceNr == 0x7FFFFFFF ? 1 : sequenceNr + 1;
  SXPBRequest request;
  request.clientHandle = handle;
  request.sequenceNr = sequenceNr;
  request.updateId = stream.getUpdateId();
  request.requestType = stream.getRequestType();
  request.command = stream.getCommand();
  request.payload = stream.getData();
  request.payloadSize = stream.getSize();
  {
    CServiceCall call(state, *entry, lock);
    callOnRequest(*entry->service, request);
  }
  return sequenceNr;
}

bool CXPBBus::setNotification(CXPBClient& client, unsigned int updateId, bool on) {
  SBusState& state = bus();
  std::unique_lock<std::mutex> lock(state.mutex);
  int const handle = client.getClientHandle();
  if (handle == 0 || state.clients.count(handle) == 0) return false;
  SServiceEntry* entry = findUpService(state, client);
  if (entry == nullptr) return false;
  std::pair<int, unsigned int> const key(handle, updateId);
  // Just a real change reaches the service. Subscribing twice to an id calls onSubscribe() once,
  // and both calls return true.
  bool const changed =
      on ? entry->subscriptions.insert(key).second : entry->subscriptions.erase(key) != 0;
  if (changed) {
    CServiceCall call(state, *entry, lock);
    callOnSubscribe(*entry->service, handle, updateId, on);
  }
  return true;
}

bool CXPBBus::attachService(CXPBService& service) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  SServiceEntry* entry = new SServiceEntry;
  entry->service = &service;
  state.services.push_back(entry);
  return true;
}

void CXPBBus::detachService(CXPBService& service) {
  // Going down first keeps findUpService() from picking this service for new calls, so the count
  // below can drain to zero. It must precede the lock here because serviceDown() takes the same
  // mutex.
  serviceDown(service);
  SBusState& state = bus();
  std::unique_lock<std::mutex> lock(state.mutex);
  SServiceEntry* entry = findEntry(state, service);
  if (entry == nullptr) return;
  // The wait releases the mutex so that running calls can finish. A service must not detach itself
  // from inside its own callback: it would wait for its own call.
  state.callEnded.wait(lock, [&] { return entry->callsUnderWay == 0; });
  auto& list = state.services;
  list.erase(std::remove(list.begin(), list.end(), entry), list.end());
  delete entry;
}

bool CXPBBus::serviceUp(CXPBService& service) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  SServiceEntry* entry = findEntry(state, service);
  if (entry == nullptr) return false;
  if (entry->up) return true;
  // This entry is down here, so a match is another service holding the same pair of names.
  // Refusing leaves findUpService() with at most one candidate.
  for (SServiceEntry* other : state.services) {
    if (other->up && std::strcmp(other->service->getServiceName(), service.getServiceName()) == 0 &&
        std::strcmp(other->service->getRoleName(), service.getRoleName()) == 0) {
      return false;
    }
  }
  entry->up = true;
  for (auto const& client : state.clients) {
    if (sameNames(*client.second.client, service)) {
      client.second.queue->queueConnection(client.first, true);
    }
  }
  return true;
}

void CXPBBus::serviceDown(CXPBService& service) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  SServiceEntry* entry = findEntry(state, service);
  if (entry == nullptr || !entry->up) return;
  entry->up = false;
  entry->subscriptions.clear();
  for (auto const& client : state.clients) {
    if (sameNames(*client.second.client, service)) {
      client.second.queue->queueConnection(client.first, false);
    }
  }
}

bool CXPBBus::isServiceUp(CXPBService const& service) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  SServiceEntry* entry = findEntry(state, service);
  return entry != nullptr && entry->up;
}

namespace {
bool frameTooLarge(unsigned int n) {
  // The first test keeps the unsigned subtraction from wrapping when n is below the header size. A
  // payload of exactly MAX_MESSAGE_SIZE passes, one byte more does not.
  return n > XPBFrame::MESSAGE_HEADER_SIZE &&
         n - XPBFrame::MESSAGE_HEADER_SIZE > CXPBBus::MAX_MESSAGE_SIZE;
}
}  // namespace

bool CXPBBus::queueFrame(int clientHandle, unsigned char* frame, unsigned int n) {
  if (frameTooLarge(n)) {
    std::free(frame);
    return false;
  }
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.clients.find(clientHandle);
  if (found == state.clients.end()) {
    std::free(frame);
    return false;
  }
  // queueMessage() takes over the frame and frees it on refusal, so it must not be freed again
  // here.
  return found->second.queue->queueMessage(clientHandle, frame, n);
}

int CXPBBus::queueToSubscribers(CXPBService& service, unsigned int updateId,
                                unsigned char const* frame, unsigned int n) {
  if (frameTooLarge(n)) return 0;
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  SServiceEntry* entry = findEntry(state, service);
  if (entry == nullptr || !entry->up) return 0;
  int queued = 0;
  for (auto const& subscription : entry->subscriptions) {
    if (subscription.second != updateId) continue;
    auto found = state.clients.find(subscription.first);
    if (found == state.clients.end()) continue;
    // Each subscriber needs its own copy, since each delivery frees its frame. The caller keeps
    // the one passed in.
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(n));
    if (copy == nullptr) continue;
    std::memcpy(copy, frame, n);
    if (found->second.queue->queueMessage(subscription.first, copy, n)) ++queued;
  }
  return queued;
}

bool CXPBBus::isSubscribed(CXPBService const& service, int clientHandle, unsigned int updateId) {
  SBusState& state = bus();
  std::lock_guard<std::mutex> lock(state.mutex);
  SServiceEntry* entry = findEntry(state, service);
  return entry != nullptr && entry->subscriptions.count({clientHandle, updateId}) != 0;
}
