#pragma once

// The names tests of the interfaces: one row per interface with its service name, version and
// update ids with their names, checked against the generated toString and against a proxy.

#include <gtest/gtest.h>

#include <ios>
#include <vector>

#include "platform/xpb/CXPBClient.h"

struct SUpdateName {
  unsigned int id;
  char const* name;
};

struct SInterfaceNames {
  char const* serviceName;
  int major;
  int minor;
  char const* (*toString)(unsigned int id);
  std::vector<SUpdateName> names;
};

// An interface's toString on a plain id.
template <typename E, char const* (*ToString)(E)>
char const* nameOf(unsigned int id) {
  return ToString(static_cast<E>(id));
}

// Every row's names, and the ids outside every range: the last request id, the version id and
// the highest id.
inline void expectUpdateNames(std::vector<SInterfaceNames> const& interfaces) {
  for (SInterfaceNames const& i : interfaces) {
    std::vector<SUpdateName> names = i.names;
    names.insert(names.end(), {{0x7FFFFFFEu, "UPD_ID_NOP"},
                               {0xFFFFFFFEu, "UPD_ID_implVersion"},
                               {0xFFFFFFFFu, "UPD_ID_NOP"}});
    for (SUpdateName const& n : names) {
      EXPECT_STREQ(i.toString(n.id), n.name) << i.serviceName << " " << std::hex << n.id;
    }
  }
}

// Each proxy against the row of its place: service name, version and the first id's name.
inline void expectProxiesOfRows(std::vector<CXPBClient*> const& proxies,
                                std::vector<SInterfaceNames> const& interfaces) {
  ASSERT_EQ(proxies.size(), interfaces.size());
  for (size_t k = 0; k < proxies.size(); ++k) {
    SInterfaceNames const& i = interfaces[k];
    EXPECT_STREQ(proxies[k]->getServiceName(), i.serviceName);
    EXPECT_EQ(proxies[k]->getMajorVersion(), i.major) << i.serviceName;
    EXPECT_EQ(proxies[k]->getMinorVersion(), i.minor) << i.serviceName;
    EXPECT_STREQ(proxies[k]->getUpdateIDString(i.names[0].id), i.names[0].name);
  }
}
