#pragma once

// What a receive-side member of a generated proxy stands for, chosen by the member alone:
// TXPBUpdate<&CProxy::member>::id is the update id of its message and ::kind says whether it
// is a response, an information or an attribute update. Each generated proxy header
// specialises it for every response, information and attribute member of its proxy; any
// other member pointer has no trait and does not compile where one is needed.
namespace XPBWire {

enum eUpdateKind { UPDATE_RESPONSE, UPDATE_INFORMATION, UPDATE_ATTRIBUTE };

}  // namespace XPBWire

template <auto ProxyMember>
struct TXPBUpdate;
