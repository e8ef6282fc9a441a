/*
 * Checks a linked list by its values, by the addresses of its nodes and by the reports its node
 * checks emit. The helpers build a list, read its values and collect its node addresses, so tests
 * can tell reused or moved nodes from new ones. The end position is itself a node, so empty lists
 * and erasing the end get checks of their own. Later tests count element lifetimes with an
 * instrumented type and store lists as map values, where the map's storage moves them.
 */
#include "containers/TKXList.h"

#include <gtest/gtest.h>

#include <vector>

#include "containers/TKXMap.h"
#include "containers/tests/CInstrumented.h"

namespace {

using List = TKXList<int, false, unsigned int>;
using Fault = KXListAssertions::Fault;

List makeList(std::initializer_list<int> values) {
  List list;
  for (int value : values) {
    list.push_back(value);
  }
  return list;
}

std::vector<int> contents(const List& list) {
  std::vector<int> values;
  for (List::const_iterator it = list.begin(); it != list.end(); ++it) {
    values.push_back(*it);
  }
  return values;
}

// The addresses are for comparison only: they may belong to freed nodes once the list has changed.
std::vector<const CKXListNodeBase*> nodesOf(List& list) {
  std::vector<const CKXListNodeBase*> nodes;
  for (List::iterator it = list.begin(); it != list.end(); ++it) {
    nodes.push_back(it.node());
  }
  return nodes;
}

TEST(TKXListTest, AppendsCountsAndCopiesInOrder) {
  List empty;
  EXPECT_EQ(empty.size(), 0u);
  List emptyCopy(empty);
  EXPECT_TRUE(emptyCopy.begin() == emptyCopy.end());
  // An empty list is a ring of one: its end node is its own neighbour both ways and must not point
  // to the end node of the source.
  EXPECT_EQ(emptyCopy.end().node()->getNext(), emptyCopy.end().node());
  EXPECT_EQ(emptyCopy.end().node()->getPrevious(), emptyCopy.end().node());

  List list = makeList({1, 2, 3});
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2, 3}));
  List copy(list);
  *copy.begin() = 9;
  EXPECT_EQ(contents(copy), (std::vector<int>{9, 2, 3}));
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2, 3}));
}

TEST(TKXListTest, AssignmentReusesNodes) {
  List shorter = makeList({1, 2, 3});
  List longer = makeList({5, 6, 7, 8, 9});

  List target = longer;
  const auto nodes = nodesOf(target);
  // Three values go into the first three of five nodes; the other two leave the list.
  target = shorter;
  EXPECT_EQ(contents(target), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(nodesOf(target),
            (std::vector<const CKXListNodeBase*>(nodes.begin(), nodes.begin() + 3)));

  // Growing back from 3 to 5 must keep those three nodes and append two.
  target = longer;
  EXPECT_EQ(contents(target), (std::vector<int>{5, 6, 7, 8, 9}));
  const auto grown = nodesOf(target);
  EXPECT_EQ(std::vector<const CKXListNodeBase*>(grown.begin(), grown.begin() + 3),
            (std::vector<const CKXListNodeBase*>(nodes.begin(), nodes.begin() + 3)));

  List& self = target;
  target = self;
  EXPECT_EQ(contents(target), (std::vector<int>{5, 6, 7, 8, 9}));
}

TEST(TKXListTest, EraseSinglesAndRanges) {
  List only = makeList({4});
  EXPECT_TRUE(only.erase(only.begin()) == only.end());
  EXPECT_EQ(only.size(), 0u);

  List list = makeList({1, 2, 3, 4, 5});
  List::iterator second = list.begin();
  ++second;
  List::iterator afterSecond = list.erase(second);
  EXPECT_EQ(*afterSecond, 3);
  EXPECT_TRUE(list.erase(afterSecond, afterSecond) == afterSecond);
  EXPECT_EQ(list.size(), 4u);
  List::iterator last = list.begin();
  ++last;
  ++last;
  // The list is 1, 3, 4, 5 and `last` stands at 4, which is excluded, so 1 and 3 go.
  EXPECT_TRUE(list.erase(list.begin(), last) == last);
  EXPECT_EQ(contents(list), (std::vector<int>{4, 5}));
  list.clear();
  EXPECT_EQ(list.size(), 0u);
  list.push_back(6);
  EXPECT_EQ(contents(list), (std::vector<int>{6}));
}

// Every step is checked with its line; erasing the end position is reported and removes
// nothing.
TEST(TKXListTest, ChecksEachStepAndReportsErasingTheEnd) {
  List list = makeList({1, 2});
  {
    KXListAssertions::CReportCapture capture;
    List::iterator first = list.begin();
    list.erase(first);
    const auto reports = capture.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].line, 1010u);
    // `first` refers to a removed node by now, so only its address is compared.
    EXPECT_EQ(reports[0].node, first.node());
    EXPECT_EQ(reports[0].fault, Fault::None);
    EXPECT_EQ(reports[1].line, 237u);
  }
  {
    KXListAssertions::CReportCapture capture;
    List::iterator next = list.erase(list.end());
    EXPECT_EQ(contents(list), (std::vector<int>{2}));
    // The node after the end is the first one, as the nodes form a ring.
    EXPECT_TRUE(next == list.begin());
    const auto reports = capture.reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].line, 1010u);
    EXPECT_EQ(reports[0].fault, Fault::EndNode);
  }
  {
    KXListAssertions::CReportCapture capture;
    List copy(list);
    std::vector<unsigned> lines;
    for (const auto& report : capture.reports()) {
      lines.push_back(report.line);
      EXPECT_EQ(report.fault, Fault::None);
    }
    EXPECT_EQ(lines, (std::vector<unsigned>{219, 237}));
  }
}

