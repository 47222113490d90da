// Asks the frame pages (webgl-frame-clear.js, webgl-frame-depth.js) for a drawing buffer kept
// between frames.
window.preserveBuffer = true;
