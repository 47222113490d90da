window.drawAtLoad = true;
