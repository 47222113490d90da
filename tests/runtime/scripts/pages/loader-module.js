// A module file: runs only where the engine runs modules.
loaderModuleRan("module file");
