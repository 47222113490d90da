// Asks webgl-depth-stencil.js for a page canvas without depth and with stencil.
window.pageAttributes = { depth: false, stencil: true };