TEST(TKXListTest, HookReportsNullAndUnlinkedNodes) {
  KXListAssertions::CReportCapture capture;
  CKXListNodeBase loose;
  KXListAssertions::checkNode(nullptr, 237);
  // A default-constructed node has no neighbours, which the hook tells apart from a null pointer.
  KXListAssertions::checkNode(&loose, 219);
  const auto reports = capture.reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].fault, Fault::NullNode);
  EXPECT_EQ(reports[1].fault, Fault::UnlinkedNode);
  EXPECT_EQ(reports[1].line, 219u);
}

TEST(TKXListTest, ElementsAreBuiltAndDestroyedOnceEach) {
  using InstrumentedList = TKXList<CInstrumented, false, unsigned int>;
  // The counters are static and outlive a test, so they start from zero here.
  CInstrumented::reset();
  {
    InstrumentedList list;
    for (int i = 0; i < 5; ++i) {
      list.push_back(CInstrumented(i));
    }
    InstrumentedList copy(list);
    list.erase(list.begin());
    copy = list;
    list.push_back(CInstrumented(9));
    list.push_back(CInstrumented(10));
    copy = list;
    InstrumentedList::iterator middle = list.begin();
    ++middle;
    list.erase(middle, list.end());
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(copy.size(), 6u);
    // The size of `list` goes 5, 4, 5, 6, 1 and that of `copy` 5, 4, 6, so 1 + 6 = 7 elements
    // live. The temporaries passed to push_back are already gone.
    EXPECT_EQ(CInstrumented::counts().live(), 7);
  }
  EXPECT_EQ(CInstrumented::counts().live(), 0);
  EXPECT_FALSE(CInstrumented::misuse());
}

// The plugin keeps lists as map values, so they are copied and moved with the map.
TEST(TKXListTest, MovedListKeepsItsNodes) {
  List source = makeList({1, 2});
  const auto nodes = nodesOf(source);
  List moved(std::move(source));
  // A move hands over the nodes themselves, so their addresses stay the same.
  EXPECT_EQ(nodesOf(moved), nodes);
  EXPECT_EQ(source.size(), 0u);  // NOLINT: a moved-from list is empty
  source = std::move(moved);
  EXPECT_EQ(contents(source), (std::vector<int>{1, 2}));
  EXPECT_EQ(moved.size(), 0u);  // NOLINT
}

// As map values, lists move with every growth and erase of the map's storage; each must
// keep its own nodes linked to its own sentinel.
TEST(TKXListTest, ListsStayIntactAsMapValues) {
  TKXMap<int, List> map;
  for (int key = 9; key >= 0; --key) {
    // Descending keys each land at index 0, so an insert shifts the lists stored so far, and
    // growth moves them to new storage.
    ASSERT_TRUE(map.insert(key, makeList({key, key * 10})));
  }
  map.get(map.find(3))->second.push_back(33);
  // Key 0 is at index 0, so erasing it moves the other nine entries down.
  map.erase(map.find(0));
  map.set(5, makeList({55}));
  TKXMap<int, List> copy(map);
  // Ten entries raised the capacity to 13 (4, 6, 9, 13); with nine left, shrinking moves each list
  // once more.
  map.shrink_to_fit();
  copy = map;
  ASSERT_EQ(map.size(), 9u);
  for (const TKXMap<int, List>* each : {&map, &copy}) {
    // With key 0 gone, index 0 holds key 1.
    EXPECT_EQ(contents(each->get(0)->second), (std::vector<int>{1, 10}));
    EXPECT_EQ(contents(each->get(each->find(3))->second), (std::vector<int>{3, 30, 33}));
    EXPECT_EQ(contents(each->get(each->find(5))->second), (std::vector<int>{55}));
    EXPECT_EQ(each->get(each->find(9))->second.size(), 2u);
  }
}

}  // namespace
