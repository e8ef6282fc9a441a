#pragma once

// Link records of the doubly linked list templates.

// The links of one node: previous and next. A node not in a list has both null.
class CKXListNodeBase {
 public:
  CKXListNodeBase() = default;
  CKXListNodeBase(const CKXListNodeBase&) = delete;
  CKXListNodeBase& operator=(const CKXListNodeBase&) = delete;
  // Takes the node out of its list, if it is in one.
  ~CKXListNodeBase() { unhook(); }

  // Links this node in front of `before`, which is in a list (or is a list's sentinel).
  void hook(CKXListNodeBase* before);
  // Takes this node out of its list; no effect when it is in none.
  void unhook();

  bool isLinked() const { return mNext != nullptr && mPrevious != nullptr; }
  CKXListNodeBase* getNext() const { return mNext; }
  CKXListNodeBase* getPrevious() const { return mPrevious; }

 private:
  friend class CKXListBase;
  CKXListNodeBase* mPrevious = nullptr;
  CKXListNodeBase* mNext = nullptr;
};

// The list object, which doubles as the end sentinel: its links point to the last and the
// first node, or to itself when the list is empty. It owns no nodes; the derived list
// template frees them.
class CKXListBase {
 public:
  CKXListBase();
  CKXListBase(const CKXListBase&) = delete;
  CKXListBase& operator=(const CKXListBase&) = delete;
  ~CKXListBase();

  // The list's check of a node it is asked to remove: reports a null node, a node that is
  // not linked, or the end sentinel itself, and returns.
  void checkNode(const CKXListNodeBase* node, unsigned int line) const;

 protected:
  CKXListNodeBase* sentinel() { return &mSentinel; }
  const CKXListNodeBase* sentinel() const { return &mSentinel; }
  // Makes the list empty again after its nodes have been freed.
  void resetLinks();
  // Takes over the nodes of `other`, which becomes empty.
  void takeNodes(CKXListBase& other);

 private:
  CKXListNodeBase mSentinel;
};
