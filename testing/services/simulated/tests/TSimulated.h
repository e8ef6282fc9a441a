#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/xpb/CXPBIStream.h"
#include "testing/services/simulated/tests/TRecordingProxy.h"

// A simulated service S with a proxy of P on the bus under "SimulatedRole", which reads the
// payloads with the chains' readers.
template <class P, class S>
class TSimulated : public TProxyOnBus<TRecordingProxy<P>, S> {
 protected:
  using Message = typename TRecordingProxy<P>::SMessage;
  TSimulated() : TProxyOnBus<TRecordingProxy<P>, S>("SimulatedRole") {}

  // The message of `updateId` that a subscription or request brought; its payload loaded.
  Message take(unsigned int updateId, CXPBIStream& in) {
    Message message;
    EXPECT_TRUE(this->proxy.take(updateId, message)) << std::hex << updateId;
    loadBytes(in, message.payload);
    return message;
  }
  // The kept value of an attribute, as a new subscriber receives it.
  Message subscribe(unsigned int attributeId, CXPBIStream& in) {
    EXPECT_TRUE(this->proxy.setNotification(attributeId));
    return take(attributeId, in);
  }
  template <typename T>
  T read(CXPBIStream& in) {
    T value{};
    TXPBValueReader<T>::read(in, value);
    EXPECT_TRUE(in.isGood());
    return value;
  }
  // Nothing of these ids came after everything queued was delivered.
  void expectNothing(std::initializer_list<unsigned int> ids) {
    ASSERT_TRUE(this->settle());
    for (unsigned int id : ids) {
      Message message;
      EXPECT_FALSE(this->proxy.take(id, message, 0)) << std::hex << id;
    }
  }
};

// Result codes of attribute updates.
inline constexpr unsigned int kValid = XPB::RESULT_DATA_VALID;
inline constexpr unsigned int kInvalid = XPB::RESULT_DATA_INVALID;
