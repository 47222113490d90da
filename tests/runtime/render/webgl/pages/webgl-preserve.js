// Asks the frame page (webgl-frame-clear.js) for a drawing buffer kept between frames.
window.preserveBuffer = true;
