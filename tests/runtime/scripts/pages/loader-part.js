// One script file the loader page names many times (each with its own query): it tells the page
// which element ran it.
loaderRan(document.currentScript);
