/*
 * Classifies list nodes and passes the outcome on. checkNode tells null and unlinked nodes apart,
 * and report hands each result to the capture before it traces the faulty ones. Neither repairs
 * the node or signals the fault to the caller, who simply continues.
 */
#include "platform/kx/KXListAssertions.h"

#include "platform/kx/CKXListBase.h"
#include "platform/kx/CKXTraceScope.h"

static const CKXTraceScopeDef
    gsTraceServerScopeDef_online_Fennick_platform_kx_KXListAssertions_checkNode(
        "online_Fennick_platform_kx_KXListAssertions", "checkNode", 255);

namespace KXListAssertions {

namespace {

const char* describe(Fault fault) {
  switch (fault) {
    case Fault::NullNode:
      return "null node";
    case Fault::UnlinkedNode:
      return "node not linked";
    case Fault::EndNode:
      return "end of list";
    case Fault::None:
      break;
  }
  return "";
}

}  // namespace

void report(const CKXListNodeBase* node, unsigned int line, Fault fault) {
  // Recorded before the early return, so that a capture sees the passed checks too.
  CReportCapture::record(SReport{node, line, fault});
  if (fault == Fault::None) {
    return;
  }
  CKXTraceScope scope(gsTraceServerScopeDef_online_Fennick_platform_kx_KXListAssertions_checkNode);
  scope.sendFormattedError("Vor_FK_KX List node %p: %s, line %u", static_cast<const void*>(node),
                           describe(fault), line);
}

void checkNode(const CKXListNodeBase* node, unsigned int line) {
  Fault fault = Fault::None;
  // The null test has to come first, because isLinked is called on the node.
  if (node == nullptr) {
    fault = Fault::NullNode;
  } else if (!node->isLinked()) {
    fault = Fault::UnlinkedNode;
  }
  report(node, line, fault);
}

}  // namespace KXListAssertions
