/*
 * Sets up the object through which a web page reaches its sandbox files, and holds the helpers its
 * file methods share. The constructor binds each script name to a member function. Those functions
 * turn their outcome into an object with createResultObject, directly or through resultWithMember,
 * so script finds errorCode and data in the same places whichever method it called. sandboxRoot
 * gives the base against which the file methods resolve their entries. The class declares no
 * per-object fields of its own, so calls share the files on disk rather than remembered state, and
 * destruction ends with a trim of the store.
 */
#include "plugins/Filesystem/CPFilesystemScriptablePlugin.h"

#include "common/FixedPaths/FixedPaths.h"
#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "platform/kx/CKXPath.h"
#include "platform/kx/KXFileOperations.h"
#include "plugins/Filesystem/FilesystemTraceScopes.h"

#define KX_TRACE_PATH online_Fennick_Filesystem_CPFilesystemScriptablePlugin

// Every name passed to KX_SCOPE by the plugin's methods appears in this list; a new method that
// traces under its own name needs an entry too.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, createFile, readFile, readFileBase64,
                       writeFile, writeFileBase64, deleteFile, getDirContent, createDir, removeDir,
                       copyFile, ensureDirectoryExists, removeOldestFileInEntertainmentSandbox,
                       getSandboxAbsolutePath);

char const kFilesystemPluginMimeType[] = "application/x-trv-Filesystemplugin";

FENNICK_REGISTER_PLUGIN(CPFilesystemScriptablePlugin, kFilesystemPluginMimeType, false);

CPFilesystemScriptablePlugin::CPFilesystemScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPFilesystemScriptablePlugin",
                                   CKXVersion(1, 2, 0)) {
  // The string is the name script calls, so changing one breaks pages that use it. Helpers such as
  // ensureDirectoryExists are not registered and stay out of script's reach.
  registerScriptableMethod("createFile", &CPFilesystemScriptablePlugin::createFile);
  registerScriptableMethod("readFile", &CPFilesystemScriptablePlugin::readFile);
  registerScriptableMethod("readFileBase64", &CPFilesystemScriptablePlugin::readFileBase64);
  registerScriptableMethod("writeFile", &CPFilesystemScriptablePlugin::writeFile);
  registerScriptableMethod("writeFileBase64", &CPFilesystemScriptablePlugin::writeFileBase64);
  registerScriptableMethod("deleteFile", &CPFilesystemScriptablePlugin::deleteFile);
  registerScriptableMethod("createDir", &CPFilesystemScriptablePlugin::createDir);
  registerScriptableMethod("getDirContent", &CPFilesystemScriptablePlugin::getDirContent);
  registerScriptableMethod("removeDir", &CPFilesystemScriptablePlugin::removeDir);
  registerScriptableMethod("copyFile", &CPFilesystemScriptablePlugin::copyFile);
  registerScriptableMethod("getSandboxAbsolutePath",
                           &CPFilesystemScriptablePlugin::getSandboxAbsolutePath);
  CKXTraceScope trace(KX_SCOPE(constructor));
  trace.sendFormattedMessage("Vor_FK_FS Constructor Adress: %p completed",
                             static_cast<void*>(this));
}

CPFilesystemScriptablePlugin::~CPFilesystemScriptablePlugin() {
  trimSandbox();
}

// Worked out anew on each call. Entries are built from this root and a real path, so both need the
// same canonical form to be comparable.
CKXString CPFilesystemScriptablePlugin::sandboxRoot() {
  return CKXPath::canonify(FixedPaths::SANDBOX_ROOT);
}

CObjectWrapper CPFilesystemScriptablePlugin::createResultObject(int errorCode,
                                                                CObjectWrapper const& data) const {
  CObjectWrapper result = createJSReturnObject();
  result["errorCode"] = errorCode;
  // Callers with nothing to return pass a null wrapper. Script still gets an object, so reading a
  // member of data does not fail on null.
  result["data"] = data.isNull() ? createJSReturnObject() : data;
  return result;
}

CObjectWrapper CPFilesystemScriptablePlugin::resultWithMember(int errorCode, char const* name,
                                                              CKXString const& value) const {
  CObjectWrapper data = createJSReturnObject();
  data[name] = value;
  return createResultObject(errorCode, data);
}

// Resolves "/" in the same way as a path from the page, then checks that the result exists and is
// a directory. Any failure gives code 1.
CObjectWrapper CPFilesystemScriptablePlugin::getSandboxAbsolutePath() {
  CKXTraceScope trace(KX_SCOPE(getSandboxAbsolutePath));
  CVardelloSandboxPath const sandboxPath("/");
  CKXString const root = sandboxPath.getRealPath();
  CKXFileStatus status;
  int errorCode = 0;
  if (!sandboxPath.isValid()) {
    trace.sendFormattedMessage("Vor_FK_FS Sandbox is invalid.");
    errorCode = 1;
  } else if (!KXFileOperations::getFileStatus(root, status)) {
    trace.sendFormattedError(
        "Vor_FK_FS Failed to get status for \"%s\". Directory iterator points to invaild file or "
        "directory",
        root.c_str());
    errorCode = 1;
  } else if (!status.isDirectory()) {
    trace.sendFormattedMessage("Vor_FK_FS Path \"%s\" is not a directory", root.c_str());
    errorCode = 1;
  }
  trace.sendFormattedMessage("Vor_FK_FS getSandboxAbsolutePath(): errorCode = %d path = \"%s\"",
                             errorCode, root.c_str());
  // The path is handed out only with code 0; on failure the member is present but empty.
  return resultWithMember(errorCode, "sandboxAbsolutePath", errorCode == 0 ? root : CKXString());
}
