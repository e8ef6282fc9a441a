/*
 * Checks that a shared pointer closes its object once, when the last owner lets go, whether owners
 * end by scope, by reassignment or on several threads. The close policy just counts its calls on a
 * resource that lives on the test's stack, so the count can still be read after the last owner is
 * gone.
 */
#include "containers/TKXSharedPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct SResource {
  int closes = 0;
};

// The addition is atomic so that two closes from different threads would both be counted.
struct CCountingClose {
  static void close(SResource* resource) {
    __atomic_fetch_add(&resource->closes, 1, __ATOMIC_RELAXED);
  }
};

using Shared = TKXSharedPtr<SResource, CCountingClose>;

TEST(TKXSharedPtrTest, ClosesOnceWhenTheLastOwnerLetsGo) {
  SResource resource;
  {
    Shared first(&resource);
    EXPECT_EQ(first.useCount(), 1u);
    Shared copy(first);
    Shared assigned(nullptr);
    EXPECT_EQ(assigned.useCount(), 0u);
    assigned = copy;
    assigned = first;  // already shared: no change
    EXPECT_EQ(first.useCount(), 3u);
    Shared& self = assigned;
    assigned = self;
    EXPECT_EQ(first.useCount(), 3u);
    assigned = Shared(nullptr);
    EXPECT_EQ(first.useCount(), 2u);
    EXPECT_EQ(resource.closes, 0);
  }
  EXPECT_EQ(resource.closes, 1);
}

TEST(TKXSharedPtrTest, ReassigningClosesTheOldObject) {
  SResource a, b;
  Shared owner(&a);
  owner = Shared(&b);
  EXPECT_EQ(a.closes, 1);
  EXPECT_EQ(owner.get(), &b);
  Shared empty(nullptr);
  Shared alsoEmpty(nullptr);
  empty = alsoEmpty;
  EXPECT_EQ(empty.get(), nullptr);
}

TEST(TKXSharedPtrTest, CopiesReleasedOnManyThreadsCloseOnce) {
  SResource resource;
  {
    Shared original(&resource);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // The capture is copied on the creating thread, so each worker starts with an owner of its
      // own; joining them must bring the count back to 1.
      threads.emplace_back([copy = original]() {
        for (int i = 0; i < 1000; ++i) {
          Shared inner(copy);
          Shared other(nullptr);
          other = inner;
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    EXPECT_EQ(original.useCount(), 1u);
  }
  EXPECT_EQ(resource.closes, 1);
}

}  // namespace
