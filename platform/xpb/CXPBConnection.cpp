/*
 * Queues events for the clients of one connection and delivers them on the thread that runs
 * start(), which is the bus thread until it returns. Producers append under the mutex and signal
 * wake; start() takes one event, unlocks, calls the client, locks again and signals settled, on
 * which waitIdle() and remove() wait. inCall lists the clients whose callback is running, so that
 * remove() can wait out a call on another thread. Client code runs with the mutex released, so
 * callbacks may post, send or remove.
 */
#include "platform/xpb/CXPBConnection.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/XPBConnectionImpl.h"

using Impl = CXPBConnection::SImpl;

namespace {

std::atomic<bool> gPostsRefused{false};

}  // namespace

bool Impl::queueMessage(int handle, unsigned char* frame, unsigned int n) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!stopped && clients.count(handle) != 0) {
      queue.push_back(SEvent{MESSAGE, handle, 0, nullptr, frame, n});
      wake.notify_one();
      return true;
    }
  }
  // The frame belongs to this function from the call on: a queued one is freed after delivery or
  // removal, a refused one right here.
  std::free(frame);
  return false;
}

void Impl::queueConnection(int handle, bool up) {
  std::lock_guard<std::mutex> lock(mutex);
  if (stopped || clients.count(handle) == 0) return;
  queue.push_back(SEvent{up ? CONNECTED : DISCONNECTED, handle, 0, nullptr, nullptr, 0});
  wake.notify_one();
}

void Impl::addClient(int handle, CXPBClient& client) {
  std::lock_guard<std::mutex> lock(mutex);
  clients[handle] = &client;
}

bool Impl::waitIdle(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex);
  while (!isIdleLocked()) {
    // The state is tested again after a timeout, because the last event may have ended just as the
    // deadline passed.
    if (settled.wait_until(lock, deadline) == std::cv_status::timeout && !isIdleLocked()) {
      return false;
    }
  }
  return true;
}

CXPBConnection::CXPBConnection() : mImpl(std::make_shared<Impl>()) {
  CXPBBus::attachConnection(*this);
}

CXPBConnection::~CXPBConnection() {
  std::vector<CXPBClient*> added;
  {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    mImpl->stopped = true;
    for (auto const& entry : mImpl->clients) added.push_back(entry.second);
  }
  for (CXPBClient* client : added) remove(*client);
  CXPBBus::detachConnection(*this);
  // Only messages can be left: every client's internal events went with it.
  std::deque<Impl::SEvent> rest;
  {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    rest.swap(mImpl->queue);
  }
  for (Impl::SEvent const& event : rest) std::free(event.frame);
  mImpl->settled.notify_all();
}

bool CXPBConnection::add(CXPBClient& client) {
  CXPBConnection* expected = nullptr;
  // Claims the client in one atomic step, so of two threads adding it one wins, and a client
  // already added to a connection is refused.
  if (!client.mConnection.compare_exchange_strong(expected, this)) return false;
  CXPBBus::attachClient(client, *this);
  return true;
}

bool CXPBConnection::remove(CXPBClient& client) {
  int const handle = client.getClientHandle();
  if (client.getConnection() != this || handle == 0) return false;
  // No frame, peer change or subscription can reach the client after this.
  CXPBBus::detachClient(handle);
  std::vector<Impl::SEvent> internal;
  {
    std::unique_lock<std::mutex> lock(mImpl->mutex);
    mImpl->clients.erase(handle);
    auto& queue = mImpl->queue;
    for (auto it = queue.begin(); it != queue.end();) {
      if (it->handle != handle) {
        ++it;
        continue;
      }
      // Internal events are kept for release after the unlock, since releaseInternalEvent() is the
      // client's own code. For kinds other than messages frame is null and free() does nothing.
      if (it->kind == Impl::INTERNAL) internal.push_back(*it);
      std::free(it->frame);
      it = queue.erase(it);
    }
    // A call under way on another thread ends before remove() returns; inside the client's
    // own callback there is nothing to wait for but itself.
    bool const onBusThread = std::this_thread::get_id() == mImpl->busThread;
    auto inCall = [&] {
      auto const& calls = mImpl->inCall;
      return std::find(calls.begin(), calls.end(), &client) != calls.end();
    };
    if (!onBusThread) {
      mImpl->settled.wait(lock, [&] { return !inCall(); });
    }
    // Dropping the queued events may have made the connection idle with no delivery to announce
    // it.
    if (mImpl->isIdleLocked()) mImpl->settled.notify_all();
  }
  for (Impl::SEvent const& event : internal) client.releaseInternalEvent(event.code, event.data);
  client.mConnected.store(false, std::memory_order_release);
  client.mHandle.store(0, std::memory_order_release);
  client.mSourceParty.handle = 0;
  // Cleared last: add() accepts the client as soon as this is null, and a reset of mHandle after
  // that would wipe the handle just assigned.
  client.mConnection.store(nullptr, std::memory_order_release);
  return true;
}

