#include "common/XPB/core/CXPBClientConnection.h"

#include <cerrno>

#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/kx/KXSyslog.h"
#include "platform/xpb/CXPBConnection.h"

#define KX_TRACE_PATH online_Fennick_common_XPB_CXPBClientConnection
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, getXPBClient);

// Name, bus connection and running flag: everything the bus thread touches.
class CXPBClientConnection::CBusThread : public CKXThreadCtrl::IRunnable {
 public:
  explicit CBusThread(CKXString const& name) : name(name), running(false) {}

  void run() override {
    KXSyslog::logMsg(0, KXSyslog::NOTICE, "Vor_FK_XPB start XPB thread. pid = %d, tid = %d",
                     KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
    connection.start();
    running.store(false, std::memory_order_release);
  }

  CKXString const name;
  CXPBConnection connection;
  std::atomic<bool> running;
};

CXPBClientConnection::CXPBClientConnection(CKXString name)
    : mBusThread(new CBusThread(name)),
      mThreadId(0),
      mThreadAbandoned(false),
      mThreadJoined(false) {
  clients = CXPBClientCreator::createAllClients(mBusThread->connection);
}

CXPBClientConnection::~CXPBClientConnection() {
  if (mThreadAbandoned) {
    // An earlier stop gave up and let the thread go; no second wait. A thread that has left
    // its run loop since touches nothing of this object any more.
    if (!isRunning()) mThreadAbandoned = false;
  } else if (isRunning()) {
    stopConnection(0);
  }
  if (mThreadAbandoned) {
    // The bus thread may still deliver to the clients: leave them, and what it runs on.
    KXSyslog::logMsg(0, KXSyslog::ERR,
                     "Vor_FK_XPB XPB thread <%s> still runs, clients are not deleted, tid = %d",
                     mBusThread->name.c_str(), getXPBThreadID());
    return;
  }
  joinBusThread();
  for (size_t i = 0; i < clients.size(); ++i) delete clients[i];
  clients.clear();
  delete mBusThread;
}

bool CXPBClientConnection::isRunning() const {
  return mBusThread->running.load(std::memory_order_acquire);
}

bool CXPBClientConnection::joinBusThread() {
  int const id = getXPBThreadID();
  if (id == 0 || mThreadJoined) return true;
  int const result = CKXThreadCtrl::join(id, static_cast<int>(STOP_WAIT_LIMIT_MS));
  if (result == ETIMEDOUT) return false;
  mThreadJoined = true;
  return true;
}

void CXPBClientConnection::runConnection() {
  char const* name = mBusThread->name.c_str();
  if (isRunning()) {
    KXSyslog::logMsg(0, KXSyslog::ERR, "Vor_FK_XPB XPB thread <%s> is already running, tid = %d",
                     name, getXPBThreadID());
    return;
  }
  // A thread whose bus ended on its own has left run(); it is joined before a new start.
  if (mThreadAbandoned || !joinBusThread()) return;
  mBusThread->running.store(true, std::memory_order_release);
  // Joinable, so that shut-down knows when the thread is gone.
  int const id = CKXThreadCtrl::startThread(*mBusThread, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  mThreadId.store(id, std::memory_order_release);
  mThreadJoined = false;
  if (id == 0) {
    KXSyslog::logMsg(0, KXSyslog::CRIT, "Vor_FK_XPB CKXThreadCtrl::startThread <%s> has failed",
                     name);
    mBusThread->running.store(false, std::memory_order_release);
    return;
  }
  CKXThreadCtrl::setThreadName(id, name);
  KXSyslog::logMsg(0, KXSyslog::NOTICE,
                   "Vor_FK_XPB CKXThreadCtrl::startThread <%s> with XpbThreadId = %d", name, id);
}

void CXPBClientConnection::run() {
  mBusThread->run();
}

void CXPBClientConnection::stopConnection(int code) {
  char const* name = mBusThread->name.c_str();
  int const id = getXPBThreadID();
  KXSyslog::logMsg(0, KXSyslog::NOTICE, "Vor_FK_XPB stop XPB thread <%s>, tid = %d", name, id);
  mBusThread->connection.stop(code);
  unsigned int waited = 0;
  do {
    KXOperatingSystem::sleepMs(STOP_POLL_MS);
    waited += STOP_POLL_MS;
  } while (isRunning() && waited < STOP_WAIT_LIMIT_MS);
  mThreadAbandoned = isRunning() || !joinBusThread();
  if (mThreadAbandoned) {
    KXSyslog::logMsg(0, KXSyslog::ERR,
                     "Vor_FK_XPB XPB thread <%s> has not finished within %u ms, tid = %d", name,
                     STOP_WAIT_LIMIT_MS, id);
    // Nobody will wait for it again: when it ends, it cleans up by itself.
    CKXThreadCtrl::detach(id);
    mThreadJoined = true;
    return;
  }
  KXSyslog::logMsg(0, KXSyslog::NOTICE, "Vor_FK_XPB XPB thread <%s> has finished, tid = %d", name,
                   id);
}

void CXPBClientConnection::traceClientNotFound() const {
  CKXTraceScope scope(KX_SCOPE(getXPBClient));
  scope.sendFormattedError("Vor_FK_XPB Client not found");
}

void CXPBClientConnection::addClient(CXPBClient& client) {
  mBusThread->connection.add(client);
}

void CXPBClientConnection::removeClient(CXPBClient& client) {
  mBusThread->connection.remove(client);
}

CXPBConnection& CXPBClientConnection::getConnection() {
  return mBusThread->connection;
}
