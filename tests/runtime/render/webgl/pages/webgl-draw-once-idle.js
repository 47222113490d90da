window.drawInTimer = true;
window.idleFrames = true;
