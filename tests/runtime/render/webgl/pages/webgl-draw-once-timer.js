window.drawInTimer = true;
