// Asks webgl-depth-stencil.js for a page canvas with depth only (the defaults).
window.pageAttributes = {};
