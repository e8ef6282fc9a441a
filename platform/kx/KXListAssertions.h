#pragma once

#include "platform/kx/KXCheapAssert.h"

class CKXListNodeBase;

// Node checks of the linked-list templates. The list calls a check before every step that
// follows a link or reads a node; a faulty node is reported as a trace error and the check
// returns.
namespace KXListAssertions {

// Reports a null node or a node that is not linked into a list.
void checkNode(const CKXListNodeBase* node, unsigned int line);

enum class Fault { None, NullNode, UnlinkedNode, EndNode };

// One check: every call is recorded, with Fault::None when the node passed.
struct SReport {
  const CKXListNodeBase* node;
  unsigned int line;
  Fault fault;
};

using CReportCapture = KXPrivate::TKXHookCapture<SReport>;

// Records and, for a fault, traces one check; shared by the list's own check.
void report(const CKXListNodeBase* node, unsigned int line, Fault fault);

}  // namespace KXListAssertions
