// Throws at load from a script file of its own: its error keeps this file and line.
throw new TypeError("thrown by a script file");
