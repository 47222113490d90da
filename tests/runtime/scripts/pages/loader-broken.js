// Fails to compile: the page still hears this file's load event, and the window its error.
var broken = ;
