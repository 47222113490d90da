// Asks webgl-depth-stencil.js for a page canvas with depth and stencil.
window.pageAttributes = { stencil: true };
