// Runs only where the engine does not run modules.
loaderModuleRan("nomodule file");
