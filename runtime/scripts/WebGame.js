// The browser-like globals a web game expects (window, document, timers) will be set up here.
var WebGame = WebGame || {};
