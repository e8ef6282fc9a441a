#pragma once

// Handler object of a mapped attribute; its invoker keeps and deletes it through this type.
class IMappedAttributeCallback {
 public:
  virtual ~IMappedAttributeCallback() {}
};