void CXPBConnection::deliver(SImpl& /*impl*/, CXPBClient& client, int kind, int code, void* data,
                             unsigned char const* frame, unsigned int frameSize) {
  switch (kind) {
    case Impl::INTERNAL:
      client.processInternalEvent(code, data);
      break;
    case Impl::MESSAGE: {
      CXPBIStream stream;
      // A frame shorter than its header carries no message and is dropped.
      if (stream.loadFrame(frame, frameSize)) client.processResponse(stream);
      break;
    }
    case Impl::CONNECTED:
      client.mConnected.store(true, std::memory_order_release);
      client.componentConnected();
      break;
    case Impl::DISCONNECTED:
      client.mConnected.store(false, std::memory_order_release);
      client.componentDisconnected();
      break;
  }
}

// A second start() while one is running returns -1; otherwise the result is the code given to
// stop().
int CXPBConnection::start() {
  Impl& impl = *mImpl;
  std::unique_lock<std::mutex> lock(impl.mutex);
  if (impl.running) return -1;
  impl.running = true;
  impl.busThread = std::this_thread::get_id();
  for (;;) {
    impl.wake.wait(lock, [&] { return impl.stopped || !impl.queue.empty(); });
    if (impl.stopped) break;
    Impl::SEvent event = impl.queue.front();
    impl.queue.pop_front();
    auto found = impl.clients.find(event.handle);
    if (found == impl.clients.end()) {
      std::free(event.frame);
      impl.settled.notify_all();
      continue;
    }
    CXPBClient& client = *found->second;
    // Entered before the unlock, so that remove() on another thread sees the call and waits;
    // otherwise the client could be destroyed during its callback.
    impl.inCall.push_back(&client);
    lock.unlock();
    deliver(impl, client, event.kind, event.code, event.data, event.frame, event.frameSize);
    std::free(event.frame);
    lock.lock();
    impl.inCall.pop_back();
    impl.settled.notify_all();
  }
  // Stopped: what is still queued is released, not delivered.
  while (!impl.queue.empty()) {
    Impl::SEvent event = impl.queue.front();
    impl.queue.pop_front();
    std::free(event.frame);
    auto found = impl.clients.find(event.handle);
    // Messages and peer changes end here. The client is looked up for each event, as it may be
    // removed while the mutex is released.
    if (event.kind != Impl::INTERNAL || found == impl.clients.end()) continue;
    CXPBClient& client = *found->second;
    impl.inCall.push_back(&client);
    lock.unlock();
    client.releaseInternalEvent(event.code, event.data);
    lock.lock();
    impl.inCall.pop_back();
    impl.settled.notify_all();
  }
  impl.running = false;
  impl.busThread = std::thread::id();
  impl.settled.notify_all();
  return impl.stopCode;
}

int CXPBConnection::stop(int code) {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  // The first code wins: after stop(3) and stop(5), start() returns 3.
  if (!mImpl->stopped) {
    mImpl->stopped = true;
    mImpl->stopCode = code;
  }
  mImpl->wake.notify_all();
  return 0;
}

void CXPBConnection::setPostsRefused(bool refused) {
  gPostsRefused.store(refused, std::memory_order_relaxed);
}

int CXPBConnection::postInternalEvent(int /*type*/, int handle, int code, void* data) {
  // On 0 the event was not taken and neither callback will see data, so it stays with the caller;
  // on 1 it is processed or released later.
  if (gPostsRefused.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  if (mImpl->stopped || mImpl->clients.count(handle) == 0) return 0;
  mImpl->queue.push_back(Impl::SEvent{Impl::INTERNAL, handle, code, data, nullptr, 0});
  mImpl->wake.notify_one();
  return 1;
}

int CXPBConnection::sendInternalEvent(int type, int handle, int code, void* data) {
  Impl& impl = *mImpl;
  std::unique_lock<std::mutex> lock(impl.mutex);
  // On the bus thread the event is processed at once, ahead of anything queued. Other threads fall
  // back to posting, and unlock first because postInternalEvent() takes the same mutex.
  if (std::this_thread::get_id() != impl.busThread) {
    lock.unlock();
    return postInternalEvent(type, handle, code, data);
  }
  auto found = impl.clients.find(handle);
  if (impl.stopped || found == impl.clients.end()) return 0;
  CXPBClient& client = *found->second;
  impl.inCall.push_back(&client);
  lock.unlock();
  client.processInternalEvent(code, data);
  lock.lock();
  // A client sending to itself from its own callback is listed twice. Erasing one entry leaves the
  // outer call marked as running.
  impl.inCall.erase(std::find(impl.inCall.begin(), impl.inCall.end(), &client));
  impl.settled.notify_all();
  return 1;
}

bool CXPBConnection::isRunning() const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  return mImpl->running;
}

bool CXPBConnection::isBusThread() const {
  std::lock_guard<std::mutex> lock(mImpl->mutex);
  return mImpl->running && std::this_thread::get_id() == mImpl->busThread;
}

bool CXPBConnection::waitUntilIdle(unsigned int timeoutMs) const {
  return mImpl->waitIdle(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
}
