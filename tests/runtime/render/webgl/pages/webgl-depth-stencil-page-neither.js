// Asks webgl-depth-stencil.js for a page canvas without depth or stencil.
window.pageAttributes = { depth: false };
