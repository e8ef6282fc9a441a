#pragma once

#include "common/Framework/CPluginInstanceProxy.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"

// Walks a plugin object's own callback map or registration list while page script runs
// between the steps. A page callback may add, remove or replace entries, or destroy the
// instance, so:
// - the keys are taken before the first call;
// - each entry is looked up again before its turn and visited as a copy, so an entry that
//   its callback removes stays alive for that call;
// - the walk ends as soon as the instance is gone (its plugin object, and the lists with it,
//   may be freed by then).
// Every entry present at the start and still registered at its turn is visited once, in key
// order; entries added during the walk wait for the next one. Plugin thread only.
// forEachTaken answers a list of waiting callbacks once and empties it. Each walk returns
// false when the instance went during it: the caller then touches nothing of its own either.
//
//   if (!NRegistrationWalk::forEachRegistered(getInstance(), mFocusCallbacks,
//                                             [&](int handle, CObjectWrapper const& callback) {
//                                               callback(focused).discardResult();
//                                             })) {
//     return;
//   }
//   setProperty("browserFocusStatus", focused);
namespace NRegistrationWalk {

// The general form: `find(key)` gives the address of the live entry for `key`, or null when
// it is gone. It runs afresh before each visit, so it may reach the entry through several
// containers (a list inside a map whose key a callback may erase).
template <typename K, typename Find, typename Visit>
bool forEachRegistered(CPluginInstanceProxy const& instance, TKXVector<K> const& keys, Find find,
                       Visit visit) {
  // Own copies: the instance handle and the keys may belong to the object the page frees.
  CPluginInstanceProxy const walker(instance);
  TKXVector<K> const snapshot(keys);
  for (size_t i = 0; i < snapshot.size() && walker.isValid(); ++i) {
    auto const* live = find(snapshot[i]);
    if (live == nullptr) {
      continue;
    }
    auto const entry = *live;
    visit(snapshot[i], entry);
  }
  return walker.isValid();
}

// A map walked in key order; `visit(key, value)` gets a copy of the value.
template <typename K, typename V, typename C, typename Visit>
bool forEachRegistered(CPluginInstanceProxy const& instance, TKXMap<K, V, C> const& map,
                       Visit visit) {
  TKXVector<K> keys(static_cast<int>(map.size()));
  for (size_t i = 0; i < map.size(); ++i) {
    keys.push_back(map[i].first);
  }
  TKXMap<K, V, C> const* const live = &map;
  return forEachRegistered(
      instance, keys,
      [live](K const& key) -> V const* {
        int const index = live->find(key);
        return index < 0 ? nullptr : &(*live)[index].second;
      },
      visit);
}

// Callbacks waiting for one answer: the list is taken out (left empty) before the first
// call, so a callback that asks again waits for the next answer instead of being dropped with
// this one. `visit(index, callback)` gets each in list order.
template <typename V, typename Visit>
bool forEachTaken(CPluginInstanceProxy const& instance, TKXVector<V>& waiting, Visit visit) {
  CPluginInstanceProxy const walker(instance);
  TKXVector<V> taken;
  taken.swap(waiting);
  for (size_t i = 0; i < taken.size() && walker.isValid(); ++i) {
    visit(static_cast<int>(i), taken[i]);
  }
  return walker.isValid();
}

}  // namespace NRegistrationWalk
