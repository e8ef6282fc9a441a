#pragma once

// Texts shared by the file-system plugin's methods.
inline constexpr char kInvalidSandboxPathText[] =
    "Vor_FK_FS Path \"%s\" could not be converted to a valid path inside sandbox.";
