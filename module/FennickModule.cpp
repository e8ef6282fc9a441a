// The plugin module: the core's and the registered plugins' objects (see
// cmake/FennickPlugin.cmake); the entry points are in common/Framework/NPEntryPoints.cpp.
