// The mini-game flavour's globals and adapters will be set up here.
var WAGame = WAGame || {};
