// The plugin module. Its code is the framework's and the plugins' (linked in whole, see
// CMakeLists.txt); the entry points are in common/Framework/NPEntryPoints.cpp.
